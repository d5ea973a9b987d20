#include "core/sound/mp3_player.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "fake_audio.h"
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

TEST_F(Mp3PlayerTest, LengthIsInWholeSecondsAndNoDeviceStaysOpen) {
    backend.lengths[path] = 125900;
    Mp3Player player(path, backend);
    EXPECT_EQ(player.LengthInSeconds(), 125);
    EXPECT_EQ(player.State(), PlayerMode::mpUnknown);
    EXPECT_EQ(backend.log, std::vector<std::string>({"open " + path, "close " + path}));
}

TEST_F(Mp3PlayerTest, NamesOfTheFile) {
    Mp3Player player(path, backend);
    EXPECT_EQ(player.BaseName(), "bell");
    EXPECT_EQ(player.FolderPath(), dir.path());
}

TEST_F(Mp3PlayerTest, ConstructionFailsWithTheDeviceErrorText) {
    backend.openFailures[path] = DeviceResult::Failure(277, "The file is damaged");
    try {
        Mp3Player player(path, backend);
        FAIL() << "no error";
    } catch (const AudioDeviceError& error) {
        EXPECT_STREQ(error.what(), "277 - The file is damaged");
    }
    EXPECT_THROW(Mp3Player(dir.file("missing.mp3"), backend), AudioDeviceError);
    std::filesystem::create_directory(dir.file("folder.mp3"));
    EXPECT_THROW(Mp3Player(dir.file("folder.mp3"), backend), AudioDeviceError);
}

TEST_F(Mp3PlayerTest, WithoutADeviceEveryCommandDoesNothing) {
    Mp3Player player(path, backend);
    backend.log.clear();
    player.Stop();
    player.Pause();
    player.Resume();
    EXPECT_EQ(player.State(), PlayerMode::mpUnknown);
    EXPECT_TRUE(backend.log.empty());
    // The volume is refused while no device is open; the code comes back, nothing throws.
    EXPECT_NE(player.SetVolume(500), 0);
    EXPECT_EQ(player.Volume(), 0);
}

