/*
 * These tests check the run log against a fake clock: LogFile writes stamped lines, section
 * banners and start and end banners with CRLF endings, and ViewedLogFile also passes each line to
 * an attached view, replaying the lines already in the file when it is opened for appending. The
 * other tests cover failures: an open that fails or finds no regular file leaves the log closed
 * and silent with a reason kept, Finish runs once, Clear empties the file and views but not the
 * ".old" archive, and a write refused by a file-size limit is reported.
 */
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>

#include "core/log/viewed_log_file.h"
#include "support/fake_clock.h"
#include "support/recording_log_view.h"
#include "support/temp_dir.h"

namespace {

// Saturday December 12, 2026 at 04:01:36 AM (UTC).
constexpr int64_t kNight = 1797048096;
// The text form of kNight as FakeClock supplies it, which appears in every stamp and banner.
const std::string kStamp = "Saturday December 12, 2026 at 04:01:36 AM";

class LogFileTest : public testing::Test {
protected:
    TempDir dir;
    FakeClock clock{kNight};
    std::string name = dir.file("OperationsLog.txt");
};

}  // namespace

TEST_F(LogFileTest, OneRunWritesBannersAndStampedLines) {
    RecordingLogView view;
    {
        // The log lives only inside this block: leaving it ends the run, which writes the closing
        // banner and an empty line.
        ViewedLogFile log(clock);
        log.AttachRichEdit(&view);
        ASSERT_TRUE(log.Open(name, true));
        log.LogStart("Somnicue v.1.00.00");
        log.WriteLine("Engaging timer", true, true);
        log.LogSection("");
        log.LogSection("night");
    }
    const std::string expected = "::: [ Starting Somnicue v.1.00.00 on " + kStamp + " ] :::\r\n" +
                                 "[" + kStamp + "] Engaging timer\r\n" + "*** [ " + kStamp +
                                 " ] ***\r\n" + "*** [ " + kStamp + " : night ] ***\r\n" +
                                 "::: [ Program ends on " + kStamp + " ] :::\r\n\r\n";
    EXPECT_EQ(ReadFile(name), expected);
    // The end banner reaches the file only.
    ASSERT_EQ(view.lines.size(), 4u);
    EXPECT_EQ(view.lines[1], "[" + kStamp + "] Engaging timer");
}

TEST_F(LogFileTest, AppendModeShowsOldLinesThenTheNewBanner) {
    WriteFile(name, "old one\r\nold two\r\n");
    RecordingLogView view;
    ViewedLogFile log(clock);
    log.AttachView(&view);
    ASSERT_TRUE(log.Open(name, true));
    log.LogStart("X");
    ASSERT_EQ(view.lines.size(), 3u);
    EXPECT_EQ(view.lines[0], "old one");
    EXPECT_EQ(view.lines[1], "old two");
    EXPECT_EQ(view.lines[2].rfind("::: [ Starting X on ", 0), 0u);
    EXPECT_EQ(view.updates, 0);
    // LatestStart is the byte offset of the new banner: "old one\r\n" and "old two\r\n" are 9
    // bytes each, giving 18.
    EXPECT_EQ(log.LatestStart(), 18);
    EXPECT_EQ(log.Size(), static_cast<int64_t>(ReadFile(name).size()));
}

TEST_F(LogFileTest, LongLinesReadBackInPiecesAndBinaryIsHarmless) {
    const std::string binary("bin\0ary\x01\xff", 9);
    WriteFile(name, std::string(5000, 'x') + "\r\n" + binary + "\r\n" + std::string(100000, 'y'));
    RecordingLogView view;
    ViewedLogFile log(clock);
    log.AttachView(&view);
    // The limit is set far above the file so that opening it does not trim anything.
    log.SetMaxSize(1 << 30);
    ASSERT_TRUE(log.Open(name, true));
    ASSERT_GE(view.lines.size(), 4u);
    // The 5000-character line is replayed in pieces: 2022 + 2022 + 956 = 5000.
    EXPECT_EQ(view.lines[0].size(), 2022u);
    EXPECT_EQ(view.lines[1].size(), 2022u);
    EXPECT_EQ(view.lines[2].size(), 956u);
    EXPECT_EQ(view.lines[3], std::string("bin\0ary\x01\xff", 9));
    // Size counts raw bytes: 5000 plus CRLF, 9 binary bytes plus CRLF, and 100000 y's with no line
    // ending.
    EXPECT_EQ(log.Size(), 5002 + 11 + 100000);
}

