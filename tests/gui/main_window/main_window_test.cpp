#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDateTime>
#include <QDialog>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollBar>
#include <QSpinBox>
#include <QStackedWidget>
#include <QStyleOptionMenuItem>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "gui/journal/morning_report_dialog.h"
#include "gui/main_window/line_list_view.h"
#include "gui/main_window/main_window.h"
#include "gui/options/options_window.h"
#include "support/accessible_controls.h"
#include "support/fake_journal_store.h"
#include "support/journal_nights.h"
#include "support/main_window_fixture.h"
#include "support/qt_wait.h"
#include "support/source_paths.h"

namespace {

// Message boxes as the program shows them: each runs an event loop of its own until the user
// answers (here for 150 ms, five times the 30 ms start-up timer), and each notes whether start-up
// had already completed when it opened.
struct SpinningMessages : UserMessages {
    void ShowUserMessage(const std::string& text) override {
        shown.push_back(text);
        startupCompleteWhenShown.push_back(engine != nullptr && *engine &&
                                           (*engine)->StartupComplete());
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < 150) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        }
    }
    const std::unique_ptr<NightEngine>* engine = nullptr;
    std::vector<std::string> shown;
    std::vector<bool> startupCompleteWhenShown;
};

QAction* TrayItemOf(const MainWindow& window, const char* name) {
    for (QAction* action : window.Controls().popupMenuTray->actions()) {
        if (action->objectName() == name) {
            return action;
        }
    }
    return nullptr;
}

// The window set up and started over the night fixture; message boxes spin as the program's do.
class MainWindowTest : public testing::Test, protected MainWindowFixture {
protected:
    MainWindowTest() {
        spinningMessages.engine = &engine;
        shownMessages = &spinningMessages;
    }
    ~MainWindowTest() override {
        window.reset();  // both before the messages they show
        engine.reset();
    }

    std::string History() const { return window->Controls().eventHistory->Text().toStdString(); }
    QAction* FindItem(const char* name) const { return window->findChild<QAction*>(name); }
    // The tray menu's item of this object name (a command shares its action with the menu bar).
    QAction* TrayItem(const char* name) const { return TrayItemOf(*window, name); }
    // The options dialog, once a command of the window has made it.
    static OptionsWindow& Dialog() {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* dialog = qobject_cast<OptionsWindow*>(widget)) {
                return *dialog;
            }
        }
        throw std::logic_error("the options dialog has not been made");
    }

    SpinningMessages spinningMessages;
};

TEST_F(MainWindowTest, MenusCarryTheirCaptionsAndHiddenItemsArePresentButHidden) {
    Start();
    struct Expected {
        const char* name;
        const char* caption;
        bool visible;
    };
    const Expected items[] = {
        {"MenuItemLoadSettingsFrom", "&Load previously-saved settings from..", false},
        {"MenuItemSaveSettingsAs", "&Save current settings as..", false},
        {"ExitItem", "E&xit", true},
        {"MainMenuEditOptions", "Edit &Options", true},
        {"SimulateEpisodeMenuItem", "&Simulate/test episode", true},
        {"StopSoundsMenuItem", "Sto&p episode and sounds", true},
        {"ClearEventHistoryLogMenuItem", "&Clear event history log", true},
        {"MainMenuItemToggleDocking", "&Toggle docking", false},
        {"OpenVolumeMixerMenuItem", "&Open volume mixer..", true},
        {"LearmMoreMenuItem", "&Learn more about Lucid Dreaming..", true},
        {"HelpContentsItem", "&Help contents", true},
        {"ItemTestAlertBox", "&Test alert box", false},
        {"UpdateCheckItem", "&Check for updates", true},
        {"VisitHomepageItem", "Visit program Home&page", true},
        {"VisitForumItem", "Visit program &Forum", true},
        {"AboutItem", "&About", true},
        {"ClearEventHistoryLogTrayMenuItem", "&Clear event history log", true},
        {"ImAwakeMenuItem", "&I'm awake", true},
        {"FindMyVolumeMenuItem", "&Find my volume..", true},
        {"PreSleepTrainingMenuItem", "&Pre-sleep training...", true},
        {"MorningReportMenuItem", "&Morning report...", true},
        {"ProgressMenuItem", "&Progress...", true},
        {"ExportJournalMenuItem", "&Export journal as CSV...", true},
    };
    for (const Expected& item : items) {
        SCOPED_TRACE(item.name);
        QAction* action = FindItem(item.name);
        ASSERT_NE(action, nullptr);
        EXPECT_EQ(action->text().toStdString(), item.caption);
        EXPECT_EQ(action->isVisible(), item.visible);
    }

    QStringList titles;
    for (QAction* menu : window->menuBar()->actions()) {
        titles << menu->text();
    }
    EXPECT_EQ(titles, QStringList({"&File", "&Edit", "&Tools", "&Journal", "&Help"}));
    // Without a journal its items are there but disabled.
    for (const char* name :
         {"MorningReportMenuItem", "ProgressMenuItem", "ExportJournalMenuItem"}) {
        EXPECT_FALSE(FindItem(name)->isEnabled()) << name;
    }

    // The tray menu holds these items in this order ("Toggle docking" shows only while docking is
    // allowed, off here), and nothing that is not a command: a new command may join it anywhere.
    QStringList tray;
    std::vector<QAction*> commands;
    commands.reserve(static_cast<size_t>(Command::Count));
    for (int id = 0; id < static_cast<int>(Command::Count); ++id) {
        commands.push_back(window->Controls().Action(static_cast<Command>(id)));
    }
    for (QAction* action : window->Controls().popupMenuTray->actions()) {
        if (action->isSeparator()) {
            continue;
        }
        EXPECT_NE(std::find(commands.begin(), commands.end(), action), commands.end())
            << action->text().toStdString();
        tray << action->text() + (action->isVisible() ? "" : " (hidden)");
    }
    const QStringList expectedTray = {"&Enaged",
                                      "Restore &form",
                                      "&Hide form",
                                      "&Toggle docking (hidden)",
                                      "&Reset timer (and engage)",
                                      "Edit &Options",
                                      "&Simulate/test episode",
                                      "&I'm awake",
                                      "&Check for updates",
                                      "Test A&lert (hidden)",
                                      "&About",
                                      "E&xit"};
    qsizetype next = 0;
    for (const QString& item : tray) {
        if (next < expectedTray.size() && item == expectedTray[next]) {
            ++next;
        }
    }
    EXPECT_EQ(next, expectedTray.size())
        << "missing or out of order: " << expectedTray.value(next).toStdString() << " in "
        << tray.join(", ").toStdString();
    EXPECT_TRUE(FindItem("EngageTimerMenuItem")->isCheckable());

    const MainWindowControls& c = window->Controls();
    EXPECT_EQ(window->windowTitle(), "Somnicue");
    EXPECT_EQ(c.buttonResetTimer->text(), "&Reset Timer");
    EXPECT_EQ(c.checkBoxEngage->text(), "E&ngage Somnicue");
    // "Hide the introductory info panel" is on by default; switching it off shows the text.
    EXPECT_TRUE(c.introText == nullptr || !c.introText->isVisible());
    engine->CurrentSettings().SetBool(kHideIntroPanel, false);
    engine->SettingsFile().ApplySettings(kPlaceFloating);
    ASSERT_NE(window->Controls().introText, nullptr);
    EXPECT_TRUE(window->Controls().introText->isVisible());
    EXPECT_TRUE(window->Controls().introText->toPlainText().startsWith(
        "Somnicue plays sounds at specific times while you are sleeping in order to  induce"));
    EXPECT_EQ(c.deferredCommandLineTimer->interval(), 30);
}

