// Opens a dream journal of ten years (3,650 nights, 20,000 episodes, a morning report on nine
// nights in ten) and reads every night with its episodes and report, as the progress window does
// when it opens.
//
//   bench/journal/journal_open [--benchmark_repetitions=N]
//
// The journal is written once, through the journal's own calls, into a temporary folder that is
// removed at the end; only the opening and the reading are timed. The folder is in /dev/shm where
// there is one: writing 27,000 transactions with their syncs to a disk takes minutes, and the
// timed reads come from the page cache either way.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <limits>
#include <string>

#include "platform/journal/sqlite_journal_store.h"

namespace {

namespace fs = std::filesystem;

constexpr int kNights = 3650;
constexpr int kEpisodes = 20000;
constexpr int64_t kHour = 3600;
constexpr int64_t kFirstNight = 1481578200;  // ten years before Dec 12, 2026, 11:30pm UTC

// The journal, written through the store's own calls, one transaction each, as the program
// writes it night by night.
class TenYears {
public:
    TenYears() {
        folder_ =
            fs::temp_directory_path() / ("somnicue-journal-bench-" + std::to_string(getpid()));
        fs::create_directories(folder_);
        path_ = (folder_ / "Journal.sqlite").string();
        SqliteJournalStore store;
        store.Open(path_);
        int episodes = 0;
        for (int i = 0; i < kNights; ++i) {
            const int64_t engaged = kFirstNight + 24 * kHour * i;
            NightRecord night;
            night.engagedAt = engaged;
            night.trained = i % 3 == 0;
            night.settings = {180, 60, 5, 50, 2, 80, 90, 3000, 100};
            const int64_t id = store.AddNight(night);
            // 5 episodes a night, 6 on 1,750 of them: 20,000 in all.
            const int count = (i % 73 < 35) ? 6 : 5;
            for (int e = 0; e < count; ++e, ++episodes) {
                EpisodeRecord episode;
                episode.nightId = id;
                episode.label = e == 0 ? "primary episode"
                                       : "subsequent episode (" + std::to_string(e) + " of 5)";
                episode.dueAt = engaged + (3 + e) * kHour;
                episode.firedAt = episode.dueAt + 2;
                episode.chime = "/home/sleeper/Documents/Larkspan/Somnicue/Sounds/Chimes/bell.mp3";
                episode.message =
                    "/home/sleeper/Documents/Larkspan/Somnicue/Sounds/Messages/dreaming.mp3";
                episode.chimeRepeats = 2;
                episode.chimeVolume = 80;
                episode.messageVolume = 90;
                store.AddEpisode(episode);
            }
            store.EndNight(id, engaged + 8 * kHour);
            if (i % 10 != 0) {
                MorningReport report{id,
                                     engaged + 9 * kHour,
                                     false,
                                     ReportAnswer::Yes,
                                     i % 6 == 0 ? ReportAnswer::Yes : ReportAnswer::No,
                                     i % 9 == 0 ? ReportAnswer::Yes : ReportAnswer::No,
                                     "Walked along a shore; the chime came as a bell from a boat."};
                store.SaveReport(report);
            }
        }
        if (episodes != kEpisodes) {
            std::abort();
        }
    }
    ~TenYears() {
        std::error_code ignored;
        fs::remove_all(folder_, ignored);
    }
    TenYears(const TenYears&) = delete;
    TenYears& operator=(const TenYears&) = delete;

    const std::string& Path() const { return path_; }

private:
    fs::path folder_;
    std::string path_;
};

const TenYears& Journal() {
    static const TenYears journal;
    return journal;
}

void OpenAndReadAllNights(benchmark::State& state) {
    const std::string& path = Journal().Path();
    size_t nights = 0;
    size_t episodes = 0;
    for (auto _ : state) {
        SqliteJournalStore store;
        store.Open(path);
        const std::vector<JournalNight> all = store.Nights(0, std::numeric_limits<int64_t>::max());
        nights = all.size();
        episodes = 0;
        for (const JournalNight& night : all) {
            episodes += night.episodes.size();
        }
        benchmark::DoNotOptimize(all.data());
    }
    state.counters["nights"] = static_cast<double>(nights);
    state.counters["episodes"] = static_cast<double>(episodes);
}

}  // namespace

BENCHMARK(OpenAndReadAllNights)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
