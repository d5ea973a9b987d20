#include "core/sound/mp3_player.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "fake_audio.h"
#include "support/temp_dir.h"

namespace {

// A file of some audio bytes followed by a 128-byte tag block.
std::string WithTag(const TcmxID3& tag) {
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
    TcmxMP3 player(path, backend);
    EXPECT_EQ(player.getLengthInSeconds(), 125);
    EXPECT_EQ(player.getState(), TMPMode::mpUnknown);
    EXPECT_EQ(backend.log, std::vector<std::string>({"open " + path, "close " + path}));
}

TEST_F(Mp3PlayerTest, NamesOfTheFile) {
    TcmxMP3 player(path, backend);
    EXPECT_EQ(player.getFileName(), "bell");
    EXPECT_EQ(player.getFilePath(), dir.path());
}

TEST_F(Mp3PlayerTest, ConstructionFailsWithTheDeviceErrorText) {
    backend.openFailures[path] = DeviceResult::Failure(277, "The file is damaged");
    try {
        TcmxMP3 player(path, backend);
        FAIL() << "no error";
    } catch (const eMciDeviceError& error) {
        EXPECT_STREQ(error.what(), "277 - The file is damaged");
    }
    EXPECT_THROW(TcmxMP3(dir.file("missing.mp3"), backend), eMciDeviceError);
    std::filesystem::create_directory(dir.file("folder.mp3"));
    EXPECT_THROW(TcmxMP3(dir.file("folder.mp3"), backend), eMciDeviceError);
}

TEST_F(Mp3PlayerTest, WithoutADeviceEveryCommandDoesNothing) {
    TcmxMP3 player(path, backend);
    backend.log.clear();
    player.Stop();
    player.Pause();
    player.Resume();
    EXPECT_EQ(player.getState(), TMPMode::mpUnknown);
    EXPECT_TRUE(backend.log.empty());
    // The volume is refused while no device is open; the code comes back, nothing throws.
    EXPECT_NE(player.SetMPVolume(500), 0);
    EXPECT_EQ(player.GetMPVolume(), 0);
}

TEST_F(Mp3PlayerTest, PauseAndResumeOnlyFromTheRightState) {
    TcmxMP3 player(path, backend);
    player.Play();
    player.Resume();  // not paused: nothing
    EXPECT_EQ(player.getState(), TMPMode::mpPlaying);
    player.Pause();
    player.Pause();  // already paused: nothing
    EXPECT_EQ(player.getState(), TMPMode::mpPaused);
    player.Resume();
    EXPECT_EQ(player.getState(), TMPMode::mpPlaying);
    EXPECT_EQ(backend.Lines("pause").size(), 1u);
    EXPECT_EQ(backend.Lines("resume").size(), 1u);
    EXPECT_EQ(player.SetMPVolume(640), 0);
    EXPECT_EQ(player.GetMPVolume(), 640);
}

TEST_F(Mp3PlayerTest, TheEndOfPlayClosesTheDeviceAndReportsOnceToAHandlerThatMayDestroyIt) {
    auto player = std::make_unique<TcmxMP3>(path, backend);
    int completions = 0;
    player->SetOnPlayComplete([&](TcmxMP3* sender) {
        EXPECT_EQ(sender, player.get());
        EXPECT_EQ(sender->getState(), TMPMode::mpUnknown);  // already closed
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
    TcmxMP3 player(path, backend);
    int completions = 0;
    player.SetOnPlayComplete([&](TcmxMP3*) { ++completions; });
    player.Play();
    player.Stop();
    EXPECT_EQ(player.getState(), TMPMode::mpUnknown);
    EXPECT_FALSE(backend.EndPlaying());
    EXPECT_EQ(completions, 0);
    // A stopped player plays again from the start on a freshly opened device.
    player.Play();
    ASSERT_TRUE(backend.EndPlaying());
    EXPECT_EQ(completions, 1);
}

TEST_F(Mp3PlayerTest, AFailedPlayGoesToTheFailureHandlerNotTheCompletion) {
    TcmxMP3 player(path, backend);
    int completions = 0;
    std::string failure;
    player.SetOnPlayComplete([&](TcmxMP3*) { ++completions; });
    player.SetOnPlayFailed([&](TcmxMP3*, const std::string& text) { failure = text; });
    player.Play();
    ASSERT_TRUE(backend.EndPlaying(DeviceResult::Failure(7, "Internal data stream error.")));
    EXPECT_EQ(failure, "7 - Internal data stream error.");
    EXPECT_EQ(completions, 0);
    EXPECT_EQ(player.getState(), TMPMode::mpUnknown);
}

TEST_F(Mp3PlayerTest, ProgressIsReportedInWholeSecondsWhilePlaying) {
    TcmxMP3 player(path, backend);
    std::vector<int> seconds;
    player.SetOnProgress([&](TcmxMP3*, int aSecs) { seconds.push_back(aSecs); });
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
        TcmxMP3 player(path, backend);
        EXPECT_EQ(player.getTitle(), "");
        EXPECT_EQ(player.getArtist(), "");
        EXPECT_EQ(player.getComment(), "");
        EXPECT_EQ(player.getYear(), "");
        EXPECT_EQ(player.getTrack(), 0);
        EXPECT_EQ(player.getGenreNdx(), 0);
    }
}

TEST_F(Mp3PlayerTest, ChgID3AppendsATagOnceAndThenRewritesIt) {
    TcmxMP3 player(path, backend);
    player.ChgID3("Soft bell", "Somnicue", "Night", "for dreams", 2026, 3, 26);
    EXPECT_EQ(std::filesystem::file_size(path), 1000u + 128u);
    player.ChgID3(std::string(40, 't'), "A", "B", std::string(40, 'c'), 1999, 255, 147);
    EXPECT_EQ(std::filesystem::file_size(path), 1000u + 128u);

    TcmxMP3 again(path, backend);                       // read back from the file
    EXPECT_EQ(again.getTitle(), std::string(30, 't'));  // cut to the field
    EXPECT_EQ(again.getArtist(), "A");
    EXPECT_EQ(again.getAlbum(), "B");
    EXPECT_EQ(again.getYear(), "1999");
    EXPECT_EQ(again.getComment(), std::string(28, 'c'));
    EXPECT_EQ(again.getTrack(), 255);
    EXPECT_EQ(again.getGenreNdx(), 147);
    EXPECT_EQ(again.tag()[125], 0);
    EXPECT_EQ(TcmxMP3::getGenreText(again.getGenreNdx()), "Synthpop");
}

TEST_F(Mp3PlayerTest, ReadsATagWrittenByAnotherProgram) {
    TcmxID3 tag = EmptyId3Tag();
    SetId3Text(tag, id3::kTitle, 30, "Chime");
    SetId3Text(tag, id3::kYear, 4, "2001");
    tag[id3::kTrack] = 9;
    tag[id3::kGenre] = 26;
    WriteFile(path, WithTag(tag));
    TcmxMP3 player(path, backend);
    EXPECT_EQ(player.getTitle(), "Chime");
    EXPECT_EQ(player.getYear(), "2001");
    EXPECT_EQ(player.getTrack(), 9);
    EXPECT_EQ(TcmxMP3::getGenreText(player.getGenreNdx()), "Ambient");
}

TEST(Mp3GenreTest, NamesAndNumbers) {
    EXPECT_EQ(TcmxMP3::MaxGenreID(), 147);
    EXPECT_EQ(TcmxMP3::getGenreText(0), "Blues");
    EXPECT_EQ(TcmxMP3::getGenreText(17), "Rock");
    EXPECT_EQ(TcmxMP3::getGenreText(80), "Folk");
    EXPECT_EQ(TcmxMP3::getGenreText(147), "Synthpop");
    EXPECT_EQ(TcmxMP3::getGenreText(148), "148");
    EXPECT_EQ(TcmxMP3::getGenreText(255), "255");
}

TEST_F(Mp3PlayerTest, ChgFilePathMovesTheFileButNeverOverAnother) {
    TcmxMP3 player(path, backend);
    std::filesystem::create_directory(dir.file("soft"));
    ASSERT_TRUE(player.ChgFilePath(dir.file("soft"), "chime"));
    EXPECT_EQ(player.fileName(), dir.file("soft/chime.mp3"));
    EXPECT_TRUE(std::filesystem::exists(dir.file("soft/chime.mp3")));
    EXPECT_FALSE(std::filesystem::exists(path));

    WriteFile(dir.file("taken.mp3"), "other");
    EXPECT_FALSE(player.ChgFilePath(dir.path(), "taken"));
    EXPECT_EQ(ReadFile(dir.file("taken.mp3")), "other");
    EXPECT_EQ(player.fileName(), dir.file("soft/chime.mp3"));
    EXPECT_FALSE(player.ChgFilePath(dir.file("no/such/folder/"), "x"));
}

}  // namespace