// Every menu and every item has an access letter of its own within its menu, and Alt with a menu's
// letter opens that menu.
TEST_F(MainWindowTest, EveryMenuAndItemHasAnAccessLetterOfItsOwn) {
    Start();
    const auto checkLetters = [](const QList<QAction*>& items, const QString& where) {
        std::set<int> seen;
        for (const QAction* item : items) {
            if (item->isSeparator()) {
                continue;
            }
            const QKeySequence letter = QKeySequence::mnemonic(item->text());
            ASSERT_FALSE(letter.isEmpty())
                << where.toStdString() << ": " << item->text().toStdString();
            EXPECT_TRUE(seen.insert(letter[0].toCombined()).second)
                << where.toStdString() << ": " << item->text().toStdString() << " repeats a letter";
        }
    };
    const QList<QAction*> menus = window->menuBar()->actions();
    checkLetters(menus, "menu bar");
    for (const QAction* menu : menus) {
        checkLetters(menu->menu()->actions(), menu->text());
    }
    checkLetters(window->Controls().popupMenuTray->actions(), "tray menu");
    checkLetters(window->Controls().popupMenuEventHistory->actions(), "history menu");

    window->activateWindow();
    ASSERT_TRUE(WaitUntil([&] { return window->isActiveWindow(); }));
    for (const QAction* menu : menus) {
        SCOPED_TRACE(menu->text().toStdString());
        const QKeySequence letter = QKeySequence::mnemonic(menu->text());
        if (letter.isEmpty()) {
            continue;  // told above
        }
        QTest::keyClick(window.get(), letter[0].key(), Qt::AltModifier);
        EXPECT_TRUE(WaitUntil([&] { return menu->menu()->isVisible(); }));
        menu->menu()->close();
        ASSERT_TRUE(WaitUntil([&] { return !menu->menu()->isVisible(); }));
    }
}

// The window's keys work only in the window: the tray menu does not show them, the menu bar does.
TEST_F(MainWindowTest, TheTrayMenuShowsNoKeysThatWorkOnlyInTheWindow) {
    Start();
    struct ItemTextMenu : QMenu {
        QString ItemText(QAction* item) {
            QStyleOptionMenuItem option;
            initStyleOption(&option, item);
            return option.text;
        }
    };
    ItemTextMenu tray;  // a menu of its own, shown as the tray's is: not from a menu bar
    bool anyKey = false;
    for (QAction* item : window->Controls().popupMenuTray->actions()) {
        anyKey = anyKey || !item->shortcut().isEmpty();
        tray.addAction(item);
        EXPECT_FALSE(tray.ItemText(item).contains('\t')) << tray.ItemText(item).toStdString();
    }
    EXPECT_TRUE(anyKey);  // "I'm awake" has Ctrl+I in the window
}

TEST_F(MainWindowTest, TheEngageBoxAndItsTrayTwinAlwaysAgree) {
    Start([](Settings& s) { s.SetInt(kRandomizationPercent, 0); });
    const MainWindowControls& c = window->Controls();
    ASSERT_FALSE(c.checkBoxEngage->isChecked());

    c.checkBoxEngage->click();
    EXPECT_TRUE(c.Action(Command::Engage)->isChecked());
    EXPECT_TRUE(engine->Scheduler().Schedule().engaged);
    EXPECT_TRUE(timer.IsRunning());
    EXPECT_EQ(timer.IntervalMs(), 5000);
    EXPECT_NE(History().find("Engaging timer on Sat Dec 12, 2026 at 11:30pm."), std::string::npos);
    EXPECT_EQ(c.statusPanel->text().toStdString(), "3 hours until next episode triggers (1 of 2).");

    c.Action(Command::Engage)->trigger();  // the tray item toggles itself off
    EXPECT_FALSE(c.checkBoxEngage->isChecked());
    EXPECT_FALSE(engine->Scheduler().Schedule().engaged);
    EXPECT_FALSE(timer.IsRunning());
    EXPECT_EQ(c.statusPanel->text().toStdString(), "Dis-engaged timer.");

    c.Action(Command::ResetTimerAndEngage)->trigger();
    EXPECT_TRUE(c.checkBoxEngage->isChecked());
    EXPECT_TRUE(c.Action(Command::Engage)->isChecked());

    c.Action(Command::ClearHistory)->trigger();
    EXPECT_EQ(History(), "");
}

