#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "core/update/whats_new.h"

TEST(ExtractWhatsNewSection, CutsTheEntriesNewerThanTheInstalledOne) {
    struct Case {
        std::string text;
        std::string installed;
        std::string published;
        bool ok;
        std::string shown;
    };
    const std::string newestFirst = "News\n@1.03\nthree\n@v1.02.01\ntwo\n";
    const std::string oldestFirst = "News\n@1.02.01\ntwo\r\n@v1.03\nthree\n";
    const Case cases[] = {
        {newestFirst, "1.02.01", "1.03", true, "News\n@1.03\nthree\n"},
        {oldestFirst, "1.02.01", "1.03", true, "@v1.03\nthree\n"},
        {"no markers here", "1.0", "1.1", true, "no markers here"},
        {"@1.1\nnew\n", "1.0", "1.1", true, "@1.1\nnew\n"},  // installed marker missing
        // The installed marker "@1.2" is first found inside "@1.2.1", at the published one.
        {"top\n@1.2.1\nx\n@1.2\ny", "1.2", "1.2.1", true, "top\n"},
        {"@1.2.1\nx\n@1.2\ny", "1.2", "1.2.1", false, ""},  // marker at position 0
        // Oldest first, but nothing follows the installed entry's line: the whole text.
        {"@1.0 @1.1", "1.0", "1.1", true, "@1.0 @1.1"},
        {"", "1.0", "1.1", false, ""},
    };
    for (const Case& c : cases) {
        std::string shown = "stale";
        EXPECT_EQ(ExtractWhatsNewSection(c.text, c.installed, c.published, shown), c.ok) << c.text;
        EXPECT_EQ(shown, c.shown) << c.text;
    }
}

TEST(ReadableVersionMarkers, MarkersThatStartALineBecomeHeadings) {
    const std::pair<std::string, std::string> cases[] = {
        {"News\n@1.03\nthree\n@v1.02.01\r\ntwo\n",
         "News\nVersion 1.03\nthree\nVersion 1.02.01\r\ntwo\n"},
        {"@1.01.00 (May)", "Version 1.01.00 (May)"},  // at the very start, no line end
        // Not markers: mid-line, no version after "@" or "@v", an address.
        {"see @1.0\n@home\n@v\n@vx1\nme@1.0\n", "see @1.0\n@home\n@v\n@vx1\nme@1.0\n"},
        {"\n\n@\n", "\n\n@\n"},
        {"", ""},
    };
    for (const auto& [text, readable] : cases) {
        EXPECT_EQ(ReadableVersionMarkers(text), readable) << text;
    }
}

TEST(ToDisplayLineEnds, EveryLineFeedGetsACarriageReturn) {
    EXPECT_EQ(ToDisplayLineEnds("a\nb\r\nc\n\n"), "a\r\nb\r\r\nc\r\n\r\n");
    EXPECT_EQ(ToDisplayLineEnds("plain"), "plain");
}

TEST(WhatsNewAddress, FollowsTheWhatsNewFileTag) {
    const std::string v = "http://h/dir/version.txt";
    EXPECT_EQ(WhatsNewAddress(v, ""), "http://h/dir/whatsnew.txt");
    EXPECT_EQ(WhatsNewAddress(v, "notes/new.txt"), "http://h/dir/notes/new.txt");
    EXPECT_EQ(WhatsNewAddress(v, "https://x/n.txt"), "https://x/n.txt");
    EXPECT_EQ(WhatsNewAddress(v, "none"), std::nullopt);
    // A separator at the very end does not count.
    EXPECT_EQ(WhatsNewAddress("http://h/dir/", ""), "http://h/whatsnew.txt");
}
