// Building and drawing the progress window for ten years of nights: 3,650 nights with 20,000
// episodes and a report on most of them, in memory. Each round makes a new window, reads the
// nights from an in-memory journal, draws the charts and paints the whole window (grab()), as
// opening it from the menu does. The window comes from the progress module of the program folder,
// as in the program; the first round, which also loads the module and Qt Charts, is shown on its
// own (after a window of plain widgets was painted, as the main window is in the program). Goal:
// under 200 ms together with opening the journal file.
//
//   bench/journal/progress_draw [rounds] [--sqlite]     (10 rounds unless said otherwise)
//
// With --sqlite the nights are first written into a real journal file (in /dev/shm where there
// is one, removed at the end), and each opening also opens that file and reads it: the whole of
// what the menu's "Progress..." costs over ten years.
//
// Runs on Qt's offscreen platform unless QT_QPA_PLATFORM names another.
#include <QApplication>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QThread>
#include <QVBoxLayout>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "core/config/settings.h"
#include "gui/journal/progress_module.h"
#include "platform/journal/sqlite_journal_store.h"
#include "support/fake_clock.h"
#include "support/fake_journal_store.h"

namespace {

using BenchClock = std::chrono::steady_clock;

constexpr int kNights = 3650;
constexpr int kEpisodes = 20000;
constexpr int64_t kFirstNight = 1481842800;  // 2016-12-15 23:00 UTC

ReportAnswer RandomAnswer(std::mt19937& random) {
    return static_cast<ReportAnswer>(std::uniform_int_distribution<int>(0, 2)(random));
}

std::vector<JournalNight> TenYears() {
    std::mt19937 random(15);
    std::vector<JournalNight> nights(kNights);
    int episodesLeft = kEpisodes;
    for (int i = 0; i < kNights; ++i) {
        JournalNight& n = nights[static_cast<size_t>(i)];
        n.night.id = i + 1;
        n.night.engagedAt = kFirstNight + int64_t{i} * 86400;
        n.night.disengagedAt = n.night.engagedAt + int64_t{8} * 3600;
        n.night.settings.chimeVolume = 60;
        n.night.settings.messageVolume = 60;
        const int episodes = episodesLeft / (kNights - i);  // 5 or 6, 20,000 in all
        episodesLeft -= episodes;
        for (int e = 0; e < episodes; ++e) {
            EpisodeRecord episode;
            episode.id = static_cast<int64_t>(i) * 10 + e;
            episode.nightId = n.night.id;
            episode.label = e == 0 ? "primary episode" : "subsequent episode " + std::to_string(e);
            episode.dueAt = n.night.engagedAt + int64_t{3 + e} * 3600;
            episode.firedAt = episode.dueAt + 1;
            episode.chime = "/home/sleeper/Somnicue/Sounds/Chimes/soft bell.mp3";
            episode.message = "/home/sleeper/Somnicue/Sounds/Messages/you are dreaming.mp3";
            episode.chimeRepeats = 1;
            episode.chimeVolume = 60;
            episode.messageVolume = 60;
            n.episodes.push_back(episode);
        }
        if (i % 5 != 0) {
            MorningReport report;
            report.nightId = n.night.id;
            report.answeredAt = n.night.disengagedAt + 3600;
            report.heardCue = RandomAnswer(random);
            report.becameLucid = RandomAnswer(random);
            report.wokeByCue = RandomAnswer(random);
            report.notes = "Walked through a house I did not know; the chime rang twice.";
            n.report = report;
        }
    }
    return nights;
}

double Milliseconds(BenchClock::time_point start) {
    return std::chrono::duration<double, std::milli>(BenchClock::now() - start).count();
}

// A journal file holding `nights`, written through the store's own calls; removed at the end.
class JournalFile {
public:
    explicit JournalFile(const std::vector<JournalNight>& nights) {
        const std::filesystem::path shm = "/dev/shm";
        folder_ =
            (std::filesystem::is_directory(shm) ? shm : std::filesystem::temp_directory_path()) /
            ("somnicue-progress-bench-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder_);
        path_ = (folder_ / "Journal.sqlite").string();
        SqliteJournalStore store;
        store.Open(path_);
        for (const JournalNight& night : nights) {
            const int64_t id = store.AddNight(night.night);
            for (EpisodeRecord episode : night.episodes) {
                episode.nightId = id;
                store.AddEpisode(episode);
            }
            if (night.report) {
                MorningReport report = *night.report;
                report.nightId = id;
                store.SaveReport(report);
            }
            store.EndNight(id, night.night.disengagedAt);
        }
    }
    ~JournalFile() {
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
    JournalFile(const JournalFile&) = delete;
    JournalFile& operator=(const JournalFile&) = delete;
    const std::string& Path() const { return path_; }

private:
    std::filesystem::path folder_;
    std::string path_;
};

// The progress module, loaded at the first opening as the menu loads it.
const ProgressWindowModule* Module() {
    static const ProgressWindowModule* module = [] {
        std::string error;
        const ProgressWindowModule* loaded = LoadProgressModule(SOMNICUE_PROGRAM_DIR, error);
        if (loaded == nullptr) {
            std::fprintf(stderr, "%s\n", error.c_str());
            std::exit(2);
        }
        return loaded;
    }();
    return module;
}

// The window reads the journal on a thread of its own: runs the events until it has shown the
// nights, and answers how long the window's thread was held at most by one event meanwhile.
double WaitForTheRead(QWidget* window) {
    const auto* reading = window->findChild<QLabel*>("ReadingText");
    double held = 0;
    while (reading != nullptr && !reading->isHidden()) {
        const auto start = BenchClock::now();
        QCoreApplication::processEvents();
        held = std::max(held, Milliseconds(start));
        QThread::usleep(200);
    }
    return held;
}

double mostHeld = 0;  // the longest the window's thread was held in one go, over the openings

// One opening of the window: the journal file opened (when there is one), the window made,
// filled from the journal and painted whole; answers the time.
double OpenAndPaint(FakeJournalStore& memory, const JournalFile* file, const Clock& clock,
                    Settings& settings) {
    const auto start = BenchClock::now();
    const ProgressWindowModule* module = Module();
    std::unique_ptr<SqliteJournalStore> store;
    JournalStore* journal = &memory;
    if (file != nullptr) {
        store = std::make_unique<SqliteJournalStore>();
        store->Open(file->Path());
        journal = store.get();
    }
    const std::unique_ptr<QWidget> window(module->create({*journal, clock, settings, [] {}}));
    window->resize(800, 640);
    module->reload(window.get());
    mostHeld = std::max(mostHeld, Milliseconds(start));
    mostHeld = std::max(mostHeld, WaitForTheRead(window.get()));
    const QPixmap painted = window->grab();
    const double elapsed = Milliseconds(start);
    if (painted.isNull()) {
        std::fprintf(stderr, "nothing was painted\n");
        std::exit(1);
    }
    return elapsed;
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;
    const bool sqlite = argc > 2 && std::strcmp(argv[2], "--sqlite") == 0;
    QApplication app(argc, argv);
    FakeJournalStore journal;
    journal.nights = TenYears();
    std::unique_ptr<JournalFile> file;
    if (sqlite) {
        file = std::make_unique<JournalFile>(journal.nights);
    }
    const FakeClock clock(kFirstNight + int64_t{kNights} * 86400);
    Settings settings;

    // In the program the main window has been painted before the menu opens this one: fonts and
    // the style are loaded already. A painted window of plain widgets stands in for it.
    double plainPaint = 0;
    {
        QWidget main;
        auto* layout = new QVBoxLayout(&main);
        layout->addWidget(new QLabel("Event history log:"));
        layout->addWidget(new QPushButton("Engage"));
        main.show();
        const auto start = BenchClock::now();
        const QPixmap painted = main.grab();
        plainPaint = Milliseconds(start);
    }

    const double first = OpenAndPaint(journal, file.get(), clock, settings);

    // Drawing alone, from the in-memory journal, on a window already made.
    const std::unique_ptr<QWidget> reused(Module()->create({journal, clock, settings, [] {}}));
    reused->resize(800, 640);
    reused->show();
    std::vector<double> opens;
    std::vector<double> draws;
    for (int round = 0; round < rounds; ++round) {
        opens.push_back(OpenAndPaint(journal, file.get(), clock, settings));
        const auto start = BenchClock::now();
        Module()->reload(reused.get());
        WaitForTheRead(reused.get());
        const QPixmap painted = reused->grab();
        draws.push_back(Milliseconds(start));
    }
    std::sort(opens.begin(), opens.end());
    std::sort(draws.begin(), draws.end());
    std::printf("progress window, %d nights, %d episodes (%d rounds), journal %s\n", kNights,
                kEpisodes, rounds, sqlite ? "file opened each time" : "in memory");
    std::printf("  first painting of plain widgets   %7.1f ms (not counted)\n", plainPaint);
    std::printf("  first opening (loads the module)  %7.1f ms\n", first);
    std::printf("  opening: %s, read, draw, paint  %7.1f ms median, %7.1f ms worst\n",
                sqlite ? "file, make" : "make", opens[opens.size() / 2], opens.back());
    std::printf("  reload of an open window          %7.1f ms median\n", draws[draws.size() / 2]);
    std::printf("  window's thread held at most      %7.1f ms (opening to the read shown)\n",
                mostHeld);
    return 0;
}