// Whichever place switches the night, the box, the tray item, the engine and its trigger timer
// show one state.
TEST_F(MainWindowTest, OneEngagedStateWhereverTheNightIsSwitched) {
    Start([](Settings& s) {
        s.SetInt(kFirstEpisodeMinutes, 1);
        s.SetInt(kRandomizationPercent, 0);
        s.SetInt(kSubsequentEpisodeCount, 0);
    });
    const MainWindowControls& c = window->Controls();
    const struct {
        const char* what;
        std::function<void()> run;
        bool engaged;
    } steps[] = {
        {"the box", [&] { c.checkBoxEngage->click(); }, true},
        {"the tray item", [&] { c.Action(Command::Engage)->trigger(); }, false},
        {"the reset button", [&] { c.buttonResetTimer->click(); }, true},
        {"I'm awake from the tray", [&] { TrayItem("ImAwakeMenuItem")->trigger(); }, false},
        {"the tray's reset", [&] { c.Action(Command::ResetTimerAndEngage)->trigger(); }, true},
        {"the tray item again", [&] { c.Action(Command::Engage)->trigger(); }, false},
        {"the engine itself", [&] { engine->Engage(true); }, true},
        {"I'm awake from the menu", [&] { c.Action(Command::ImAwake)->trigger(); }, false},
        {"the box again", [&] { c.checkBoxEngage->click(); }, true},
        {"the only episode played",
         [&] {
             clock.Advance(60);
             engine->CheckTriggerEvent();  // the timer's tick
         },
         false},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        step.run();
        EXPECT_EQ(engine->Engaged(), step.engaged);
        EXPECT_EQ(c.checkBoxEngage->isChecked(), step.engaged);
        EXPECT_EQ(c.Action(Command::Engage)->isChecked(), step.engaged);
        EXPECT_EQ(timer.IsRunning(), step.engaged);
    }
    EXPECT_EQ(audio.Lines("play"), std::vector<std::string>{chime});
}

// The history keeps every line of the night, in order, however many episodes it has.
TEST_F(MainWindowTest, ALongNightKeepsEveryLineOfTheHistory) {
    Start();
    LineListView* history = window->Controls().eventHistory;
    history->Clear();
    engine->SimulateEpisode();
    const int perEpisode = history->LineCount();
    ASSERT_GE(perEpisode, 1);
    const std::string firstEpisode = History();
    constexpr int kEpisodes = 1200;
    for (int episode = 1; episode < kEpisodes; ++episode) {
        engine->SimulateEpisode();
    }
    EXPECT_EQ(history->LineCount(), kEpisodes * perEpisode);
    const std::string kept = History();
    EXPECT_EQ(kept.substr(0, firstEpisode.size()), firstEpisode);
    EXPECT_EQ(std::count(kept.begin(), kept.end(), '\n'), kEpisodes * perEpisode - 1);
}

TEST_F(MainWindowTest, StartEngagedEngagesOnceStartUpCompletes) {
    Start([](Settings& s) { s.SetBool(kStartEngaged, true); });
    EXPECT_TRUE(window->Controls().checkBoxEngage->isChecked());
    EXPECT_TRUE(window->Controls().Action(Command::Engage)->isChecked());
    EXPECT_TRUE(engine->Scheduler().Schedule().engaged);
}

// The morning report asks by itself at a restore (from hidden or minimised) and at engage, without
// holding the engage; the menu opens it too. The journal's windows read the wall clock, so the
// nights lie in the real past.
TEST_F(MainWindowTest, TheMorningReportAsksAtRestoreAndAtEngage) {
    FakeJournalStore journal;
    const int64_t twoDaysAgo = QDateTime::currentSecsSinceEpoch() - 2 * 86400;
    const auto addDueNight = [&] {
        const auto id = static_cast<int64_t>(journal.nights.size()) + 1;
        journal.nights.push_back(MakeNight(id, twoDaysAgo + id * 60, twoDaysAgo + 8 * 3600, 2));
        return id;
    };
    addDueNight();
    environment.journal = &journal;
    Start();
    const MainWindowControls& c = window->Controls();
    const auto report = [&] { return window->findChild<MorningReportDialog*>(); };
    EXPECT_EQ(report(), nullptr);  // start-up alone does not ask
    for (const char* name :
         {"MorningReportMenuItem", "ProgressMenuItem", "ExportJournalMenuItem"}) {
        EXPECT_TRUE(FindItem(name)->isEnabled()) << name;
    }

    struct Trigger {
        const char* what;
        std::function<void()> run;
    };
    const Trigger triggers[] = {
        {"restored from hidden",
         [&] {
             window->hide();
             window->show();
         }},
        {"restored from minimised",
         [&] {
             window->showMinimized();
             window->showNormal();
         }},
        {"the engage box", [&] { c.checkBoxEngage->click(); }},
        {"the tray's engage item", [&] { c.Action(Command::Engage)->trigger(); }},
    };
    for (const Trigger& trigger : triggers) {
        SCOPED_TRACE(trigger.what);
        const int64_t night = addDueNight();  // each night is asked about once
        trigger.run();
        ASSERT_NE(report(), nullptr);
        EXPECT_TRUE(report()->isVisible());
        EXPECT_EQ(report()->NightId(), night);
        report()->reject();
        if (c.checkBoxEngage->isChecked()) {
            EXPECT_TRUE(engine->Schedule().engaged);
            addDueNight();
            c.checkBoxEngage->click();  // disengaging does not ask
            EXPECT_FALSE(report()->isVisible());
        }
    }
    // The menu asks at any time.
    FindItem("MorningReportMenuItem")->trigger();
    EXPECT_TRUE(report()->isVisible());
}

TEST_F(MainWindowTest, ASoundThatCannotPlayIsReportedAndTheMessageStillPlays) {
    Start();
    audio.openFailures[chime] = DeviceResult::Failure(263, "The file cannot be played");
    window->Controls().Action(Command::SimulateEpisode)->trigger();

    const std::string history = History();
    EXPECT_NE(history.find("Triggering manual episode test on Sat Dec 12, 2026 at 11:30pm."),
              std::string::npos);
    EXPECT_NE(history.find("ERROR: 263 - The file cannot be played"), std::string::npos);
    EXPECT_EQ(audio.Lines("play"), std::vector<std::string>{message});
    EXPECT_FALSE(engine->Scheduler().Schedule().triggering);
    const std::string log = ReadFile(config + "OperationsLog.txt");
    EXPECT_NE(log.find("] ERROR: 263 - The file cannot be played"), std::string::npos);

    // The options dialog's log page, made later, shows the file as it stands.
    window->Controls().Action(Command::EditOptions)->trigger();
    const QString page = Dialog().RichEditLog()->toPlainText();
    EXPECT_TRUE(page.startsWith("::: [ Starting Somnicue v."));
    EXPECT_TRUE(page.endsWith("] ERROR: 263 - The file cannot be played"));
}

