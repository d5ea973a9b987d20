// The wake-back-to-bed alarm in the program's window: the practice opens in front, and the night
// goes on once it is done.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QTest>

#include <functional>
#include <string>

#include "core/config/settings_table.h"
#include "core/engine/night_engine.h"
#include "gui/main_window/line_list_view.h"
#include "gui/training/training_dialog.h"
#include "support/main_window_fixture.h"
#include "support/qt_wait.h"

namespace {

class NightPracticeWindowTest : public testing::Test, protected MainWindowFixture {
protected:
    // The shown practice dialog, if any.
    static TrainingDialog* ShownPractice() {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (widget->objectName() == "PracticeDialog" && widget->isVisible()) {
                return qobject_cast<TrainingDialog*>(widget);
            }
        }
        return nullptr;
    }
    // Lets the night run a minute at a time, every sound played out, until `done` holds.
    bool RunUntil(const std::function<bool()>& done, int64_t maxMinutes) {
        for (int64_t minute = 0; minute < maxMinutes; ++minute) {
            timer.Advance(60);
            if (done()) {
                return true;
            }
            while (audio.EndPlaying()) {
            }
        }
        return false;
    }
};

}  // namespace

TEST_F(NightPracticeWindowTest, TheAlarmOpensThePracticeAndItsEndResumesTheNight) {
    AddSound("Training/prompt.mp3");
    Start([](Settings& settings) {
        settings.SetInt(kNightPlan, kPlanSleepWindows);
        settings.SetInt(kReplyToneDelayMinutes, 0);
        settings.SetBool(kWakeBackToBed, true);
        settings.SetInt(kWakeBackToBedMinutes, 270);
    });
    window->hide();  // in the tray for the night
    window->Controls().checkBoxEngage->setChecked(true);
    // No tone is answered: onset at the first, the alarm four and a half hours later.
    ASSERT_TRUE(RunUntil([] { return ShownPractice() != nullptr; }, 6 * 60));
    TrainingDialog* practice = ShownPractice();
    EXPECT_TRUE(engine->Practice().Running());
    ASSERT_NE(audio.PlayingDevice(), nullptr);
    EXPECT_EQ(audio.PlayingDevice()->path(), chime);  // the night's cue starts the round
    EXPECT_TRUE(WaitUntil([&] { return practice->isActiveWindow(); }));

    // The round plays out to the prompt, stepped by the dialog's own timer while the night's
    // clock stands still; the dialog's Done confirms it.
    ASSERT_TRUE(WaitUntil([&] {
        audio.EndPlaying();
        return engine->Practice().CurrentStep() == TrainingSession::Step::AwaitingConfirmation;
    }));
    EXPECT_EQ(audio.Lines("play").back(), Sound("Training/prompt.mp3"));
    const size_t played = audio.Lines("play").size();
    QTest::keyClick(practice, Qt::Key_Space);
    EXPECT_FALSE(practice->isVisible());
    EXPECT_EQ(engine->Practice().HowItEnded(), TrainingSession::Ending::Completed);
    EXPECT_TRUE(engine->Engaged());
    const std::string history = window->Controls().eventHistory->Text().toStdString();
    EXPECT_NE(history.find("(the round confirmed): soft reply tones find sleep onset again."),
              std::string::npos);

    // The reply tones look for sleep onset again.
    timer.Advance(130);
    EXPECT_EQ(audio.Lines("play").size(), played + 1);
    EXPECT_EQ(engine->Practice().CurrentStep(), TrainingSession::Step::Finished);
}
