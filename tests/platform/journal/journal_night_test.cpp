// A night over the real SQLite journal when the file cannot be used: corrupt, read-only, locked,
// or on a full disk. The cues play all the same, the failure is told once, and the file is never
// damaged.
#include <sched.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <limits>
#include <memory>

#include "core/training/engine_training_night.h"
#include "core/training/training_session.h"
#include "platform/journal/sqlite_journal_store.h"
#include "raw_db.h"
#include "support/journal_night_fixture.h"
#include "support/qt_wait.h"
#include "support/stall_detector.h"

namespace {

constexpr int64_t kAll = std::numeric_limits<int64_t>::max();

// Runs `body` in a child process and answers what it found wrong (empty when nothing), or how
// the child died. For tests that change what the process may do (file size limits, privileges).
std::string InChild(const std::function<std::string()>& body) {
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) {
        return "no pipe";
    }
    if (std::fflush(nullptr) != 0) {
        return "output not flushed before the fork";
    }
    const pid_t child = fork();
    if (child == 0) {
        close(pipeEnds[0]);
        const std::string found = body();
        const ssize_t written = write(pipeEnds[1], found.data(), found.size());
        _exit(written == static_cast<ssize_t>(found.size()) ? 0 : 1);
    }
    close(pipeEnds[1]);
    std::string found;
    char buffer[512];
    ssize_t got = 0;
    while ((got = read(pipeEnds[0], buffer, sizeof buffer)) > 0) {
        found.append(buffer, static_cast<size_t>(got));
    }
    close(pipeEnds[0]);
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child) {
        return "no child";
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        return found + " (the child ended with status " + std::to_string(status) + ")";
    }
    return found;
}

// Root writes files whatever their mode. In a user namespace of its own a process keeps its
// user id but loses that override on the files outside, so the mode holds as for anyone else.
bool ModesHoldHere() {
    if (geteuid() != 0) {
        return true;
    }
    return unshare(CLONE_NEWUSER) == 0;
}

class JournalFileNightTest : public JournalNightTest {
protected:
    ~JournalFileNightTest() override { engine.reset(); }  // before the store it writes to

    // Notes `what` unless `ok`; the text InChild answers.
    void Check(bool ok, const std::string& what) {
        if (!ok) {
            found += what + "\n";
        }
    }

    // Two episodes of the engaged night play, each its chime and message, whatever the journal
    // does.
    void PlayTwoEpisodes() {
        for (int i = 0; i < 2; ++i) {
            clock.Advance(60);
            engine->CheckTriggerEvent();
            Check(!audio.Lines("play").empty() && audio.Lines("play").back() == chime &&
                      engine->Queue().PendingSounds().size() == 1,
                  "the chime does not play with the message waiting");
            Check(audio.EndPlaying() && audio.EndPlaying(), "the episode did not play out");
        }
    }

    // A journal with one finished night, written before the test spoils it.
    void MakeJournalWithANight() {
        SqliteJournalStore setUp;
        setUp.Open(journalPath);
        setUp.EndNight(setUp.AddNight(NightRecord{}), 60);
    }

    // After another program let go of the journal: the next trigger check writes what the lock
    // kept out. Answers whether `query` then counts `rows` in the file (read unwatched).
    bool WrittenAtTheNextCheck(StallDetector& stalls, const std::string& query, int64_t rows) {
        stalls.Run([&] { engine->CheckTriggerEvent(); });
        return WaitUntil([&] {
            return stalls.Unwatched([&] { return RawDb(journalPath).Int(query) == rows; });
        });
    }

    SqliteJournalStore store{std::chrono::milliseconds(50)};
    std::string found;
};

}  // namespace

TEST_F(JournalFileNightTest, ANightIsKeptInTheJournalFile) {
    Start(&store);
    engine->Engage(true);
    PlayTwoEpisodes();  // the second is the last: the night ends
    EXPECT_EQ(found, "");
    EXPECT_EQ(view.Count("journal"), 0);
    engine.reset();

    SqliteJournalStore reader;
    reader.Open(journalPath);
    const std::vector<JournalNight> nights = reader.Nights(0, kAll);
    ASSERT_EQ(nights.size(), 1u);
    EXPECT_EQ(nights[0].night.disengagedAt, kSaturdayNight + 120);
    ASSERT_EQ(nights[0].episodes.size(), 2u);
    EXPECT_EQ(nights[0].episodes[1].message, message);
}

