// "Record my own message" with the real recorder on a GStreamer test source: record, refuse names
// that escape the folder or replace a message, keep, and drop a take when the dialog closes.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QAccessible>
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
#include <utility>
#include <vector>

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

// A take that was clipped (an input too loud for the sound card) is said before it is kept; a
// clean one says nothing of it.
TEST_F(RecordMessageDialogTest, AClippedTakeIsSaidBeforeItIsKept) {
    const struct {
        const char* source;
        bool clipped;
    } cases[] = {
        {"audiotestsrc num-buffers=50 volume=0.3", false},
        // A tone driven 6 dB over full scale in 16-bit samples: every peak cut flat, as an
        // overdriven input records it.
        {"audiotestsrc num-buffers=50 volume=1.0 ! capsfilter caps=audio/x-raw,format=S16LE ! "
         "volume volume=2.0",
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source);
        UseSource(c.source);
        GstVoiceRecorder recorder;
        RecordMessageDialog dialog(recorder, Hooks());
        ASSERT_TRUE(PollUntil(dialog, [&] { return Button(dialog, "ButtonRecord")->isEnabled(); }));
        Button(dialog, "ButtonRecord")->click();
        auto* state = dialog.findChild<QLabel*>("LabelRecordState");
        ASSERT_TRUE(PollUntil(dialog, [&] { return Button(dialog, "ButtonKeep")->isEnabled(); }))
            << state->text().toStdString();
        EXPECT_EQ(state->text().contains("clipped"), c.clipped) << state->text().toStdString();
        EXPECT_EQ(state->text().contains("softer"), c.clipped) << state->text().toStdString();
    }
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

// A recorder that offers the inputs it is given and records nothing.
class ListingRecorder : public VoiceRecorder {
public:
    explicit ListingRecorder(std::vector<RecordingInput> inputs) {
        status_.inputs = std::move(inputs);
        status_.inputsListed = true;
    }
    void FindInputs() override {}
    void Start(const std::string&, const std::string&) override {}
    void Stop() override {}
    void Discard() override {}
    RecorderStatus Status() override { return status_; }

private:
    RecorderStatus status_;
};

// The sound server's default input is chosen, wherever it is in the list; the first when none is.
TEST(RecordMessageDialogInputs, TheDefaultInputIsChosen) {
    const RecordingInput one{"device:0", "Mic One", false};
    const RecordingInput two{"device:1", "Mic Two", false};
    const RecordingInput monitor{"device:2", "Monitor of Built-in Audio (what the computer plays)",
                                 false};
    auto marked = [](RecordingInput input) {
        input.isDefault = true;
        return input;
    };
    const struct {
        std::vector<RecordingInput> inputs;
        QString chosen;
    } cases[] = {
        {{one, marked(two), monitor}, "Mic Two"},
        {{one, two, marked(monitor)}, "Monitor of Built-in Audio (what the computer plays)"},
        {{two, one, monitor}, "Mic Two"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.chosen.toStdString());
        ListingRecorder recorder(c.inputs);
        RecordMessageDialog dialog(recorder, {});
        dialog.Poll();
        auto* input = dialog.findChild<QComboBox*>("ComboBoxInput");
        EXPECT_EQ(input->count(), 3);
        EXPECT_EQ(input->currentText().toStdString(), c.chosen.toStdString());
        EXPECT_TRUE(input->isEnabled());
    }
}

// A screen reader names the box by its label, not by the input chosen, and names its list too.
TEST(RecordMessageDialogInputs, TheInputBoxAndItsListHaveNames) {
    ListingRecorder recorder({{"device:0", "Mic One", true}});
    RecordMessageDialog dialog(recorder, {});
    dialog.Poll();
    auto* input = dialog.findChild<QComboBox*>("ComboBoxInput");
    ASSERT_EQ(input->currentText(), "Mic One");
    QAccessibleInterface* box = QAccessible::queryAccessibleInterface(input);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text(QAccessible::Name).toStdString(), "Input");
    EXPECT_EQ(box->text(QAccessible::Value).toStdString(), "Mic One");
    EXPECT_EQ(box->role(), QAccessible::ComboBox);
    ASSERT_EQ(box->childCount(), 1);  // the list, reached through the box
    QAccessibleInterface* list = box->child(0);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->object(), input->view());
    EXPECT_EQ(list->text(QAccessible::Name).toStdString(), "Inputs");
}

}  // namespace
