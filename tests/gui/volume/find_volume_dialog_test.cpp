// The "Find my volume" dialog stepped by hand in place of its timer.
#include <gtest/gtest.h>

#include <QDialogButtonBox>
#include <QPushButton>
#include <QTimer>

#include "gui/volume/find_volume_dialog.h"

namespace {

struct Recorder {
    std::vector<int> played;
    int stops = 0;
    std::vector<VolumeFinder::Proposal> applied;
    int cap = 100;

    FindVolumeDialog::Hooks Hooks() {
        return {
            [this](int percent) { played.push_back(percent); },
            [this] { return cap; },
            [this] { ++stops; },
            [this](const VolumeFinder::Proposal& proposal) { applied.push_back(proposal); },
        };
    }
};

QPushButton* Button(FindVolumeDialog& dialog, const char* name) {
    return dialog.findChild<QPushButton*>(name);
}

QPushButton* Ok(FindVolumeDialog& dialog) {
    return dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok);
}

}  // namespace

TEST(FindVolumeDialog, EachStepIsLouderAndIHearItProposesWhatOkApplies) {
    Recorder recorder;
    FindVolumeDialog dialog(recorder.Hooks());
    EXPECT_FALSE(Ok(dialog)->isEnabled());
    EXPECT_FALSE(Button(dialog, "ButtonHeard")->isEnabled());

    Button(dialog, "ButtonStart")->click();
    EXPECT_TRUE(dialog.StepTimer()->isActive());
    EXPECT_EQ(recorder.played, std::vector<int>{1});  // the first chime at once
    dialog.PlayNextStep();
    dialog.PlayNextStep();
    EXPECT_EQ(recorder.played, (std::vector<int>{1, 2, 3}));

    Button(dialog, "ButtonHeard")->click();
    EXPECT_FALSE(dialog.StepTimer()->isActive());
    EXPECT_EQ(recorder.stops, 1);
    ASSERT_TRUE(Ok(dialog)->isEnabled());
    EXPECT_TRUE(recorder.applied.empty());  // nothing changes before OK
    Ok(dialog)->click();
    ASSERT_EQ(recorder.applied.size(), 1u);
    EXPECT_EQ(recorder.applied[0].chimePercent, 3);
    EXPECT_EQ(recorder.applied[0].messagePercent, 3);
    EXPECT_EQ(recorder.applied[0].capPercent, 6);  // three steps above 3 %
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

TEST(FindVolumeDialog, CancelChangesNothingAndStopsTheChime) {
    for (bool heard : {false, true}) {
        SCOPED_TRACE(heard);
        Recorder recorder;
        FindVolumeDialog dialog(recorder.Hooks());
        Button(dialog, "ButtonStart")->click();
        dialog.PlayNextStep();
        if (heard) {
            Button(dialog, "ButtonHeard")->click();
        }
        dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel)->click();
        EXPECT_TRUE(recorder.applied.empty());
        EXPECT_FALSE(dialog.StepTimer()->isActive());
        EXPECT_GE(recorder.stops, 1);
        EXPECT_EQ(dialog.result(), QDialog::Rejected);
    }
}

TEST(FindVolumeDialog, TheStepsEndAtTheCap) {
    Recorder recorder;
    recorder.cap = 4;
    FindVolumeDialog dialog(recorder.Hooks());
    Button(dialog, "ButtonStart")->click();
    for (int i = 0; i < 10; ++i) {
        dialog.PlayNextStep();
    }
    EXPECT_EQ(recorder.played, (std::vector<int>{1, 2, 3, 4}));
    EXPECT_FALSE(dialog.StepTimer()->isActive());
    EXPECT_FALSE(Button(dialog, "ButtonHeard")->isEnabled());
}