TEST_F(JournalFileNightTest, ACorruptFileIsToldOnceAndLeftAsItWas) {
    const std::string garbage(8192, '\x17');
    WriteFile(journalPath, garbage);
    Start(&store);
    engine->Engage(true);
    PlayTwoEpisodes();
    EXPECT_EQ(found, "");
    EXPECT_EQ(view.Count("The journal cannot"), 1);
    const std::string told =
        "The journal cannot be opened (file is not a database): tonight's cues play all the same.";
    EXPECT_EQ(view.Count(told), 1);
    EXPECT_THROW(engine->Journal().Nights(0, kAll), JournalError);
    EXPECT_NE(LogText().find("] " + told), std::string::npos);
    EXPECT_EQ(ReadFile(journalPath), garbage);
}

// Another program holds the journal locked through two episodes of a night of three, and lets
// go before the last (the night is written at the next trigger check) or only before the program
// ends (it is written at the end). The stores are the program's own: the windows' connection,
// and the night's, written on its own thread. The window's thread never waits on the lock, the
// failure is told once, and the whole night is in the file.
class LockedJournalNightTest : public JournalFileNightTest,
                               public testing::WithParamInterface<bool> {};

TEST_P(LockedJournalNightTest, ALockedJournalNeitherStallsTheNightNorLosesIt) {
    const bool letGoOnlyAtTheEnd = GetParam();
    SqliteJournalStore windowsStore;
    SqliteJournalStore nightStore{std::chrono::milliseconds(250)};
    Start(&windowsStore, 2, &nightStore, [](std::function<void()> task) {
        QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(task),
                                  Qt::QueuedConnection);
    });
    StallDetector stalls;
    auto other = std::make_unique<RawDb>(journalPath);
    other->Exec("PRAGMA busy_timeout = 10000");  // the night's connection may be opening it
    other->Exec("BEGIN EXCLUSIVE");
    stalls.Run([&] { engine->Engage(true); });
    for (int i = 0; i < 2; ++i) {
        clock.Advance(60);
        stalls.Run([&] { engine->CheckTriggerEvent(); });
        stalls.Run([&] { ASSERT_TRUE(audio.EndPlaying()); });
        stalls.Run([&] { ASSERT_TRUE(audio.EndPlaying()); });
    }
    EXPECT_TRUE(WaitUntil([&] { return view.Count("The journal cannot") > 0; }));
    if (!letGoOnlyAtTheEnd) {
        other.reset();  // rolled back and closed
        EXPECT_TRUE(WrittenAtTheNextCheck(stalls, "SELECT COUNT(*) FROM episodes", 2));
    }
    clock.Advance(60);
    stalls.Run([&] { engine->CheckTriggerEvent(); });  // the last episode ends the night
    EXPECT_LT(stalls.Longest(), kNeverWaitsBound);
    other.reset();
    engine.reset();  // waits for the night's writer
    QCoreApplication::processEvents();
    // Opened or read first, as the writer thread met the lock: told once either way.
    EXPECT_EQ(view.Count("The journal cannot"), 1);
    EXPECT_EQ(view.Count(" (database is locked): tonight's cues play all the same."), 1);

    SqliteJournalStore reader;
    reader.Open(journalPath);
    const std::vector<JournalNight> nights = reader.Nights(0, kAll);
    ASSERT_EQ(nights.size(), 1u);
    EXPECT_EQ(nights[0].night.engagedAt, kSaturdayNight);
    EXPECT_EQ(nights[0].night.disengagedAt, kSaturdayNight + 180);
    ASSERT_EQ(nights[0].episodes.size(), 3u);
    EXPECT_EQ(nights[0].episodes[0].label, "primary episode");
    EXPECT_EQ(nights[0].episodes[2].label, "subsequent episode (2 of 2)");
}

INSTANTIATE_TEST_SUITE_P(LetGo, LockedJournalNightTest, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& info) {
                             return info.param ? "OnlyAtTheEnd" : "DuringTheNight";
                         });

