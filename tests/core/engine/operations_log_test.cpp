/*
 * Checks that the operations log writes a start banner, a stamped line per logged event and an end
 * banner for each run, with CRLF line endings, and that a second log object on the same folder
 * appends rather than replaces. The fake clock is fixed, so every stamp and banner carries the
 * same text. If the file cannot be created, one message goes to the show callback and later calls
 * stay silent. Clear truncates the file and empties any attached view, and a view attached late
 * first receives the file's existing lines.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/engine/operations_log.h"
#include "support/fake_clock.h"
#include "support/recording_log_view.h"
#include "support/temp_dir.h"

namespace {

// The fake clock's fixed time as the log formats it, inside both banners and each bracketed stamp.
const std::string kStamp = "Saturday December 12, 2026 at 11:30:00 PM";

TEST(OperationsLog, EachRunAddsItsBannersAndStampedLines) {
    TempDir config;
    FakeClock clock(kSaturdayNight);
    std::vector<std::string> messages;
    auto show = [&](const std::string& text) { messages.push_back(text); };

    for (const char* line : {"first run", "second run"}) {
        OperationsLog log(clock);
        ASSERT_TRUE(log.Create(config.path(), nullptr, show));
        log.LogOperation(line);
        // A message of several lines is one event: one stamped line.
        log.LogOperation("ERROR: it failed.\nThe file is kept:\r\n\r\nsee it\n");
    }  // leaving the scope writes the end banner

    const std::string start =
        "::: [ Starting " + ProgramVersionText() + " on " + kStamp + " ] :::\r\n";
    const std::string end = "::: [ Program ends on " + kStamp + " ] :::\r\n\r\n";
    // The event's line breaks, the blank CRLF pair and the trailing newline included, fold into
    // single spaces or vanish, so "ERROR: it failed.\nThe file is kept:\r\n\r\nsee it\n" becomes
    // "ERROR: it failed. The file is kept: see it".
    const std::string message = "[" + kStamp + "] ERROR: it failed. The file is kept: see it\r\n";
    EXPECT_EQ(ReadFile(config.file("OperationsLog.txt")), start + "[" + kStamp + "] first run\r\n" +
                                                              message + end + start + "[" + kStamp +
                                                              "] second run\r\n" + message + end);
    // A successful Create shows no message.
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(ProgramVersionText().rfind("Somnicue v.", 0), 0u);
}

TEST(OperationsLog, AFileThatCannotBeCreatedIsToldOnceAndLoggingGoesQuiet) {
    TempDir config;
    FakeClock clock(kSaturdayNight);
    std::vector<std::string> messages;
    const std::string missingFolder = config.file("no/such/folder/");
    {
        OperationsLog log(clock);
        EXPECT_FALSE(log.Create(missingFolder, nullptr,
                                [&](const std::string& text) { messages.push_back(text); }));
        // Logging and finishing after a failed Create must add no second message.
        log.LogOperation("lost");
        log.Finish();
    }
    // The box names the file and says why it cannot be opened.
    ASSERT_EQ(messages.size(), 1u);
    const std::string told =
        "ATTN: ERROR CREATING LOG FILE " + missingFolder + "OperationsLog.txt (";
    EXPECT_EQ(messages[0].rfind(told, 0), 0u) << messages[0];
    EXPECT_EQ(messages[0].back(), ')') << messages[0];
    // Create leaves the missing folder uncreated.
    EXPECT_FALSE(std::filesystem::exists(missingFolder));
}

TEST(OperationsLog, ClearEmptiesTheFileWithoutANewBanner) {
    TempDir config;
    FakeClock clock(kSaturdayNight);
    OperationsLog log(clock);
    // An empty callback is passed since creation is expected to succeed.
    ASSERT_TRUE(log.Create(config.path(), nullptr, {}));
    log.LogOperation("before");
    log.Clear();
    log.LogOperation("after");
    EXPECT_EQ(ReadFile(config.file("OperationsLog.txt")), "[" + kStamp + "] after\r\n");
    // Clear leaves no rotated copy behind.
    EXPECT_FALSE(std::filesystem::exists(config.file("OperationsLog.txt.old")));
}

TEST(OperationsLog, AViewAttachedLaterShowsTheWholeFileAndWhatFollows) {
    TempDir config;
    FakeClock clock(kSaturdayNight);
    OperationsLog log(clock);
    ASSERT_TRUE(log.Create(config.path(), nullptr, {}));
    log.LogOperation("before the view");

    RecordingLogView view;
    log.AttachView(&view);
    log.LogOperation("after the view");
    // The view gets lines without their CRLF, starting with the banner written before it was
    // attached.
    EXPECT_EQ(view.lines,
              (std::vector<std::string>{
                  "::: [ Starting " + ProgramVersionText() + " on " + kStamp + " ] :::",
                  "[" + kStamp + "] before the view", "[" + kStamp + "] after the view"}));
    EXPECT_EQ(view.updates, 0);

    // Clearing the log also empties the attached view.
    log.Clear();
    EXPECT_TRUE(view.lines.empty());
}

}  // namespace
