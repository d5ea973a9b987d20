// The pre-sleep training dialog on a fake night, its timer stepped by hand.
#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>

#include <memory>

#include "core/config/settings.h"
#include "core/config/settings_table.h"
#include "gui/training/training_dialog.h"
#include "support/engine_fakes.h"
#include "support/fake_clock.h"
#include "support/fake_training_night.h"
#include "support/qt_wait.h"

TEST(TrainingDialog, StartsASessionConfirmsARoundWithSpaceAndCancels) {
    FakeClock clock{kSaturdayEvening};
    FakeTrainingNight night;
    Settings settings;
    settings.SetInt(kTrainingMinutes, 8);
    TrainingDialog dialog({clock, night, settings});
    dialog.show();
    ASSERT_TRUE(WaitUntil([&] { return dialog.isActiveWindow(); }));
    EXPECT_FALSE(dialog.isModal());

    auto* minutes = dialog.findChild<QSpinBox*>("NumberEditTrainingMinutes");
    auto* done = dialog.findChild<QPushButton*>("ButtonDone");
    auto* step = dialog.findChild<QLabel*>("LabelStep");
    ASSERT_NE(minutes, nullptr);
    EXPECT_EQ(minutes->value(), 8);  // the remembered length
    minutes->setValue(6);
    EXPECT_EQ(settings.Int(kTrainingMinutes), 6);
    EXPECT_FALSE(done->isEnabled());

    dialog.findChild<QPushButton*>("ButtonStart")->click();
    EXPECT_TRUE(dialog.TickTimer()->isActive());
    EXPECT_FALSE(minutes->isEnabled());
    EXPECT_TRUE(done->isEnabled());
    const std::vector<QueuedSound> welcome = {{"Training/welcome", 1000}};
    EXPECT_EQ(night.TakeAsked(), welcome);

    QTest::keyClick(&dialog, Qt::Key_Space);      // too early: nothing to confirm yet
    for (int sounds = 0; sounds < 3; ++sounds) {  // the opening, the cue, the prompt
        night.playing.clear();
        dialog.Tick();
    }
    EXPECT_EQ(step->text().toStdString(),
              "Round 1: press Done (or Space) once you have done the reality check.");
    QTest::keyClick(&dialog, Qt::Key_Space);
    EXPECT_EQ(step->text().toStdString(), "Rest. The next round comes soon.");
    EXPECT_EQ(dialog.findChild<QLabel*>("LabelRounds")->text().toStdString(),
              "Rounds: 1, confirmed: 1");
    // The time left counts down from the chosen length.
    auto* timeLeft = dialog.findChild<QLabel*>("LabelTimeLeft");
    EXPECT_EQ(timeLeft->text().toStdString(), "Time left: 6:00");
    clock.Advance(61);
    dialog.Tick();
    EXPECT_EQ(timeLeft->text().toStdString(), "Time left: 4:59");

    night.playing.push_back({"something else still playing", 500});
    dialog.findChild<QPushButton*>("ButtonCancel")->click();
    EXPECT_EQ(night.stops, 1);
    EXPECT_TRUE(night.playing.empty());
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_FALSE(dialog.TickTimer()->isActive());
    EXPECT_EQ(step->text().toStdString(), "Training cancelled.");
    EXPECT_EQ(timeLeft->text().toStdString(), "");
    ASSERT_EQ(night.trainings.size(), 1u);
    EXPECT_EQ(night.trainings[0].roundsConfirmed, 1);
}

// Practice mode follows the night's session: no length and no Start; Space confirms the round
// and Escape cancels it, and either way the dialog goes.
TEST(TrainingDialog, InPracticeModeFollowsTheNightsRoundAndGoesWhenItEnds) {
    FakeClock clock{kSaturdayNight};
    FakeTrainingNight night;
    night.engaged = true;
    Settings settings;
    TrainingSession practice(clock, settings, night);
    for (const bool confirm : {true, false}) {
        SCOPED_TRACE(confirm ? "confirmed" : "cancelled");
        TrainingDialog dialog(practice);
        EXPECT_EQ(dialog.objectName(), "PracticeDialog");
        EXPECT_EQ(dialog.findChild<QSpinBox*>(), nullptr);
        EXPECT_EQ(dialog.findChild<QPushButton*>("ButtonStart"), nullptr);
        auto* step = dialog.findChild<QLabel*>("LabelStep");
        ASSERT_TRUE(practice.StartPractice(10));
        dialog.ShowPractice();
        ASSERT_TRUE(WaitUntil([&] { return dialog.isActiveWindow(); }));
        EXPECT_TRUE(dialog.TickTimer()->isActive());
        EXPECT_TRUE(dialog.findChild<QPushButton*>("ButtonDone")->isEnabled());
        EXPECT_EQ(step->text().toStdString(), "Round 1: tonight's chime and message.");
        for (int sounds = 0; sounds < 2; ++sounds) {  // the cue, the prompt
            night.playing.clear();
            dialog.Tick();
        }
        ASSERT_EQ(practice.CurrentStep(), TrainingSession::Step::AwaitingConfirmation);
        QTest::keyClick(&dialog, confirm ? Qt::Key_Space : Qt::Key_Escape);
        EXPECT_FALSE(practice.Running());
        EXPECT_EQ(practice.HowItEnded(), confirm ? TrainingSession::Ending::Completed
                                                 : TrainingSession::Ending::Cancelled);
        EXPECT_FALSE(dialog.isVisible());
        EXPECT_FALSE(dialog.TickTimer()->isActive());
    }
    // The night may end the round too (its time limit, a key in the main window): the dialog
    // goes at its next tick. Going, a dialog leaves the night's practice alone.
    auto dialog = std::make_unique<TrainingDialog>(practice);
    ASSERT_TRUE(practice.StartPractice(10));
    dialog->ShowPractice();
    practice.Cancel();
    dialog->Tick();
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(dialog->findChild<QLabel*>("LabelStep")->text().toStdString(), "Practice cancelled.");
    ASSERT_TRUE(practice.StartPractice(10));
    dialog.reset();
    EXPECT_TRUE(practice.Running());
}
