#include <gtest/gtest.h>

#include <filesystem>

#include "core/log/log_file.h"
#include "support/fake_clock.h"
#include "support/temp_dir.h"

namespace {

std::string Banner(const std::string& run) {
    return "::: [ Starting " + run + " ] :::\r\n";
}

std::string Lines(const std::string& run, int count) {
    std::string text;
    for (int i = 0; i < count; ++i) {
        text += "[stamp] " + run + " event " + std::to_string(i) + "\r\n";
    }
    return text;
}

// Run A is long; runs B and C both start after the middle of the file.
const std::string kTwoLateRuns =
    Banner("A") + Lines("A", 40) + Banner("B") + Lines("B", 5) + Banner("C") + Lines("C", 5);
// Run A is short; run B is longer than half the file.
const std::string kOneLongRun = Banner("A") + Lines("A", 3) + Banner("B") + Lines("B", 40);

std::string FromLine(const std::string& text, const std::string& line) {
    return text.substr(text.find(line));
}

// The first whole line after the middle.
std::string SecondHalf(const std::string& text) {
    return text.substr(text.find('\n', text.size() / 2) + 1);
}

}  // namespace

TEST(LogTrim, ModesKeepTheRightPartAndArchiveTheWholeFile) {
    struct Case {
        const char* name;
        int mode;
        std::string original;
        std::string kept;
    };
    const Case cases[] = {
        {"mode 0 keeps nothing", 0, kTwoLateRuns, ""},
        {"mode 3 keeps the runs after the middle", 3, kTwoLateRuns,
         FromLine(kTwoLateRuns, Banner("B"))},
        {"mode 3 keeps the second half of a long run", 3, kOneLongRun, SecondHalf(kOneLongRun)},
        {"mode 4 keeps the latest run", 4, kTwoLateRuns, FromLine(kTwoLateRuns, Banner("C"))},
        {"mode 4 falls back to the second half", 4, kOneLongRun, SecondHalf(kOneLongRun)},
        {"mode 5 keeps the run before the latest", 5, kTwoLateRuns,
         FromLine(kTwoLateRuns, Banner("B"))},
        {"mode 5 falls back to the second half", 5, kOneLongRun, SecondHalf(kOneLongRun)},
        {"mode 2 keeps the second half", 2, kTwoLateRuns, SecondHalf(kTwoLateRuns)},
        // Its "second run" lies at the file's start, which would keep everything and trim again
        // without end; it cuts as mode 3 does.
        {"mode 1 ends and keeps the runs after the middle", 1, kTwoLateRuns,
         FromLine(kTwoLateRuns, Banner("B"))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string name = dir.file("log.txt");
        WriteFile(name, c.original);
        WriteFile(name + ".old", "older\r\n");
        FakeClock clock;
        LogFile log(clock);
        log.SetMaxSize(static_cast<int64_t>(c.original.size()));
        log.SetTrimMode(c.mode);
        ASSERT_TRUE(log.Open(name, true));  // reaching the limit trims at once
        EXPECT_EQ(ReadFile(name), c.kept);
        EXPECT_EQ(log.Size(), static_cast<int64_t>(c.kept.size()));
        EXPECT_EQ(ReadFile(name + ".old"), "older\r\n" + c.original);
        EXPECT_FALSE(std::filesystem::exists(name + ".tmpbak"));
    }
}

TEST(LogTrim, BelowTheLimitNothingHappensAndAFlushedLineTriggersTheTrim) {
    TempDir dir;
    const std::string name = dir.file("log.txt");
    WriteFile(name, kOneLongRun);
    FakeClock clock;
    LogFile log(clock);
    log.SetMaxSize(static_cast<int64_t>(kOneLongRun.size()) + 10);
    ASSERT_TRUE(log.Open(name, true));
    EXPECT_EQ(ReadFile(name), kOneLongRun);
    log.WriteLine("unflushed", false, false);  // 11 bytes: at the limit, but not flushed
    EXPECT_FALSE(std::filesystem::exists(name + ".old"));
    log.WriteLine("flushed", true, false);
    EXPECT_TRUE(std::filesystem::exists(name + ".old"));
    EXPECT_LT(log.Size(), static_cast<int64_t>(kOneLongRun.size()) / 2 + 40);
    EXPECT_EQ(log.Size(), static_cast<int64_t>(ReadFile(name).size()));
}

TEST(LogTrim, ArchiveAndEmptyMovesEverythingToTheArchive) {
    TempDir dir;
    const std::string name = dir.file("log.txt");
    FakeClock clock;
    LogFile log(clock);
    ASSERT_TRUE(log.Open(name, true));
    log.WriteLine("one", true, false);
    EXPECT_TRUE(log.ArchiveAndEmpty());
    EXPECT_EQ(ReadFile(name), "");
    EXPECT_EQ(ReadFile(name + ".old"), "one\r\n");
    log.WriteLine("two", true, false);
    EXPECT_EQ(ReadFile(name), "two\r\n");
}

TEST(LogTrim, AFailedTrimKeepsTheLogOpenForAppending) {
    TempDir dir;
    const std::string name = dir.file("log.txt");
    WriteFile(name, kOneLongRun);
    // A folder where the backup copy should go makes the copy, and so the trim, fail.
    std::filesystem::create_directory(name + ".tmpbak");
    FakeClock clock;
    LogFile log(clock);
    log.SetMaxSize(100);
    ASSERT_TRUE(log.Open(name, true));
    EXPECT_TRUE(log.IsOpen());
    log.WriteLine("still logging", true, false);
    EXPECT_EQ(ReadFile(name), kOneLongRun + "still logging\r\n");
    EXPECT_FALSE(std::filesystem::exists(name + ".old"));
}

// Until the archive holds the old file, the backup is its only whole copy: a failed append must
// leave the log whole and lose nothing.
TEST(LogTrim, AFailedArchiveAppendKeepsTheWholeLog) {
    TempDir dir;
    const std::string name = dir.file("log.txt");
    WriteFile(name, kTwoLateRuns);
    std::filesystem::create_directory(name + ".old");  // the append cannot open it
    FakeClock clock;
    LogFile log(clock);
    log.SetMaxSize(static_cast<int64_t>(kTwoLateRuns.size()));
    ASSERT_TRUE(log.Open(name, true));
    EXPECT_EQ(ReadFile(name), kTwoLateRuns);
    EXPECT_FALSE(std::filesystem::exists(name + ".tmpbak"));
    EXPECT_FALSE(log.LastError().empty());
    EXPECT_TRUE(log.WriteLine("still logging", true, false));
    EXPECT_EQ(ReadFile(name), kTwoLateRuns + "still logging\r\n");
}

// Every mode ends, also when the part it keeps is still above the limit, and archives the file
// once.
TEST(LogTrim, EveryModeEndsWithATinyLimit) {
    for (int mode = 0; mode <= 5; ++mode) {
        TempDir dir;
        const std::string name = dir.file("log.txt");
        WriteFile(name, kTwoLateRuns);
        FakeClock clock;
        LogFile log(clock);
        log.SetMaxSize(10);
        log.SetTrimMode(mode);
        ASSERT_TRUE(log.Open(name, true)) << mode;
        EXPECT_LT(log.Size(), 10) << mode;
        EXPECT_EQ(log.Size(), static_cast<int64_t>(ReadFile(name).size())) << mode;
        // However many passes it took, the archive holds the whole file once.
        EXPECT_EQ(ReadFile(name + ".old"), kTwoLateRuns) << mode;
    }
}
