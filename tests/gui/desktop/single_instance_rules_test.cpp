// What the running copy does with a later copy's arguments, on its timer.
#include <gtest/gtest.h>

#include <QStringList>

#include "gui/desktop/single_instance.h"

namespace {

// Window states that only record: hidden or shown, and whether the tray icon shows.
class RecordingWindowStates : public WindowStates {
public:
    // Only the hidden flag and the icon flag hold state, and the other overrides do nothing, so
    // the tests see only what the rules change in these two.
    bool IsWindowHidden() const override { return hidden; }
    void HideToTray() override { hidden = true; }
    void RestoreFromTray() override { hidden = false; }
    bool IsTrayIconVisible() const override { return iconVisible; }
    void UpdateTrayIconVisibility() override {}
    void RefreshTrayIcon() override {}
    void UpdateTrayMenuItems() override {}
    void ShowFirstMinimizeBalloon() override {}
    void ReAssertOnTop(bool) override {}
    void ToggleDocking() override {}
    void ShowTestAlert() override {}

    bool hidden = false;
    bool iconVisible = false;
};

class SingleInstanceRulesTest : public testing::Test {
protected:
    // The instance is declared after states and the counters it reaches through states and this,
    // so they are built before it and outlive it. The balloon hook stores title and text joined by
    // ": ", which is how the expected strings below are spelled.
    SingleInstanceRulesTest()
        : instance(states,
                   SingleInstance::Hooks{[] { return true; },
                                         [this] { ++timerStarts; },
                                         [this] { ++beeps; },
                                         [this](const QString& title, const QString& text, int) {
                                             balloons << title + ": " + text;
                                         },
                                         {},
                                         {}},
                   {}) {}

    RecordingWindowStates states;
    int timerStarts = 0;
    int beeps = 0;
    QStringList balloons;
    SingleInstance instance;
};

// With nothing pending, one run beeps once and restores the hidden window; the greeting balloon is
// added only when the icon shows.
TEST_F(SingleInstanceRulesTest, NoArgumentsBeepRestoreAndGreetWhenTheIconShows) {
    for (bool iconVisible : {true, false}) {
        SCOPED_TRACE(iconVisible);
        states.hidden = true;
        states.iconVisible = iconVisible;
        balloons.clear();
        beeps = 0;
        instance.ProcessPendingInstanceArgs();
        EXPECT_EQ(beeps, 1);
        EXPECT_FALSE(states.hidden);
        // An ASSERT, so the text check below never indexes an empty list.
        ASSERT_EQ(balloons.size(), iconVisible ? 1 : 0);
        if (iconVisible) {
            EXPECT_EQ(balloons[0],
                      "Somnicue Message: Hi there -- It's me, Somnicue.\n\nI was already running "
                      "down here in your system tray.\nNext time, just double or right click this "
                      "icon to restore me.");
        }
    }
}

TEST_F(SingleInstanceRulesTest, TheGreetingShowsOnlyWhenHiddenWithTheIconVisible) {
    const struct {
        bool hidden;
        bool iconVisible;
        bool greeted;
    } cases[] = {{true, true, true}, {true, false, false}, {false, true, false}};
    for (const auto& c : cases) {
        states.hidden = c.hidden;
        states.iconVisible = c.iconVisible;
        balloons.clear();
        instance.ShowGreetingBalloon();
        EXPECT_EQ(balloons, c.greeted
                                ? QStringList{"Somnicue: Greetings -- It's me, Somnicue.\n\nI am "
                                              "running down here in your system tray."}
                                : QStringList{});
    }
}

TEST_F(SingleInstanceRulesTest, OwnSwitchesChangeNothing) {
    // An instance given its own command line, so ProcessOwnCommandLine reads -minimize and -folder
    // from it, yet the shown window stays shown.
    SingleInstance own(states, SingleInstance::Hooks{[] { return true; }, [] {}, [] {}, {}, {}, {}},
                       {"-minimize", "-folder", "x"});
    states.hidden = false;
    own.ProcessOwnCommandLine();
    EXPECT_FALSE(states.hidden);
}

}  // namespace
