// The "Find my volume" dialog stepped by hand in place of its timer.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "gui/volume/find_volume_dialog.h"

namespace {

// Collects every call the dialog makes through its hooks. The four lambdas are matched to
// FindVolumeDialog::Hooks by position, so they must stay in that order: play a chime at a percent,
// report the cap, stop the chime, apply a proposal. The cap starts at 100 so the steps are not cut
// short unless a test lowers it.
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

// Looks a button up by its object name. It gives null when no child has that name, and callers use
// the result directly, so a renamed button shows up as a crash here.
QPushButton* Button(FindVolumeDialog& dialog, const char* name) {
    return dialog.findChild<QPushButton*>(name);
}

// Takes the first QDialogButtonBox under the dialog and returns its standard OK button.
QPushButton* Ok(FindVolumeDialog& dialog) {
    return dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok);
}

}  // namespace

// The whole happy path. Before Start, neither OK nor Heard can be pressed. Start plays 1 % at
// once, and each manual PlayNextStep plays one percent louder. Heard stops the timer and calls the
// stop hook once. Only OK passes the proposal to the apply hook.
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

// In the dark: Start, Space when the chime is heard, then Enter. Enter applies what was found,
// the dialog says at which level the steps stopped, and Esc after a find still changes nothing.
TEST(FindVolumeDialog, SpaceThenEnterAppliesAndEscapeCancels) {
    // The same find is ended by each of the three keys. Return and Enter must accept and apply,
    // while Escape must reject and apply nothing.
    for (const Qt::Key last : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape}) {
        SCOPED_TRACE(last);
        Recorder recorder;
        FindVolumeDialog dialog(recorder.Hooks());
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        Button(dialog, "ButtonStart")->click();
        dialog.PlayNextStep();
        // Space goes to whatever has focus after Start. The test therefore relies on Start moving
        // focus to the control that stops the steps, and on that control then handing focus to OK
        // so the next key reaches it.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        EXPECT_FALSE(dialog.StepTimer()->isActive());
        // Start played 1 % and one manual step played 2 %, so the label must report 2, with a
        // non-breaking space before the sign.
        EXPECT_EQ(dialog.findChild<QLabel*>("LabelLevel")->text(),
                  "Stopped: you heard the chime at 2\u00a0%.");
        EXPECT_EQ(QApplication::focusWidget(), Ok(dialog));

        QTest::keyClick(QApplication::focusWidget(), last);
        EXPECT_FALSE(dialog.isVisible());
        if (last == Qt::Key_Escape) {
            EXPECT_TRUE(recorder.applied.empty());
            EXPECT_EQ(dialog.result(), QDialog::Rejected);
        } else {
            ASSERT_EQ(recorder.applied.size(), 1u);
            EXPECT_EQ(recorder.applied[0].chimePercent, 2);
            EXPECT_EQ(dialog.result(), QDialog::Accepted);
        }
    }
}

TEST(FindVolumeDialog, TheAppliedTextSaysWhatWasSet) {
    // When chime and message are equal, the text names one volume. When they differ, as in {3, 4,
    // 8}, it names each one. The cap is always the third field.
    EXPECT_EQ(FindVolumeDialog::AppliedText({3, 3, 6}),
              "Volumes set to 3\u00a0%, never louder than 6\u00a0%.");
    EXPECT_EQ(FindVolumeDialog::AppliedText({3, 4, 8}),
              "Volumes set: chime 3\u00a0%, message 4\u00a0%, never louder than 8\u00a0%.");
}

TEST(FindVolumeDialog, CancelChangesNothingAndStopsTheChime) {
    // Cancel is tried both during the steps and after Heard. After Heard, the stop hook has
    // already run once and Cancel may call it again, which is why the check is at least one rather
    // than exactly one.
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

// With the cap at 4, ten manual steps still play only 1 to 4. Reaching the cap also stops the
// timer and disables Heard, since no louder step is left to hear.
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

// At every font size from 8 to 16 pt the texts, buttons and results lie side by side, never over
// each other, and a volume stays next to its "%".
TEST(FindVolumeDialog, NothingOverlapsAtAnyFontSize) {
    // Each font size gets a fresh dialog, so layouts from earlier sizes cannot carry over.
    for (int points = 8; points <= 16; ++points) {
        SCOPED_TRACE(points);
        Recorder recorder;
        FindVolumeDialog dialog(recorder.Hooks());
        QFont font = dialog.font();
        font.setPointSize(points);
        dialog.setFont(font);
        dialog.show();
        Button(dialog, "ButtonStart")->click();
        dialog.PlayNextStep();
        dialog.PlayNextStep();
        EXPECT_TRUE(dialog.findChild<QLabel*>("LabelLevel")->text().endsWith("3\u00a0%"));
        Button(dialog, "ButtonHeard")->click();
        // Lets the pending layout and label updates run before any geometry is read.
        QCoreApplication::processEvents();

        const QString proposal = dialog.findChild<QLabel*>("LabelProposal")->text();
        EXPECT_TRUE(proposal.contains("message volume 3\u00a0%")) << proposal.toStdString();
        QList<QWidget*> parts;
        // Only visible direct children are compared. Hidden widgets and the insides of compound
        // widgets are left out.
        for (QWidget* child : dialog.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (child->isVisible()) {
                parts << child;
            }
        }
        // Requires at least six parts so that the overlap checks below are not passing on an
        // almost empty dialog.
        ASSERT_GE(parts.size(), 6);
        for (QWidget* part : parts) {
            if (auto* label = qobject_cast<QLabel*>(part); label && label->wordWrap()) {
                // A word-wrapped label must be at least as tall as its text needs at its current
                // width, or lines would be clipped.
                EXPECT_GE(label->height(), label->heightForWidth(label->width()))
                    << label->objectName().toStdString();
            }
            EXPECT_TRUE(dialog.rect().contains(part->geometry()))
                << part->objectName().toStdString();
            for (QWidget* other : parts) {
                // Every pair is checked in both orders, and a widget is never compared with
                // itself.
                EXPECT_TRUE(part == other || !part->geometry().intersects(other->geometry()))
                    << part->objectName().toStdString() << " over "
                    << other->objectName().toStdString();
            }
        }
        // Closes the shown dialog before the next font size.
        dialog.reject();
    }
}