// A pre-sleep training ends while another program holds the journal locked. The window's thread
// does not wait for the lock, and the training is kept: it is written once the lock goes, before
// the night engaged after it, which counts as trained.
TEST_F(JournalFileNightTest, ATrainingThatEndsWhileTheJournalIsLockedIsKeptForTheNight) {
    SqliteJournalStore windowsStore;
    SqliteJournalStore nightStore{std::chrono::milliseconds(250)};
    Start(&windowsStore, 1, &nightStore, [](std::function<void()> task) {
        QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(task),
                                  Qt::QueuedConnection);
    });
    EngineTrainingNight night(*engine);
    TrainingSession training(clock, engine->CurrentSettings(), night);
    StallDetector stalls;
    auto other = std::make_unique<RawDb>(journalPath);
    other->Exec("BEGIN EXCLUSIVE");
    stalls.Run([&] { ASSERT_TRUE(training.Start(15)); });
    // Through the first round, each sound played out, to its confirmation; then cancelled.
    for (int step = 0; step < 20; ++step) {
        if (training.CurrentStep() == TrainingSession::Step::AwaitingConfirmation) {
            break;
        }
        audio.EndPlaying();
        stalls.Run([&] { training.Tick(); });
    }
    stalls.Run([&] {
        ASSERT_TRUE(training.Confirm());
        training.Cancel();
    });
    EXPECT_TRUE(WaitUntil([&] { return view.Count("The journal cannot") > 0; }));

    other.reset();  // rolled back and closed
    EXPECT_TRUE(WrittenAtTheNextCheck(stalls, "SELECT COUNT(*) FROM trainings", 1));
    clock.Advance(60);
    stalls.Run([&] { engine->Engage(true); });
    EXPECT_LT(stalls.Longest(), kNeverWaitsBound);
    engine.reset();  // waits for the night's writer
    QCoreApplication::processEvents();
    EXPECT_EQ(view.Count("The journal cannot"), 1);

    SqliteJournalStore reader;
    reader.Open(journalPath);
    const std::vector<TrainingRecord> trainings = reader.Trainings(0, kAll);
    ASSERT_EQ(trainings.size(), 1u);
    EXPECT_EQ(trainings[0].roundsConfirmed, 1);
    const std::vector<JournalNight> nights = reader.Nights(0, kAll);
    ASSERT_EQ(nights.size(), 1u);
    EXPECT_TRUE(nights[0].night.trained);
}

TEST_F(JournalFileNightTest, AReadOnlyFileIsToldOnceAndLeftAsItWas) {
    MakeJournalWithANight();
    ASSERT_EQ(chmod(journalPath.c_str(), 0444), 0);
    const std::string before = ReadFile(journalPath);
    if (InChild([] { return ModesHoldHere() ? "" : "no"; }) != "") {
        GTEST_SKIP() << "running as root where no user namespace can be made: root writes "
                        "read-only files, so there is no read-only file to meet";
    }
    EXPECT_EQ(InChild([&] {
                  Check(ModesHoldHere(), "file modes do not hold");
                  Start(&store);
                  engine->Engage(true);
                  PlayTwoEpisodes();
                  Check(view.Count("The journal cannot") == 1, "not told once");
                  Check(view.Count("The journal cannot be written (attempt to write a readonly "
                                   "database): tonight's cues play all the same.") == 1,
                        "not told why");
                  Check(engine->Journal().Nights(0, kAll).size() == 1, "the old night is unread");
                  return found;
              }),
              "");
    EXPECT_EQ(ReadFile(journalPath), before);
}

TEST_F(JournalFileNightTest, AFullDiskIsToldOnceLeavesTheFileWholeAndTheNightGoesOnAfter) {
    EXPECT_EQ(InChild([&] {
                  Start(&store, 2);
                  engine->Engage(true);  // the night is stored
                  const std::string before = ReadFile(journalPath);
                  // No file may grow past 4 KB from now on, as on a disk without room: a write
                  // fails with EFBIG (or is cut short) instead of raising SIGXFSZ.
                  signal(SIGXFSZ, SIG_IGN);
                  rlimit limit{};
                  getrlimit(RLIMIT_FSIZE, &limit);
                  const rlim_t unlimited = limit.rlim_cur;
                  limit.rlim_cur = 4096;
                  Check(setrlimit(RLIMIT_FSIZE, &limit) == 0, "no file size limit");
                  PlayTwoEpisodes();
                  Check(view.Count("The journal cannot") == 1, "not told once");
                  Check(view.Count("The journal cannot be written (") == 1, "not told");
                  Check(ReadFile(journalPath) == before, "the journal file changed");

                  limit.rlim_cur = unlimited;  // room again
                  Check(setrlimit(RLIMIT_FSIZE, &limit) == 0, "the limit stays");
                  clock.Advance(60);
                  engine->CheckTriggerEvent();  // the last episode
                  const std::vector<JournalNight> nights = engine->Journal().Nights(0, kAll);
                  // The episodes kept out while the disk was full are written with the last.
                  Check(nights.size() == 1 && nights[0].episodes.size() == 3 &&
                            nights[0].night.disengagedAt == kSaturdayNight + 180,
                        "the night after the disk had room is not complete");
                  return found;
              }),
              "");
}