TEST_F(Mp3PlayerTest, PauseAndResumeOnlyFromTheRightState) {
    Mp3Player player(path, backend);
    player.Play();
    player.Resume();  // not paused: nothing
    EXPECT_EQ(player.State(), PlayerMode::mpPlaying);
    player.Pause();
    player.Pause();  // already paused: nothing
    EXPECT_EQ(player.State(), PlayerMode::mpPaused);
    player.Resume();
    EXPECT_EQ(player.State(), PlayerMode::mpPlaying);
    EXPECT_EQ(backend.Lines("pause").size(), 1u);
    EXPECT_EQ(backend.Lines("resume").size(), 1u);
    EXPECT_EQ(player.SetVolume(640), 0);
    EXPECT_EQ(player.Volume(), 640);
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

TEST_F(Mp3PlayerTest, ProgressIsReportedInWholeSecondsWhilePlaying) {
    Mp3Player player(path, backend);
    std::vector<int> seconds;
    player.SetOnProgress([&](Mp3Player*, int second) { seconds.push_back(second); });
    player.Play();
    ASSERT_EQ(backend.timers.size(), 1u);
    backend.PlayingDevice()->position = 2999;
    backend.timers[0]->Tick();
    player.Pause();
    EXPECT_TRUE(backend.timers[0]->paused);
    player.Resume();
    backend.PlayingDevice()->position = 3000;
    backend.timers[0]->Tick();
    EXPECT_EQ(seconds, std::vector<int>({2, 3}));
    player.Stop();
    EXPECT_TRUE(backend.timers.empty());
}

TEST_F(Mp3PlayerTest, AFileWithoutATagReadsEmpty) {
    for (const std::string& content : {std::string(1000, 'x'), std::string("TA"), std::string()}) {
        WriteFile(path, content);
        Mp3Player player(path, backend);
        EXPECT_EQ(player.Title(), "");
        EXPECT_EQ(player.Artist(), "");
        EXPECT_EQ(player.Comment(), "");
        EXPECT_EQ(player.Year(), "");
        EXPECT_EQ(player.Track(), 0);
        EXPECT_EQ(player.GenreIndex(), 0);
    }
}

TEST_F(Mp3PlayerTest, ChgID3AppendsATagOnceAndThenRewritesIt) {
    Mp3Player player(path, backend);
    player.RewriteTag("Soft bell", "Somnicue", "Night", "for dreams", 2026, 3, 26);
    EXPECT_EQ(std::filesystem::file_size(path), 1000u + 128u);
    player.RewriteTag(std::string(40, 't'), "A", "B", std::string(40, 'c'), 1999, 255, 147);
    EXPECT_EQ(std::filesystem::file_size(path), 1000u + 128u);

    Mp3Player again(path, backend);                  // read back from the file
    EXPECT_EQ(again.Title(), std::string(30, 't'));  // cut to the field
    EXPECT_EQ(again.Artist(), "A");
    EXPECT_EQ(again.Album(), "B");
    EXPECT_EQ(again.Year(), "1999");
    EXPECT_EQ(again.Comment(), std::string(28, 'c'));
    EXPECT_EQ(again.Track(), 255);
    EXPECT_EQ(again.GenreIndex(), 147);
    EXPECT_EQ(again.tag()[125], 0);
    EXPECT_EQ(Mp3Player::GenreText(again.GenreIndex()), "Synthpop");
}

TEST_F(Mp3PlayerTest, ReadsATagWrittenByAnotherProgram) {
    Id3v1Block tag = EmptyId3Tag();
    SetId3Text(tag, id3::kTitle, 30, "Chime");
    SetId3Text(tag, id3::kYear, 4, "2001");
    tag[id3::kTrack] = 9;
    tag[id3::kGenre] = 26;
    WriteFile(path, WithTag(tag));
    Mp3Player player(path, backend);
    EXPECT_EQ(player.Title(), "Chime");
    EXPECT_EQ(player.Year(), "2001");
    EXPECT_EQ(player.Track(), 9);
    EXPECT_EQ(Mp3Player::GenreText(player.GenreIndex()), "Ambient");
}

TEST(Mp3GenreTest, NamesAndNumbers) {
    EXPECT_EQ(Mp3Player::MaxGenreId(), 147);
    EXPECT_EQ(Mp3Player::GenreText(0), "Blues");
    EXPECT_EQ(Mp3Player::GenreText(17), "Rock");
    EXPECT_EQ(Mp3Player::GenreText(80), "Folk");
    EXPECT_EQ(Mp3Player::GenreText(147), "Synthpop");
    EXPECT_EQ(Mp3Player::GenreText(148), "148");
    EXPECT_EQ(Mp3Player::GenreText(255), "255");
}

TEST_F(Mp3PlayerTest, ChgFilePathMovesTheFileButNeverOverAnother) {
    Mp3Player player(path, backend);
    std::filesystem::create_directory(dir.file("soft"));
    ASSERT_TRUE(player.MoveToFolder(dir.file("soft"), "chime"));
    EXPECT_EQ(player.fileName(), dir.file("soft/chime.mp3"));
    EXPECT_TRUE(std::filesystem::exists(dir.file("soft/chime.mp3")));
    EXPECT_FALSE(std::filesystem::exists(path));

    WriteFile(dir.file("taken.mp3"), "other");
    EXPECT_FALSE(player.MoveToFolder(dir.path(), "taken"));
    EXPECT_EQ(ReadFile(dir.file("taken.mp3")), "other");
    EXPECT_EQ(player.fileName(), dir.file("soft/chime.mp3"));
    EXPECT_FALSE(player.MoveToFolder(dir.file("no/such/folder/"), "x"));
}

}  // namespace
