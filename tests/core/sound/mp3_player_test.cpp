#include "core/sound/mp3_player.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "core/sound/id3_tag.h"
#include "support/fake_audio.h"
#include "support/temp_dir.h"

namespace {

// A file of some audio bytes followed by a 128-byte tag block.
std::string WithTag(const Id3v1Block& tag) {
    return std::string(300, '\x55') + std::string(tag.begin(), tag.end());
}

class Mp3PlayerTest : public testing::Test {
protected:
    Mp3PlayerTest() : path(dir.file("bell.mp3")) { WriteFile(path, std::string(1000, 'x')); }

    TempDir dir;
    std::string path;
    FakeAudioBackend backend;
};

// A file that cannot be read fails at once, without a device; one the device refuses fails on
// Play with the device's text.
TEST_F(Mp3PlayerTest, UnreadableFilesFailAtOnceAndRefusedOnesOnPlay) {
    EXPECT_THROW(Mp3Player(dir.file("missing.mp3"), backend), AudioDeviceError);
    std::filesystem::create_directory(dir.file("folder.mp3"));
    EXPECT_THROW(Mp3Player(dir.file("folder.mp3"), backend), AudioDeviceError);
    EXPECT_TRUE(backend.log.empty());

    backend.openFailures[path] = DeviceResult::Failure(277, "The file is damaged");
    Mp3Player player(path, backend);
    EXPECT_TRUE(backend.log.empty());  // no device opened before Play
    try {
        player.Play();
        FAIL() << "no error";
    } catch (const AudioDeviceError& error) {
        EXPECT_STREQ(error.what(), "277 - The file is damaged");
    }
    EXPECT_EQ(player.State(), PlayerMode::mpUnknown);
}

TEST_F(Mp3PlayerTest, WithoutADeviceEveryCommandDoesNothing) {
    Mp3Player player(path, backend);
    backend.log.clear();
    player.Stop();
    EXPECT_EQ(player.State(), PlayerMode::mpUnknown);
    EXPECT_TRUE(backend.log.empty());
    // The volume is refused while no device is open; the code comes back, nothing throws.
    EXPECT_NE(player.SetVolume(500), 0);
    player.Play();
    EXPECT_EQ(player.SetVolume(640), 0);
    EXPECT_EQ(backend.Lines("volume"), std::vector<std::string>{path + " 640"});
}

TEST_F(Mp3PlayerTest, TheEndOfPlayClosesTheDeviceAndReportsOnceToAHandlerThatMayDestroyIt) {
    auto player = std::make_unique<Mp3Player>(path, backend);
    int completions = 0;
    player->SetOnPlayComplete([&](Mp3Player* sender) {
        EXPECT_EQ(sender, player.get());
        EXPECT_EQ(sender->State(), PlayerMode::mpUnknown);  // already closed
        ++completions;
        player.reset();
    });
    player->Play();
    ASSERT_TRUE(backend.EndPlaying());
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(player, nullptr);
    EXPECT_FALSE(backend.EndPlaying());
}

TEST_F(Mp3PlayerTest, StopMeansNoCompletion) {
    Mp3Player player(path, backend);
    int completions = 0;
    player.SetOnPlayComplete([&](Mp3Player*) { ++completions; });
    player.Play();
    player.Stop();
    EXPECT_EQ(player.State(), PlayerMode::mpUnknown);
    EXPECT_FALSE(backend.EndPlaying());
    EXPECT_EQ(completions, 0);
    // A stopped player plays again from the start on a freshly opened device.
    player.Play();
    ASSERT_TRUE(backend.EndPlaying());
    EXPECT_EQ(completions, 1);
}

TEST_F(Mp3PlayerTest, AFailedPlayGoesToTheFailureHandlerNotTheCompletion) {
    Mp3Player player(path, backend);
    int completions = 0;
    std::string failure;
    player.SetOnPlayComplete([&](Mp3Player*) { ++completions; });
    player.SetOnPlayFailed([&](Mp3Player*, const std::string& text) { failure = text; });
    player.Play();
    ASSERT_TRUE(backend.EndPlaying(DeviceResult::Failure(7, "Internal data stream error.")));
    EXPECT_EQ(failure, "7 - Internal data stream error.");
    EXPECT_EQ(completions, 0);
    EXPECT_EQ(player.State(), PlayerMode::mpUnknown);
}

// The tag reader: a file without a tag reads as an empty one; a tag written by another program
// reads back field by field.
TEST_F(Mp3PlayerTest, TheTagReaderTakesAnyFileEnd) {
    for (const std::string& content : {std::string(1000, 'x'), std::string("TA"), std::string()}) {
        WriteFile(path, content);
        Id3v1Block tag{};
        ASSERT_TRUE(ReadId3Tag(path, tag).ok);
        EXPECT_EQ(tag, EmptyId3Tag());
    }
    Id3v1Block written = EmptyId3Tag();
    const std::string title(35, 't');  // fills its field with no zero after it
    std::copy_n(title.begin(), 30, written.begin() + id3::kTitle);
    std::copy_n("2001", 4, written.begin() + id3::kYear);
    WriteFile(path, WithTag(written));
    Id3v1Block tag{};
    ASSERT_TRUE(ReadId3Tag(path, tag).ok);
    EXPECT_EQ(Id3Text(tag, id3::kTitle, id3::kTextWidth), std::string(30, 't'));
    EXPECT_EQ(Id3Text(tag, id3::kArtist, id3::kTextWidth), "");
    EXPECT_EQ(Id3Text(tag, id3::kYear, id3::kYearWidth), "2001");
}

}  // namespace