// From the main menu (or its window shortcut) and from the tray menu alike, mid-episode.
TEST_F(MainWindowTest, ImAwakeStopsTheEpisodeAndDisengages) {
    Start();
    for (QAction* item : {FindItem("ImAwakeMenuItem"), TrayItem("ImAwakeMenuItem")}) {
        ASSERT_NE(item, nullptr);
        window->Controls().checkBoxEngage->setChecked(true);
        window->Controls().Action(Command::SimulateEpisode)->trigger();
        ASSERT_NE(audio.PlayingDevice(), nullptr);
        item->trigger();
        EXPECT_EQ(audio.PlayingDevice(), nullptr);
        EXPECT_TRUE(engine->Queue().PendingSounds().empty());  // the message never plays
        EXPECT_FALSE(window->Controls().checkBoxEngage->isChecked());
        EXPECT_FALSE(window->Controls().Action(Command::Engage)->isChecked());
        EXPECT_FALSE(timer.IsRunning());
    }
    EXPECT_EQ(window->Controls().Action(Command::ImAwake)->shortcut(), QKeySequence("Ctrl+I"));
    EXPECT_EQ(window->Controls().Action(Command::ImAwake)->shortcutContext(), Qt::WindowShortcut);
    const std::string line =
        "I'm awake: sounds stopped and disengaged for the rest of the night on Sat Dec 12, 2026 "
        "at 11:30pm.";
    EXPECT_NE(History().find(line), std::string::npos);
    EXPECT_NE(ReadFile(config + "OperationsLog.txt").find("] " + line), std::string::npos);
}

// While the soft tones look for sleep onset, any key or click in the window answers them, and
// the keys keep their own work (Ctrl+I is still "I'm awake").
TEST_F(MainWindowTest, AnyKeyOrClickInTheWindowAnswersTheSoftTones) {
    Start([](Settings& settings) {
        settings.SetInt(kNightPlan, kPlanSleepWindows);
        settings.SetInt(kReplyToneDelayMinutes, 0);
    });
    const auto answers = [&] {
        const std::string log = ReadFile(config + "OperationsLog.txt");
        long count = 0;
        for (size_t at = 0; (at = log.find("Reply tone answered.", at)) != std::string::npos;
             ++at) {
            ++count;
        }
        return count;
    };
    QTest::keyClick(window.get(), Qt::Key_A);
    EXPECT_EQ(answers(), 0);  // not engaged: nothing to answer
    window->Controls().checkBoxEngage->setChecked(true);
    timer.Advance(5);
    ASSERT_EQ(audio.Lines("play").size(), 1u);  // the first soft tone
    QTest::keyClick(window->Controls().eventHistory, Qt::Key_Space);
    EXPECT_EQ(answers(), 1);
    ASSERT_TRUE(audio.EndPlaying());
    timer.Advance(240);
    ASSERT_EQ(audio.Lines("play").size(), 2u);  // the next tone
    QTest::mouseClick(window->Controls().eventHistory->viewport(), Qt::LeftButton);
    EXPECT_EQ(answers(), 2);
    QTest::keyClick(window.get(), Qt::Key_I, Qt::ControlModifier);
    EXPECT_FALSE(engine->Engaged());
}

// From the Tools menu and from the Sound Volumes page; cancelled, it changes no setting.
TEST_F(MainWindowTest, FindMyVolumeOpensFromTheToolsMenuAndTheVolumesPage) {
    Start();
    FindItem("MainMenuEditOptions")->trigger();
    auto* pageButton = Dialog().findChild<QPushButton*>("ButtonFindVolume");
    ASSERT_NE(pageButton, nullptr);
    const std::function<void()> openers[] = {
        [&] { window->Controls().Action(Command::FindMyVolume)->trigger(); },
        [&] { pageButton->click(); },
    };
    for (const auto& open : openers) {
        QString shown;
        QTimer::singleShot(0, [&] {
            QWidget* dialog = QApplication::activeModalWidget();
            if (dialog != nullptr) {
                shown = dialog->objectName();
                dialog->findChild<QPushButton*>("ButtonStart")->click();
                static_cast<QDialog*>(dialog)->reject();
            }
        });
        open();
        EXPECT_EQ(shown, "FindVolumeDialog");
        EXPECT_EQ(audio.Lines("volume"), std::vector<std::string>{chime + " 10"});  // 1 %
        EXPECT_EQ(audio.PlayingDevice(), nullptr);  // the chime stops with the dialog
        audio.log.clear();
    }
    EXPECT_EQ(engine->CurrentSettings().Int(kChimeVolume), 100);
    EXPECT_EQ(engine->CurrentSettings().Int(kVolumeCap), 100);
}

// A level found and applied is kept in the settings file at once, and the window says what was
// set; the first start's greeting and the "not engaged" status line are there beforehand.
TEST_F(MainWindowTest, FindMyVolumeSavesTheVolumesItSetsAndSaysSo) {
    Start();
    EXPECT_NE(History().find("Welcome: set the times in Edit > Edit Options"), std::string::npos);
    EXPECT_EQ(window->Controls().statusPanel->text(),
              "Not engaged: tick \"Engage Somnicue\" at bedtime.");
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (dialog != nullptr) {
            dialog->findChild<QPushButton*>("ButtonStart")->click();
            dialog->findChild<QPushButton*>("ButtonHeard")->click();
            dialog->accept();
        }
    });
    window->Controls().Action(Command::FindMyVolume)->trigger();
    const std::string said = "Volumes set to 1\u00a0%, never louder than 4\u00a0%.";
    EXPECT_EQ(window->Controls().statusPanel->text().toStdString(), said);
    EXPECT_NE(History().find(said), std::string::npos);
    const std::string file = ReadFile(config + "Somnicue.ini");
    EXPECT_NE(file.find("NumberEditVolumeChimeFile.Value=1\n"), std::string::npos) << file;
    EXPECT_NE(file.find("NumberEditVolumeCap.Value=4\n"), std::string::npos) << file;
}

