#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>

#include "support/night_fixture.h"

// A started program whose journal the test gives: the first episode is a minute after the engage,
// each further one a minute after the one before. A test that declares its journal itself ends
// the engine in its destructor, since the night may still write when it ends.
class JournalNightTest : public testing::Test, protected NightFixture {
protected:
    JournalNightTest() { std::filesystem::create_directories(config); }

    // Makes and starts the engine over `journal` (null: none), and with `nightJournal`, the
    // night's own connection written on a thread of its own, reporting through `post`.
    void Start(JournalStore* journal, int64_t subsequentEpisodes = 1,
               JournalStore* nightJournal = nullptr, NightJournal::Post post = nullptr) {
        NightServices services = Services();
        services.journal = journal;
        services.nightJournal = nightJournal;
        services.post = std::move(post);
        StartEngine(services, [subsequentEpisodes](Settings& settings) {
            settings.SetInt(kFirstEpisodeMinutes, 1);
            settings.SetInt(kSubsequentMinutes, 1);
            settings.SetInt(kRandomizationPercent, 0);
            settings.SetInt(kSubsequentEpisodeCount, subsequentEpisodes);
        });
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

    const std::string journalPath = config + "Journal.sqlite";
};