TEST_F(LogFileTest, ClearEmptiesFileAndViewsButNotTheArchive) {
    WriteFile(name + ".old", "archived\r\n");
    RecordingLogView view;
    ViewedLogFile log(clock);
    log.AttachRichEdit(&view);
    ASSERT_TRUE(log.Open(name, true));
    log.LogStart("X");
    log.WriteLine("before", true, false);
    log.Clear();
    EXPECT_TRUE(view.lines.empty());
    EXPECT_EQ(ReadFile(name), "");
    // After Clear, writing starts again at byte 0 with no new banner.
    log.WriteLine("after", true, false);
    EXPECT_EQ(ReadFile(name), "after\r\n");
    EXPECT_EQ(ReadFile(name + ".old"), "archived\r\n");
}

TEST_F(LogFileTest, FinishRunsOnceAndLaterWritesDoNothing) {
    LogFile log(clock);
    ASSERT_TRUE(log.Open(name, false));
    log.Finish();
    const std::string once = ReadFile(name);
    log.Finish();
    // Once Finish has run, both of these are silently ignored.
    log.WriteLine("too late", true, true);
    log.LogStart("again");
    EXPECT_EQ(ReadFile(name), once);
    EXPECT_TRUE(log.IsFinished());
    EXPECT_FALSE(log.IsOpen());
}

TEST_F(LogFileTest, UnwritableLocationFailsOpenAndWritesNothing) {
    WriteFile(dir.file("not-a-folder"), "x");
    for (const std::string& bad : {dir.file("missing/OperationsLog.txt"),
                                   dir.file("not-a-folder/OperationsLog.txt"), std::string()}) {
        LogFile log(clock);
        EXPECT_FALSE(log.Open(bad, true)) << bad;
        log.LogStart("X");
        log.WriteLine("lost", true, true);
        EXPECT_FALSE(log.IsOpen());
        EXPECT_EQ(log.Size(), 0);
    }
}

// A pipe would block the open (or every read), /dev/zero never ends and /dev/full never takes a
// byte: none of them may hang the start, and the reason is kept for the user.
TEST_F(LogFileTest, ALogThatIsNoRegularFileFailsOpenWithAReason) {
    struct Case {
        const char* kind;
        const char* reason;
    };
    for (const Case& c :
         {Case{"fifo", "not a regular file"}, Case{"/dev/zero", "not a regular file"},
          Case{"/dev/full", "not a regular file"}, Case{"folder", "Is a directory"}}) {
        TempDir here;
        const std::string log = here.file("OperationsLog.txt");
        const std::string kind = c.kind;
        if (kind == "fifo") {
            ASSERT_EQ(mkfifo(log.c_str(), 0600), 0);
        } else if (kind == "folder") {
            std::filesystem::create_directory(log);
        } else {
            // /dev/zero and /dev/full are reached through a link named as the log, so the check
            // must look at what the link points to.
            ASSERT_EQ(symlink(c.kind, log.c_str()), 0);
        }
        LogFile writer(clock);
        EXPECT_FALSE(writer.Open(log, true)) << kind;
        EXPECT_FALSE(writer.IsOpen()) << kind;
        // A folder gives the system's own error text, while the other kinds give the writer's "not
        // a regular file".
        EXPECT_EQ(writer.LastError(), c.reason) << kind;
    }
}

TEST_F(LogFileTest, TheStartBannerNeverJoinsAnUnfinishedLastLine) {
    WriteFile(name, "cut off mid-li");
    {
        LogFile log(clock);
        ASSERT_TRUE(log.Open(name, true));
        log.LogStart("X");
        // "cut off mid-li" is 14 bytes; the writer adds CRLF first, so the banner starts at 16.
        EXPECT_EQ(log.LatestStart(), 16);
        EXPECT_EQ(log.Size(), static_cast<int64_t>(ReadFile(name).size()));
    }
    const std::string banner = "::: [ Starting X on " + kStamp + " ] :::\r\n";
    EXPECT_EQ(ReadFile(name).substr(0, 16 + banner.size()), "cut off mid-li\r\n" + banner);
}

// A file size limit makes the write fail (EFBIG) in a child process; the writer must say so.
TEST_F(LogFileTest, AFailedWriteIsReported) {
    // The size limit is set in a child process so the test runner itself is not bound by it; the
    // exit code reports the outcome to the parent.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // When the size limit is exceeded, SIGXFSZ would kill the process; ignored, the write
        // fails with EFBIG instead.
        std::signal(SIGXFSZ, SIG_IGN);
        LogFile log(clock);
        if (!log.Open(name, false)) {
            _exit(10);
        }
        // The limit is set only after the open, so the open itself is not affected.
        const rlimit limit{4, 4};
        setrlimit(RLIMIT_FSIZE, &limit);
        const bool written = log.WriteLine("longer than four bytes", true, false);
        // _exit ends the child without running the log's destructor or the test framework's exit
        // handlers.
        _exit(written ? 11 : (log.LastError().empty() ? 12 : 0));
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "10: no open, 11: write answered true, 12: no reason";
}
