// Names the user gives a recorded message, and keeping the take under one.
#include "core/sound/recorded_message.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/temp_dir.h"

namespace {

// Each case pairs a name with whether it is accepted; RefuseMessageName returns an empty string to
// accept. Refused names are empty or blank, too long, dot-led, carry a path separator, or hold a
// control character, including an embedded zero byte.
TEST(RecordedMessage, NamesThatWouldEscapeTheFolderOrHideAreRefused) {
    struct Case {
        std::string name;
        bool accepted;
    };
    const Case cases[] = {
        {"Remember to look", true},
        {"  padded  ", true},
        {"rêve éveillé", true},
        {std::string(kMaxMessageNameCharacters, 'a'), true},
        {"", false},
        {"   ", false},
        {std::string(kMaxMessageNameCharacters + 1, 'a'), false},
        // Four bytes a character: the file name's 255 bytes hold the longest such name.
        {[] {
             // "\U0001F319" is one character stored as four UTF-8 bytes. The name therefore has
             // the maximum character count but four times as many bytes, and it is still accepted.
             std::string name;
             for (std::size_t i = 0; i < kMaxMessageNameCharacters; ++i) {
                 name += "\U0001F319";
             }
             return name;
         }(),
         true},
        {"..", false},
        {".", false},
        {".hidden", false},
        {"../escape", false},
        {"sub/name", false},
        {"/etc/passwd", false},
        {"back\\slash", false},
        {"tab\there", false},
        {"new\nline", false},
        {std::string("nul\0x", 5), false},
        {"del\x7f", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // RefuseMessageName is called a second time only to print its refusal text when the
        // expectation fails.
        EXPECT_EQ(RefuseMessageName(c.name).empty(), c.accepted) << RefuseMessageName(c.name);
    }
    // Surrounding spaces are trimmed before ".mp3" is appended.
    EXPECT_EQ(MessageFileName("  padded  "), "padded.mp3");
}

TEST(RecordedMessage, KeepingMovesTheTakeAndNeverReplacesAMessage) {
    TempDir dir;
    // The folder path ends in "/" and the test never creates it, yet the kept file appears at
    // messages plus the file name.
    const std::string messages = dir.file("Sounds/Messages/");
    const std::string take = dir.file("take.mp3");
    WriteFile(take, "first");
    std::string error;
    EXPECT_EQ(KeepRecordedMessage(take, messages, "Look at your hands", error),
              messages + "Look at your hands.mp3");
    EXPECT_EQ(error, "");
    EXPECT_EQ(ReadFile(messages + "Look at your hands.mp3"), "first");
    EXPECT_FALSE(std::filesystem::exists(take));

    // The same name, in any letter case, or a refused one: the take stays where it was.
    WriteFile(take, "second");
    // The upper-case name clashes with the kept message even though its letter case differs.
    // "../x" is refused for its name alone, and each failure returns "", sets error and leaves the
    // take in place.
    for (const std::string name : {"Look at your hands", "LOOK AT YOUR HANDS", "../x"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(KeepRecordedMessage(take, messages, name, error), "");
        EXPECT_NE(error, "");
        EXPECT_EQ(ReadFile(take), "second");
    }
    EXPECT_EQ(ReadFile(messages + "Look at your hands.mp3"), "first");
    // The error left by the last name, "../x", quotes the refused "/" character.
    EXPECT_NE(error.find("\"/\""), std::string::npos) << error;
}

}  // namespace
