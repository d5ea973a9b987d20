#include <gtest/gtest.h>

#include <string>

#include "core/update/version_compare.h"

using R = UpdateCheckResult;

TEST(CompareVersions, PartsCompareAsNumbersFromTheLeft) {
    struct Case {
        std::string installed;
        std::string published;
        R expected;
    };
    const std::string dots40(40, '.');
    const Case cases[] = {
        {"1.02.01", "1.02.01", R::UpToDate},
        {"1.2", "1.2.1", R::NewerAvailable},  // a missing part counts as 0
        {"1.10", "1.9", R::LocalIsNewer},     // 10 against 9, not text order
        {"1.2b", "1.2", R::UpToDate},         // "2b" reads 2
        {"1.x", "1.0", R::UpToDate},          // letters read 0
        {"1..2", "1..3", R::UpToDate},        // two empty parts end the comparison
        {"1.-1", "1.0", R::Failed},           // -1 is the wrong format
        {"1.0", "-1", R::Failed},
        {dots40, dots40 + "1", R::UpToDate},  // the first pair is already empty
        {"1" + dots40, "1" + dots40, R::UpToDate},
        {" 2 . 1 ", "2.1", R::UpToDate},  // parts are trimmed
        // Parts of any length are numbers too, far past what a long holds.
        {"1.99999999999999999999", "1.100000000000000000000", R::NewerAvailable},
        {"1.18446744073709551617", "1.18446744073709551616", R::LocalIsNewer},
        {"2.0", "10000000000000000000000.0", R::NewerAvailable},
        {"1.000000000000000000000000001", "1.1", R::UpToDate},  // leading zeros
        {"1.-99999999999999999999", "1.-1", R::Failed},
        {"1.-99999999999999999999", "1.-99999999999999999998", R::NewerAvailable},
        {"1.-2", "1.0", R::NewerAvailable},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CompareVersions("P", c.installed, c.published).result, c.expected)
            << c.installed << " vs " << c.published;
    }
}

TEST(CompareVersions, MessagesQuoteTheWholeVersions) {
    EXPECT_EQ(CompareVersions("P", "1.2", "1.3").message,
              "A new version of P is available (v1.3).");
    EXPECT_EQ(CompareVersions("P", "1.10", "1.9").message,
              "You have a newer version of P (v1.10) than what's on the web (v1.9).");
    EXPECT_EQ(CompareVersions("P", "1", "-1").message,
              "Version information for P in wrong format.");
    EXPECT_EQ(CompareVersions("P", "1", "").message, "Remote version information for P not found.");
    EXPECT_EQ(CompareVersions("P", "", "1").message, "Local version information for P not found.");
    EXPECT_EQ(CompareVersions("P", "1", "1").message, "");
}
