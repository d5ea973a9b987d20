#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <string>

#include "core/util/time_text.h"
#include "support/fake_clock.h"
#include "support/temp_dir.h"

TEST(TimeSpanText, TwoPartTable) {
    struct Case {
        double seconds;
        const char* expected;
    };
    for (const Case& c :
         {Case{3725, "1 hours, 2 minutes"}, Case{86400 + 3600 + 61, "1 days, 1 hours"},
          Case{59, "59 seconds"}, Case{0, "less than a second"}, Case{0.4, "0 seconds"},
          Case{86400, "1 days"}, Case{86400 + 61, "1 days, 1 minutes"}, Case{-120, "2 minutes"},
          Case{10795, "2 hours, 59 minutes"}}) {
        EXPECT_EQ(TimeSpanText(c.seconds, "less than a second", 2), c.expected) << c.seconds;
    }
}

TEST(TimeSpanText, DaysAlwaysShowEvenWithNoParts) {
    EXPECT_EQ(TimeSpanText(2 * 86400 + 3700, "x", 0), "2 days");
    EXPECT_EQ(TimeSpanText(3700, "x", 0), "x");
    EXPECT_EQ(TimeSpanText(86400 + 3600 + 61.5, "x", 4), "1 days, 1 hours, 1 minutes, 1 seconds");
}

TEST(NowText, ShortAndLongForms) {
    // Saturday 2026-12-12 04:01:36 UTC (tests run with TZ=UTC).
    FakeClock clock(1797048096);
    EXPECT_EQ(NowText(false, true, clock), "Sat Dec 12, 2026 at 04:01am");
    EXPECT_EQ(NowText(true, false, clock), "Saturday December 12, 2026");
    clock.Set(1797048096 - 4 * 3600 - 60);  // 00:00:36 → 12 o'clock am
    EXPECT_EQ(NowText(false, true, clock), "Sat Dec 12, 2026 at 12:00am");
    clock.Set(1797048096 + 9 * 3600);  // 13:01 → 01:01pm
    EXPECT_EQ(NowText(false, true, clock), "Sat Dec 12, 2026 at 01:01pm");
    clock.Set(1797048096 - 11 * 86400);  // a single-digit day keeps two digits
    EXPECT_EQ(NowText(false, false, clock), "Tue Dec 01, 2026");
    // The days of a chart's axis, in the same style.
    EXPECT_EQ(MonthDayText(clock.Now(), false), "Dec 01");
    EXPECT_EQ(MonthDayText(clock.Now(), true), "Dec 01, 2026");
}

TEST(NowStamp, LogLineStamp) {
    FakeClock clock(1797048096);
    EXPECT_EQ(NowStamp(clock), "Saturday December 12, 2026 at 04:01:36 AM");
    clock.Advance(12 * 3600);
    EXPECT_EQ(NowStamp(clock), "Saturday December 12, 2026 at 04:01:36 PM");
}

// Day and month names come from LC_TIME: another language gives its own names, and the C locale
// (as English ones) the English names. The locales are compiled into the test's folder (LOCPATH),
// so the test needs only Debian's locale sources, not locales generated on the machine.
TEST(NowText, NamesFollowTheTimeLocale) {
    TempDir dir;
    const auto compile = [&](const std::string& name, const std::string& source) {
        const std::string command =
            "localedef -i " + source + " -f UTF-8 '" + dir.file(name) + "' >/dev/null 2>&1";
        return std::system(command.c_str()) == 0;
    };
    if (!compile("de_DE.UTF-8", "de_DE")) {
        GTEST_SKIP() << "localedef or the locale sources are missing (Debian package locales)";
    }
    struct LocalePath {
        explicit LocalePath(const std::string& path) { setenv("LOCPATH", path.c_str(), 1); }
        ~LocalePath() {
            (void)std::setlocale(LC_TIME, "C");
            unsetenv("LOCPATH");
        }
    } localePath(dir.path());
    const FakeClock clock(1797048096);
    struct Case {
        const char* locale;
        const char* shortText;
        const char* longText;
        const char* stamp;
    };
    const Case cases[] = {
        {"C", "Sat Dec 12, 2026 at 04:01am", "Saturday December 12, 2026",
         "Saturday December 12, 2026 at 04:01:36 AM"},
        {"de_DE.UTF-8", "Sa Dez 12, 2026 at 04:01am", "Samstag Dezember 12, 2026",
         "Samstag Dezember 12, 2026 at 04:01:36 AM"},
    };
    for (const Case& c : cases) {
        ASSERT_NE(std::setlocale(LC_TIME, c.locale), nullptr) << c.locale;
        EXPECT_EQ(NowText(false, true, clock), c.shortText) << c.locale;
        EXPECT_EQ(NowText(true, false, clock), c.longText) << c.locale;
        EXPECT_EQ(NowStamp(clock), c.stamp) << c.locale;
    }
}
