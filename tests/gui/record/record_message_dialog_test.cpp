// "Record my own message" with the real recorder on a GStreamer test source: record, refuse names
// that escape the folder or replace a message, keep, and drop a take when the dialog closes.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <thread>

#include "gui/record/record_message_dialog.h"
#include "platform/gst/gst_voice_recorder.h"
#include "support/temp_dir.h"

namespace {

class RecordMessageDialogTest : public testing::Test {
protected:
    // 1.2 s of a tone, delivered as fast as it is read.
    void UseSource(const char* description) { setenv("SOMNICUE_AUDIO_SOURCE", description, 1); }
    void TearDown() override { unsetenv("SOMNICUE_AUDIO_SOURCE"); }

    RecordMessageDialog::Hooks Hooks() {
        return {messages, [this](const std::string& path) { played.push_back(path); },
                [this] { ++stops; }, [this](const std::string& path) { kept.push_back(path); }};
    }

    // Polls the dialog until the condition holds (generous bound: the machine may be busy).
    static bool PollUntil(RecordMessageDialog& dialog, const std::function<bool()>& condition) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!condition() && std::chrono::steady_clock::now() < deadline) {
            QCoreApplication::processEvents();
            dialog.Poll();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return condition();
    }

    static QPushButton* Button(RecordMessageDialog& dialog, const char* name) {
        return dialog.findChild<QPushButton*>(name);
    }

    TempDir dir;
    std::string messages = dir.file("Sounds/Messages/");
    std::vector<std::string> played;
    std::vector<std::string> kept;
    int stops = 0;
};

TEST_F(RecordMessageDialogTest, ARecordingIsKeptUnderANameThatStaysInTheFolder) {
    UseSource("audiotestsrc num-buffers=50 volume=0.3");
    GstVoiceRecorder recorder;
    RecordMessageDialog dialog(recorder, Hooks());
    auto* input = dialog.findChild<QComboBox*>("ComboBoxInput");
    ASSERT_TRUE(PollUntil(dialog, [&] { return Button(dialog, "ButtonRecord")->isEnabled(); }));
    EXPECT_EQ(input->currentText(), "Test input");
    EXPECT_FALSE(Button(dialog, "ButtonKeep")->isEnabled());

    Button(dialog, "ButtonRecord")->click();
    ASSERT_TRUE(PollUntil(dialog, [&] { return Button(dialog, "ButtonKeep")->isEnabled(); }))
        << dialog.findChild<QLabel*>("LabelRecordState")->text().toStdString();
    EXPECT_TRUE(std::filesystem::exists(dialog.TakePath()));
    Button(dialog, "ButtonPlay")->click();
    ASSERT_EQ(played, std::vector<std::string>{dialog.TakePath()});

    // A message of the name is there already; the others would leave the folder or hide.
    WriteFile(messages + "Mine.mp3", "shipped");
    auto* name = dialog.findChild<QLineEdit*>("EditMessageName");
    auto* problem = dialog.findChild<QLabel*>("LabelNameProblem");
    for (const char* refused : {"", "../Mine", "sub/dir", ".hidden", "mine"}) {
        SCOPED_TRACE(refused);
        name->setText(refused);
        problem->clear();
        Button(dialog, "ButtonKeep")->click();
        EXPECT_FALSE(problem->text().isEmpty());
        EXPECT_TRUE(std::filesystem::exists(dialog.TakePath()));
    }
    EXPECT_EQ(ReadFile(messages + "Mine.mp3"), "shipped");
    EXPECT_TRUE(kept.empty());

    name->setText("My own cue");
    Button(dialog, "ButtonKeep")->click();
    EXPECT_EQ(kept, std::vector<std::string>{messages + "My own cue.mp3"});
    EXPECT_GT(std::filesystem::file_size(messages + "My own cue.mp3"), 1000U);
    EXPECT_FALSE(std::filesystem::exists(dialog.TakePath()));
    EXPECT_TRUE(PollUntil(dialog, [&] { return !Button(dialog, "ButtonKeep")->isEnabled(); }));
}

TEST_F(RecordMessageDialogTest, ClosingDropsTheRecordingAndItsTake) {
    UseSource("audiotestsrc is-live=true volume=0.3");  // never ends by itself
    GstVoiceRecorder recorder;
    {
        RecordMessageDialog dialog(recorder, Hooks());
        ASSERT_TRUE(PollUntil(dialog, [&] { return Button(dialog, "ButtonRecord")->isEnabled(); }));
        Button(dialog, "ButtonRecord")->click();
        ASSERT_TRUE(PollUntil(dialog, [&] {
            return recorder.Status().phase == RecorderStatus::Phase::Recording &&
                   recorder.Status().seconds > 0.5;
        }));
        EXPECT_TRUE(Button(dialog, "ButtonStop")->isEnabled());
        dialog.reject();
    }
    EXPECT_EQ(recorder.Status().phase, RecorderStatus::Phase::Idle);
    EXPECT_GE(stops, 1);
    // The recorder is free for the next dialog, and no take was written.
    RecordMessageDialog again(recorder, Hooks());
    ASSERT_TRUE(PollUntil(again, [&] { return Button(again, "ButtonRecord")->isEnabled(); }));
    EXPECT_FALSE(std::filesystem::exists(again.TakePath()));
}

}  // namespace
