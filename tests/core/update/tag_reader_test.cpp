#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/update/downloader.h"
#include "core/update/tag_reader.h"
#include "support/source_paths.h"
#include "support/temp_dir.h"
#include "version.h"

TEST(TagReader, FirstValueWinsAndEachPieceIsReadOnItsOwn) {
    struct Case {
        std::string text;
        std::string expected;
    };
    const Case cases[] = {
        {"<V>1.2</V>", "1.2"},
        {"junk\n<V> 1.2 </V>\n<V>9</V>\n", " 1.2 "},     // first line wins, not trimmed
        {"<V>1\n</V>", ""},                              // the pair must share a line
        {"</V><V>1</V>", ""},                            // first closing tag before the opening one
        {"<v>1</v>", ""},                                // case-sensitive
        {"<V></V>\n<V>2</V>", ""},                       // an empty pair is the first value
        {"a\r\n<V>3</V>\r\n", "3"},                      // CRLF
        {"<V>4</V>", "4"},                               // last line without a line end
        {std::string("<V>5\0</V>\n<V>6</V>", 18), "6"},  // text stops at a zero byte
        {"\xff\xfe\x01<V>7</V>\x80", "7"},               // binary junk around it
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ReadFirstTagValue(c.text, "V"), c.expected) << c.text;
    }
}

TEST(TagReader, LongLinesArriveIn1023BytePieces) {
    // A pair that straddles a piece boundary is lost; one wholly inside the second piece is found.
    const std::string split = std::string(1020, 'x') + "<V>1</V>";
    EXPECT_EQ(ReadFirstTagValue(split, "V"), "");
    const std::string second = std::string(1023, 'x') + "<V>2</V>";
    EXPECT_EQ(ReadFirstTagValue(second, "V"), "2");
}

TEST(UpdateDescriptor, LaterLinesWinAndMissingTagsStayEmpty) {
    UpdateDescriptor d;
    EXPECT_TRUE(ReadUpdateDescriptorText(
        "<WebPage>http://a/</WebPage>\n<Version>1.0</Version>\n<Version>1.02.01</Version>", d));
    EXPECT_EQ(d.webPage, "http://a/");
    EXPECT_EQ(d.version, "1.02.01");
    EXPECT_EQ(d.versionFileRemote, "");
    EXPECT_FALSE(ReadUpdateDescriptorText("<VersionFileRemote>x</VersionFileRemote>", d));
    EXPECT_EQ(d.versionFileRemote, "x");
}

TEST(UpdateDescriptor, UnreadableFileLeavesFieldsEmpty) {
    TempDir dir;
    UpdateDescriptor d;
    d.version = "stale";
    std::filesystem::create_directory(dir.file("folder.vekupdate"));
    EXPECT_FALSE(ReadUpdateDescriptor(dir.file("folder.vekupdate"), d));
    EXPECT_EQ(d.version, "");
    EXPECT_FALSE(ReadUpdateDescriptor(dir.file("missing.vekupdate"), d));
    WriteFile(dir.file("ok.vekupdate"), "<Version>2</Version>");
    ReadUpdateDescriptor(dir.file("ok.vekupdate"), d);
    EXPECT_EQ(d.version, "2");
}

TEST(UpdateDescriptor, TheShippedOneNamesThisVersionAndWebAddresses) {
    UpdateDescriptor d;
    EXPECT_TRUE(ReadUpdateDescriptor(ProgramFolder() + "/Somnicue.vekupdate", d));
    EXPECT_EQ(d.version, SOMNICUE_VERSION);
    EXPECT_TRUE(IsWebAddress(d.webPage)) << d.webPage;
    EXPECT_TRUE(IsWebAddress(d.versionFileRemote)) << d.versionFileRemote;
}