// Not modal: the window stays usable while the training plays the night's own cue; a window
// closed during a session ends it and its sound.
TEST_F(MainWindowTest, PreSleepTrainingOpensBesideTheWindowAndPlaysTheNightsCue) {
    Start();
    window->Controls().Action(Command::PreSleepTraining)->trigger();
    auto* training = window->findChild<QDialog*>("TrainingDialog");
    ASSERT_NE(training, nullptr);
    EXPECT_TRUE(training->isVisible());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);

    training->findChild<QPushButton*>("ButtonStart")->click();
    // This program folder has no instructions: that is reported, and the cue follows.
    ASSERT_TRUE(WaitUntil([&] { return audio.PlayingDevice() != nullptr; }));
    EXPECT_EQ(audio.PlayingDevice()->path(), chime);
    EXPECT_NE(History().find("Sound file not found: '" + program + "Sounds/Training/welcome.mp3'."),
              std::string::npos);
    window.reset();
    EXPECT_EQ(audio.PlayingDevice(), nullptr);
}

TEST_F(MainWindowTest, EditOptionsSavesTheSettingsAndShowsTheDialogOnce) {
    Start();
    const std::string file = config + "Somnicue.ini";
    std::filesystem::remove(file);
    window->Controls().Action(Command::EditOptions)->trigger();
    ASSERT_TRUE(std::filesystem::exists(file));
    EXPECT_TRUE(Dialog().isVisible());
    EXPECT_EQ(Dialog().windowTitle(), "Somnicue Options");

    // Already open: the tray's item changes nothing, not even the file.
    std::filesystem::remove(file);
    TrayItem("MainMenuEditOptions")->trigger();
    EXPECT_FALSE(std::filesystem::exists(file));
}

TEST_F(MainWindowTest, CloseButtonHidesWhenAskedButExitAlwaysSavesTheSettings) {
    Start([](Settings& s) { s.SetBool(kCloseToTray, true); });
    const std::string file = config + "Somnicue.ini";
    std::filesystem::remove(file);
    engine->CurrentSettings().SetInt(kFirstEpisodeMinutes, 77);

    window->close();  // the close button
    EXPECT_FALSE(engine->ExitRequested());
    EXPECT_FALSE(std::filesystem::exists(file));

    // Exit from the tray while the window is hidden.
    window->hide();
    window->Controls().Action(Command::Exit)->trigger();
    EXPECT_TRUE(engine->ExitRequested());
    EXPECT_NE(ReadFile(file).find("NumberEditFirstEpisodeMinutes.Value=77"), std::string::npos);
}

// Answers the question asked when an engaged night would end, with the button of this caption;
// notes every question seen.
class CloseQuestionAnswerer {
public:
    explicit CloseQuestionAnswerer(QString button) : button_(std::move(button)) {
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            for (QWidget* widget : QApplication::topLevelWidgets()) {
                auto* box = qobject_cast<QMessageBox*>(widget);
                if (box == nullptr || !box->isVisible()) {
                    continue;
                }
                asked << box->text();
                buttons.clear();
                for (QAbstractButton* b : box->buttons()) {
                    buttons << b->text();
                }
                defaultButton = box->defaultButton() ? box->defaultButton()->text() : QString();
                for (QAbstractButton* b : box->buttons()) {
                    if (b->text() == button_) {
                        b->click();
                    }
                }
            }
        });
        timer_.start(10);
    }
    QStringList asked;
    QStringList buttons;
    QString defaultButton;

private:
    QString button_;
    QTimer timer_;
};

