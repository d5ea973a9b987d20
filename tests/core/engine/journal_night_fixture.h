#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/engine/night_engine.h"
#include "support/fake_audio.h"
#include "support/fake_clock.h"
#include "support/fake_system_paths.h"
#include "support/settings_fakes.h"
#include "support/temp_dir.h"

// A started program with one chime and one message, its journal given by the test: the first
// episode is a minute after the engage, each further one a minute after the one before.
class JournalNightTest : public testing::Test {
protected:
    static constexpr int64_t kSaturdayNight = 1797118200;  // Sat Dec 12, 2026 at 11:30pm UTC

    struct HistoryView : NightView {
        void AddHistoryLine(const std::string& text) override { history.push_back(text); }
        void SetStatusText(const std::string&, bool) override {}
        void ShowEngaged(bool on) override { engaged = on; }
        void SetTriggerTimerEnabled(bool) override {}
        void Beep() override {}
        std::vector<std::string> history;
        bool engaged = false;
    };

    JournalNightTest() {
        std::filesystem::create_directories(program + "Sounds/Chimes");
        std::filesystem::create_directories(program + "Sounds/Messages");
        std::filesystem::create_directories(config);
        WriteFile(chime, "not really an mp3");
        WriteFile(message, "not really an mp3");
        WriteFile(program + "ConfigDir.ini", "CONFIGDIR=" + config + "\n");
        paths.executable = program + "somnicue";
    }

    // Makes and starts the engine over `journal` (null: none), and with `nightJournal`, the
    // night's own connection written on a thread of its own, reporting through `post`.
    void Start(JournalStore* journal, int64_t subsequentEpisodes = 1,
               JournalStore* nightJournal = nullptr, NightJournal::Post post = nullptr) {
        NightServices services{paths, audio, messages, autostart, clock, nullptr, journal};
        services.nightJournal = nightJournal;
        services.post = std::move(post);
        engine = std::make_unique<NightEngine>(services);
        engine->SetView(&view);
        engine->SetUp();
        Settings& settings = engine->CurrentSettings();
        settings.SetInt(kFirstEpisodeMinutes, 1);
        settings.SetInt(kSubsequentMinutes, 1);
        settings.SetInt(kRandomizationPercent, 0);
        settings.SetInt(kSubsequentEpisodeCount, subsequentEpisodes);
        engine->CompleteStartup();
    }

    // Lets the next episode start, checks that its chime plays with one sound waiting behind (the
    // message, with one chime a time), and plays both out.
    void PlayEpisode() {
        clock.Advance(60);
        engine->CheckTriggerEvent();
        ASSERT_NE(audio.PlayingDevice(), nullptr);
        EXPECT_EQ(audio.Lines("play").back(), chime);
        EXPECT_EQ(engine->Queue().PendingSounds().size(), 1u);
        ASSERT_TRUE(audio.EndPlaying());
        ASSERT_TRUE(audio.EndPlaying());  // the message
    }

    long HistoryCount(const std::string& part) const {
        return std::count_if(
            view.history.begin(), view.history.end(),
            [&](const std::string& line) { return line.find(part) != std::string::npos; });
    }

    // The operations log, complete once the engine has ended.
    std::string LogText() {
        engine.reset();
        return ReadFile(config + "OperationsLog.txt");
    }

    TempDir dir;
    const std::string program = dir.file("program/");
    const std::string config = dir.file("config/");
    const std::string journalPath = config + "Journal.sqlite";
    const std::string chime = program + "Sounds/Chimes/bell.mp3";
    const std::string message = program + "Sounds/Messages/dream.mp3";
    FakeSystemPaths paths;
    FakeAudioBackend audio;
    FakeMessages messages;
    FakeAutostart autostart;
    FakeClock clock{kSaturdayNight};
    HistoryView view;
    std::unique_ptr<NightEngine> engine;
};