// Closed by the user while engaged, with "Close button minimizes" off: one question, whose
// answers keep the night running, end it, or change nothing. With no tray here (offscreen), the
// window that keeps running is minimised, and the answer says so.
TEST_F(MainWindowTest, ClosingTheWindowWhileEngagedAsksOnce) {
    const QString question = "Somnicue is engaged. If it quits, tonight's cues will not play.";
    const struct {
        const char* answer;
        bool exits;
        bool hidden;
    } cases[] = {
        {"Keep running (minimised)", false, true},
        {"Cancel", false, false},
        {"Quit", true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        Start();
        window->Controls().checkBoxEngage->setChecked(true);
        CloseQuestionAnswerer answerer(c.answer);
        window->close();  // the title bar's close button, Alt+F4
        EXPECT_EQ(answerer.asked, QStringList{question});
        EXPECT_EQ(answerer.buttons.size(), 3);
        EXPECT_EQ(answerer.defaultButton, "Keep running (minimised)");
        EXPECT_EQ(engine->ExitRequested(), c.exits);
        EXPECT_EQ(!window->isVisible() || window->isMinimized(), c.hidden);
        if (!c.exits) {
            EXPECT_TRUE(engine->Schedule().engaged);
        }
    }

    // Not engaged: it closes without a word.
    Start();
    CloseQuestionAnswerer quiet("Cancel");
    window->close();
    EXPECT_TRUE(quiet.asked.isEmpty());
    EXPECT_TRUE(engine->ExitRequested());
}

// Exits that the user or the desktop asked for outright never ask.
TEST_F(MainWindowTest, ExitSignalsAndTheSessionsEndNeverAsk) {
    const struct {
        const char* name;
        std::function<void(MainWindow&)> exit;
    } cases[] = {
        {"File > Exit", [](MainWindow& w) { w.Controls().Action(Command::Exit)->trigger(); }},
        {"tray Exit", [](MainWindow& w) { TrayItemOf(w, "ExitItem")->trigger(); }},
        {"signal", [](MainWindow& w) { w.ExitOnSignal(); }},
        {"session end", [](MainWindow& w) { w.SessionEnding(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Start();
        window->Controls().checkBoxEngage->setChecked(true);
        CloseQuestionAnswerer answerer("Cancel");
        c.exit(*window);
        EXPECT_TRUE(answerer.asked.isEmpty());
        EXPECT_TRUE(engine->ExitRequested());
        EXPECT_FALSE(window->isVisible());
    }
    // The signal ended every event loop of this thread, and one started later would return at
    // once: the application's own loop, run and left, clears that for the tests that follow.
    QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
    QCoreApplication::exec();
}

TEST_F(MainWindowTest, TheSessionEndingExitsAndSavesEvenWithTheCloseButtonHiding) {
    Start([](Settings& s) { s.SetBool(kCloseToTray, true); });
    const std::string file = config + "Somnicue.ini";
    std::filesystem::remove(file);

    // Asked for its data (a checkpoint, or a log-out that may yet be cancelled): saved, running.
    engine->CurrentSettings().SetInt(kSubsequentMinutes, 41);
    window->CommitSessionData();
    EXPECT_NE(ReadFile(file).find("NumberEditSubsequentMinutes.Value=41"), std::string::npos);
    EXPECT_TRUE(engine->IsRunningNormally());

    engine->CurrentSettings().SetInt(kSubsequentMinutes, 42);
    window->SessionEnding();
    EXPECT_FALSE(engine->IsRunningNormally());
    EXPECT_NE(ReadFile(config + "Somnicue.ini").find("NumberEditSubsequentMinutes.Value=42"),
              std::string::npos);
}

TEST_F(MainWindowTest, AnOptionAndTheDialogPlaceAcceptedInTheDialogSurviveARestart) {
    Start();
    window->Controls().Action(Command::EditOptions)->trigger();
    auto* minutes = Dialog().findChild<QSpinBox*>("NumberEditFirstEpisodeMinutes");
    ASSERT_NE(minutes, nullptr);
    minutes->setValue(240);
    // On the 800 x 600 test screen, no lower than the dialog's pages need.
    const int height = std::max(550, Dialog().minimumHeight());
    Dialog().setGeometry(150, 40, 640, height);
    Dialog().findChild<QPushButton*>("ButtonAccept")->click();
    EXPECT_FALSE(Dialog().isVisible());
    window->Controls().Action(Command::Exit)->trigger();
    window.reset();
    engine.reset();
    EXPECT_NE(ReadFile(config + "Somnicue.ini").find("NumberEditFirstEpisodeMinutes.Value=240"),
              std::string::npos);

    Start();
    window->Controls().Action(Command::EditOptions)->trigger();
    EXPECT_EQ(Dialog().findChild<QSpinBox*>("NumberEditFirstEpisodeMinutes")->value(), 240);
    EXPECT_EQ(Dialog().geometry(), QRect(150, 40, 640, height));
}

// The window opens wholly inside the screen's work area with room for its title bar, whatever
// platform or screen stored its place (Wayland stores 0, 0 for every window); a place that fits
// is kept as stored.
TEST_F(MainWindowTest, TheWindowOpensOnTheScreenWithItsTitleBarWhateverPlaceWasStored) {
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    const struct {
        const char* what;
        std::string stored;
        bool kept;
    } cases[] = {
        {"nothing stored", "", false},
        {"stored on Wayland", "FloatLeft=0\nFloatTop=0\nFloatWidth=400\nFloatHeight=300\n", false},
        {"past the bottom right",
         "FloatLeft=" + std::to_string(area.right() - 100) + "\nFloatTop=" +
             std::to_string(area.bottom() - 100) + "\nFloatWidth=400\nFloatHeight=300\n",
         false},
        {"larger than the screen", "FloatLeft=20\nFloatTop=40\nFloatWidth=3000\nFloatHeight=2000\n",
         false},
        {"inside the screen", "FloatLeft=100\nFloatTop=120\nFloatWidth=400\nFloatHeight=300\n",
         true},
    };
    for (const auto& c : cases) {
        std::filesystem::create_directories(config);
        WriteFile(config + "Somnicue.ini", "[MainForm.rsPropSaver]\nPlace=4\n" + c.stored);
        Start();
        const QRect placed = window->geometry();
        EXPECT_TRUE(area.contains(window->frameGeometry())) << c.what;
        EXPECT_GE(placed.top() - area.top(), 20) << c.what;  // the title bar's room
        if (c.kept) {
            EXPECT_EQ(placed, QRect(100, 120, 400, 300)) << c.what;
        }
        window.reset();
        engine.reset();
    }
}

// A window docked through the INI file stays docked through Apply in the options dialog and a
// reload of the settings, and floats again when the file says so.
TEST_F(MainWindowTest, ADockedWindowKeepsItsDockThroughApplyAndAReload) {
    std::filesystem::create_directories(config);
    const std::string docked =
        "[MainForm.rsPropSaver]\nPlace=0\nDockWidth=300\nFloatLeft=600\nFloatTop=400\n"
        "FloatWidth=400\nFloatHeight=300\n[OptionsForm.rsPropSaver]\n"
        "CheckBoxAllowDocking.Checked=True\n";
    WriteFile(config + "Somnicue.ini", docked);
    Start();
    const QRect area = window->screen()->availableGeometry();
    // Along the left edge, 300 wide, as high as the screen (the test platform may offset the
    // window by its frame's few pixels).
    const auto isDocked = [&] {
        const QRect g = window->geometry();
        return g.width() == 300 && g.height() == area.height() && g.left() - area.left() <= 2 &&
               g.left() >= area.left();
    };
    EXPECT_TRUE(isDocked()) << window->geometry().x() << "," << window->geometry().width();
    EXPECT_FALSE(window->menuBar()->isVisible());

    window->Controls().Action(Command::EditOptions)->trigger();
    Dialog().findChild<QPushButton*>("ButtonApply")->click();
    EXPECT_FALSE(window->menuBar()->isVisible());
    Dialog().findChild<QPushButton*>("ButtonAccept")->click();
    EXPECT_FALSE(window->menuBar()->isVisible());
    EXPECT_TRUE(isDocked());

    engine->SettingsFile().LoadSettings();
    EXPECT_TRUE(isDocked()) << window->geometry().x() << "," << window->geometry().width();
    EXPECT_FALSE(window->menuBar()->isVisible());

    // Floating again: the rectangle from the file, fitted to the screen.
    std::string floating = docked;
    floating.replace(floating.find("Place=0"), 7, "Place=4");
    WriteFile(config + "Somnicue.ini", floating);
    engine->SettingsFile().LoadSettings();
    EXPECT_TRUE(window->menuBar()->isVisible());
    EXPECT_TRUE(area.contains(window->geometry())) << window->geometry().x();
    EXPECT_EQ(window->geometry().size(), QSize(400, 300));
}

// Whatever box set-up shows runs an event loop; start-up must still wait until set-up is done, so
// that it starts the night with the loaded settings.
TEST_F(MainWindowTest, StartUpCompletesOnlyAfterSetUpWhateverBoxesAppear) {
    const struct {
        const char* what;
        std::function<void(const std::string& config)> make;
    } cases[] = {
        {"operations log is a folder",
         [](const std::string& c) {
             std::filesystem::create_directories(c + "OperationsLog.txt");
         }},
        {"settings file cannot be read",
         [](const std::string& c) {
             WriteFile(c + "Somnicue.ini", "[OptionsForm.rsPropSaver]\n");
             std::filesystem::resize_file(c + "Somnicue.ini", 17 * 1024 * 1024);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        window.reset();
        engine.reset();
        std::filesystem::remove_all(config);
        std::filesystem::create_directories(config);
        WriteFile(config + "Somnicue.ini",
                  "[OptionsForm.rsPropSaver]\nCheckBoxStartEngaged.Checked=True\n");
        c.make(config);
        spinningMessages.shown.clear();
        spinningMessages.startupCompleteWhenShown.clear();
        Start();
        ASSERT_FALSE(spinningMessages.shown.empty());
        for (bool complete : spinningMessages.startupCompleteWhenShown) {
            EXPECT_FALSE(complete);
        }
        if (c.what == std::string("operations log is a folder")) {
            // The loaded "Engage ... as soon as program starts" is followed.
            EXPECT_TRUE(engine->Scheduler().Schedule().engaged);
        }
    }
}

// The history shows its newest line also after the intro panel changed its height.
TEST_F(MainWindowTest, TheHistoryKeepsFollowingNewLinesAfterTheIntroPanelToggles) {
    Start();
    QScrollBar* bar = window->Controls().eventHistory->verticalScrollBar();
    for (int i = 0; i < 60; ++i) {
        engine->ReportError("line " + std::to_string(i));
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(bar->value(), bar->maximum());
    for (bool hide : {false, true, false}) {
        engine->CurrentSettings().SetBool(kHideIntroPanel, hide);
        engine->SettingsFile().ApplySettings(kPlaceFloating);
        QCoreApplication::processEvents();
        engine->ReportError("after toggling");
        QCoreApplication::processEvents();
        EXPECT_GT(bar->maximum(), 0);
        EXPECT_EQ(bar->value(), bar->maximum()) << "intro hidden: " << hide;
    }
}

// At the smallest size the window allows, the intro text, the Reset/Engage row and the history
// lie one below the other.
TEST_F(MainWindowTest, AtTheSmallestSizeTheIntroPanelLeavesTheControlsFree) {
    Start();
    engine->CurrentSettings().SetBool(kHideIntroPanel, false);
    engine->SettingsFile().ApplySettings(kPlaceFloating);
    window->resize(1, 1);  // as small as allowed
    QCoreApplication::processEvents();
    const MainWindowControls& c = window->Controls();
    EXPECT_GE(window->width(), 240);
    EXPECT_GE(window->height(), 160);
    const QRect intro = c.introText->geometry();
    const QRect row = c.panelMainControls->geometry();
    const QRect history = c.eventHistory->geometry();
    EXPECT_LE(intro.bottom(), row.top());
    EXPECT_EQ(row.height(), 35);
    EXPECT_LE(row.bottom(), history.top());
    EXPECT_GT(history.height(), 0);
    EXPECT_LE(history.bottom(), c.mainPanel->height());
}

// The options dialog's log page shows the start of its lines, on the history's pale yellow.
TEST_F(MainWindowTest, TheLogPageStartsScrolledLeftInTheHistoryColours) {
    Start();
    engine->ReportError("a long line " + std::string(600, 'x'));
    window->Controls().Action(Command::EditOptions)->trigger();
    OptionsWindow& form = Dialog();
    form.OptionTreePageControl()->setCurrentWidget(form.Control("TabSheetLog"));
    QCoreApplication::processEvents();
    QPlainTextEdit* log = form.RichEditLog();
    EXPECT_GT(log->horizontalScrollBar()->maximum(), 0);
    EXPECT_EQ(log->horizontalScrollBar()->value(), 0);
    EXPECT_EQ(log->palette().color(QPalette::Base),
              window->Controls().eventHistory->palette().color(QPalette::Base));
}

// Under a dark desktop theme the history and the log take a dark, warm look; the light theme
// keeps the tool tips' pale yellow.
TEST_F(MainWindowTest, UnderADarkThemeTheHistoryAndTheLogAreDarkAndWarm) {
    const QPalette light = QApplication::palette();
    QPalette dark = light;
    dark.setColor(QPalette::Window, QColor(0x35, 0x35, 0x35));
    dark.setColor(QPalette::WindowText, QColor(0xee, 0xee, 0xee));
    dark.setColor(QPalette::Base, QColor(0x2d, 0x2d, 0x2d));
    dark.setColor(QPalette::Text, QColor(0xee, 0xee, 0xee));
    // A dark theme's tool tips are not always dark: this one keeps them pale yellow.
    dark.setColor(QPalette::ToolTipBase, QColor(0xff, 0xff, 0xdc));
    dark.setColor(QPalette::ToolTipText, QColor(0, 0, 0));
    QApplication::setPalette(dark);
    struct RestorePalette {
        QPalette palette;
        ~RestorePalette() { QApplication::setPalette(palette); }
    } restore{light};

    Start();
    window->Controls().Action(Command::EditOptions)->trigger();
    for (const QWidget* view : {static_cast<QWidget*>(window->Controls().eventHistory),
                                static_cast<QWidget*>(Dialog().RichEditLog())}) {
        const QColor base = view->palette().color(QPalette::Base);
        const QColor text = view->palette().color(QPalette::Text);
        EXPECT_LT(base.lightness(), 64) << view->objectName().toStdString();
        EXPECT_GT(base.red(), base.blue()) << "warm";
        EXPECT_GT(text.lightness(), 160) << "readable";
        EXPECT_GT(text.red(), text.blue()) << "warm";
    }

    QApplication::setPalette(light);
    Start();
    EXPECT_EQ(window->Controls().eventHistory->palette().color(QPalette::Base),
              light.color(QPalette::ToolTipBase));
}

// The help page describes every menu item and every option the user can see, by its caption,
// and none that the dialog does not show.
TEST_F(MainWindowTest, TheHelpPageNamesEveryVisibleMenuItemAndOption) {
    Start();
    QString page = QString::fromStdString(ReadFile(SourceFile("data/Somnicue.html")));
    page.remove(QRegularExpression("<[^>]*>"));
    page.replace("&gt;", ">").replace("&lt;", "<").replace("&amp;", "&").replace("&nbsp;", " ");
    page = page.simplified();
    const auto caption = [](QString text) {
        text.remove('&');
        // A field's caption up to its range or default: "Fade-in of each sound, in milliseconds".
        for (const QString& end : {QString(" ("), QString(";"), QString(":")}) {
            if (const qsizetype at = text.indexOf(end); at > 0) {
                text.truncate(at);
            }
        }
        return text.simplified();
    };

    QStringList missing;
    const auto check = [&](const QString& text) {
        if (!text.isEmpty() && !page.contains(caption(text))) {
            missing << caption(text);
        }
    };
    for (QMenu* menu : window->findChildren<QMenu*>()) {
        for (const QAction* item : menu->actions()) {
            if (item->isVisible() && !item->isSeparator()) {
                check(item->text());
            }
        }
    }
    window->Controls().Action(Command::EditOptions)->trigger();
    OptionsWindow& form = Dialog();
    QTreeWidget* tree = form.OptionTreeTreeView();
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        QWidget* shown = form.OptionTreePageControl()->widget(i);
        check(tree->topLevelItem(i)->text(0));
        for (const QCheckBox* box : shown->findChildren<QCheckBox*>()) {
            if (box->isVisibleTo(shown)) {
                check(box->text());
            }
        }
        for (const QLabel* label : shown->findChildren<QLabel*>()) {
            // Captions of fields, not the pages' paragraphs.
            if (label->isVisibleTo(shown) && label->text().size() < 90) {
                check(label->text());
            }
        }
        for (const QPushButton* button : shown->findChildren<QPushButton*>()) {
            if (button->isVisibleTo(shown)) {
                check(button->text());
            }
        }
    }
    for (const char* name : {"ButtonAccept", "ButtonCancel", "ButtonApply", "ButtonHelp"}) {
        check(static_cast<QPushButton*>(form.Control(name))->text());
    }
    for (QMenu* menu : form.findChildren<QMenu*>()) {
        for (const QAction* item : menu->actions()) {
            check(item->text());
        }
    }
    check(form.RichEditLog()->actions().constFirst()->text());
    EXPECT_TRUE(missing.isEmpty()) << missing.join(" | ").toStdString();

    // Options the dialog does not show are not described.
    for (const char* hidden : {"Automatically hide alert box", "Add extra debug info",
                               "Changes act at once", "Allow Docking"}) {
        EXPECT_FALSE(page.contains(hidden)) << hidden;
    }
}

}  // namespace

// Every control of the main window and of the windows it opens has a name a screen reader can
// read, and every button and check box an access letter of its own within its window or page.
TEST_F(MainWindowTest, EveryControlHasANameAndEveryButtonAnAccessLetter) {
    FakeJournalStore journal;
    const int64_t twoDaysAgo = QDateTime::currentSecsSinceEpoch() - 2 * 86400;
    journal.nights.push_back(MakeNight(1, twoDaysAgo, twoDaysAgo + 8 * 3600, 2));
    environment.journal = &journal;
    Start([](Settings& settings) { settings.SetBool(kHideIntroPanel, false); });
    const auto buttonsOf = [](const QWidget& widget) {
        const QList<QAbstractButton*> found = widget.findChildren<QAbstractButton*>();
        return std::vector<QAbstractButton*>(found.begin(), found.end());
    };
    const auto check = [&](const QWidget& shown, const QMenuBar* menus) {
        EXPECT_EQ(UnnamedControls(shown).join("; ").toStdString(), "")
            << shown.objectName().toStdString();
        EXPECT_EQ(AccessLetterFaults(buttonsOf(shown), menus).join("; ").toStdString(), "")
            << shown.objectName().toStdString();
    };
    check(*window, window->menuBar());

    FindItem("MainMenuEditOptions")->trigger();
    OptionsWindow& options = Dialog();
    EXPECT_EQ(UnnamedControls(options).join("; ").toStdString(), "");
    std::vector<QAbstractButton*> bar;
    for (const char* name : {"ButtonAccept", "ButtonCancel", "ButtonApply", "ButtonHelp"}) {
        bar.push_back(options.findChild<QAbstractButton*>(name));
    }
    auto* pages = options.findChild<QStackedWidget*>("OptionTreePageControl");
    ASSERT_NE(pages, nullptr);
    for (int i = 0; i < pages->count(); ++i) {
        std::vector<QAbstractButton*> buttons = buttonsOf(*pages->widget(i));
        buttons.insert(buttons.end(), bar.begin(), bar.end());
        EXPECT_EQ(AccessLetterFaults(buttons, options.menuBar()).join("; ").toStdString(), "")
            << pages->widget(i)->objectName().toStdString();
    }

    window->Controls().Action(Command::PreSleepTraining)->trigger();
    auto* training = window->findChild<QDialog*>("TrainingDialog");
    ASSERT_NE(training, nullptr);
    check(*training, nullptr);

    window->Controls().Action(Command::MorningReport)->trigger();
    auto* report = window->findChild<MorningReportDialog*>();
    ASSERT_NE(report, nullptr);
    check(*report, nullptr);

    bool volumeChecked = false;
    QTimer::singleShot(0, [&] {
        if (QWidget* dialog = QApplication::activeModalWidget()) {
            check(*dialog, nullptr);
            volumeChecked = true;
            static_cast<QDialog*>(dialog)->reject();
        }
    });
    window->Controls().Action(Command::FindMyVolume)->trigger();
    EXPECT_TRUE(volumeChecked);
}
