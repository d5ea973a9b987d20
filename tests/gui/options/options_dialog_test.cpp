#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QSplitter>
#include <QStackedWidget>
#include <QTest>
#include <QTreeWidget>
#include <algorithm>
#include <climits>
#include <filesystem>
#include <map>
#include <memory>
#include <stdexcept>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "core/config/settings_manager.h"
#include "core/sound/sound_lists.h"
#include "gui/options/desktop_limits.h"
#include "gui/options/options_binding.h"
#include "gui/options/options_controller.h"
#include "gui/options/options_window.h"
#include "support/qt_wait.h"
#include "support/settings_fakes.h"
#include "support/temp_dir.h"

namespace {

// Applying records the sound lists' check boxes, as the night engine does.
struct SoundListsFollower : SettingsFollower {
    explicit SoundListsFollower(SoundLists& lists) : lists(lists) {}
    void FollowSettings(long long) override { lists.RecordSoundListChecks(); }
    SoundLists& lists;
};

DisabledFileList LinesOf(Settings& settings, LinesKey key) {
    return {
        [&settings, key] { return settings.Lines(key); },
        [&settings, key](const std::vector<std::string>& lines) { settings.SetLines(key, lines); }};
}

// One running program's worth of settings, sound lists and options dialog over a temporary
// configuration folder with two chimes and one message.
struct Program {
    explicit Program(const TempDir& dir) {
        folders.dataFolder = dir.path();
        folders.settingsFile = dir.file("Somnicue.ini");
        manager.AddFollower(&follower);
        lists.SetSoundFolders(dir.file("Sounds"), dir.file("Sounds"));
        controller = std::make_unique<OptionsController>(form, settings, manager, lists,
                                                         OptionsController::Hooks{});
        manager.SetFileChooser(&chooser);  // in place of the real file dialogs
        manager.LoadSettings();
    }

    template <typename W>
    W* Control(const char* name) {
        auto* control = qobject_cast<W*>(form.Control(name));
        EXPECT_NE(control, nullptr) << name;
        return control;
    }
    void Click(const char* button) { Control<QPushButton>(button)->click(); }

    Settings settings;
    AppFolders folders;
    FakeMessages messages;
    FakeAutostart autostart;
    FakeChooser chooser;
    SettingsManager manager{settings, folders, messages, autostart, "/opt/somnicue/somnicue"};
    SoundLists lists{{LinesOf(settings, kDisabledChimes), LinesOf(settings, kDisabledMessages),
                      [] {}, [] {}, [](const std::string&, int) {}}};
    SoundListsFollower follower{lists};
    OptionsWindow form;
    std::unique_ptr<OptionsController> controller;
};

class OptionsDialogTest : public testing::Test {
protected:
    OptionsDialogTest() {
        std::filesystem::create_directories(dir.file("Sounds/Chimes"));
        std::filesystem::create_directories(dir.file("Sounds/Messages"));
        WriteFile(dir.file("Sounds/Chimes/bell.mp3"), "");
        WriteFile(dir.file("Sounds/Chimes/gong.mp3"), "");
        WriteFile(dir.file("Sounds/Messages/dreaming.mp3"), "");
    }

    std::string SettingsFile() { return ReadFile(dir.file("Somnicue.ini")); }

    TempDir dir;
};

}  // namespace

TEST_F(OptionsDialogTest, TreeAndPagesSelectEachOther) {
    Program program(dir);
    QTreeWidget* tree = program.form.OptionTreeTreeView();
    QStackedWidget* pages = program.form.OptionTreePageControl();
    ASSERT_EQ(tree->topLevelItemCount(), 8);
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        QTreeWidgetItem* node = tree->topLevelItem(i);
        tree->setCurrentItem(node);
        EXPECT_EQ(pages->currentWidget()->windowTitle(), node->text(0));
    }
    EXPECT_EQ(tree->topLevelItem(3)->text(0), "Sound Volumes ");
    EXPECT_EQ(tree->topLevelItem(4)->text(0), "Night Safety");
    EXPECT_EQ(tree->topLevelItem(5)->text(0), "Night Plan");
    EXPECT_EQ(pages->currentWidget()->objectName(), "TabSheetLog");

    pages->setCurrentWidget(program.form.Control("TabSheetSoundVolume"));
    EXPECT_EQ(tree->currentItem()->text(0), "Sound Volumes ");
}

TEST_F(OptionsDialogTest, NeverShowingTheTrayIconHidesHideFromTaskbarAtOnce) {
    Program program(dir);
    auto* trayMode = program.Control<QComboBox>("ComboBoxWhenShowTrayIcon");
    auto* hideFromTaskbar = program.Control<QCheckBox>("CheckBoxHideFromTaskbar");
    EXPECT_FALSE(hideFromTaskbar->isHidden());
    trayMode->setCurrentIndex(2);
    EXPECT_TRUE(hideFromTaskbar->isHidden());
    EXPECT_EQ(program.settings.Int(kTrayIconMode), 2);
    trayMode->setCurrentIndex(0);
    EXPECT_FALSE(hideFromTaskbar->isHidden());
}

// The sleep windows' fields are greyed under the timer plan (the alarm's time also while there is
// no alarm), whether the plan is chosen in the list or comes from a loaded file; the cue volume and
// the fair nights serve both plans.
TEST_F(OptionsDialogTest, TheSleepWindowsFieldsAreGreyedUnderTheTimerPlan) {
    Program program(dir);
    auto* plan = program.Control<QComboBox>("ComboBoxNightPlan");
    ASSERT_EQ(plan->count(), 2);
    EXPECT_EQ(plan->itemText(0), "Timer after engaging");
    EXPECT_EQ(plan->itemText(1), "Sleep windows");
    auto* wake = program.Control<QCheckBox>("CheckBoxWakeBackToBed");
    const auto enabled = [&program] {
        QStringList on;
        for (const char* name :
             {"ReplyTonesNote", "NumberEditReplyToneDelayMinutes", "NumberEditReplyToneVolume",
              "NumberEditFirstWindowMinutes", "NumberEditSleepCycleMinutes",
              "CheckBoxWakeBackToBed", "NumberEditWakeBackToBedMinutes", "CheckBoxStepUpCueVolume",
              "ComboBoxFairNights"}) {
            if (program.form.Control(name)->isEnabledTo(&program.form)) {
                on << name;
            }
        }
        return on.join(" ").toStdString();
    };
    const std::string both = "CheckBoxStepUpCueVolume ComboBoxFairNights";
    const std::string windows =
        "ReplyTonesNote NumberEditReplyToneDelayMinutes NumberEditReplyToneVolume "
        "NumberEditFirstWindowMinutes NumberEditSleepCycleMinutes CheckBoxWakeBackToBed";
    EXPECT_EQ(plan->currentIndex(), 0);
    EXPECT_EQ(enabled(), both);
    plan->setCurrentIndex(1);
    EXPECT_EQ(program.settings.Int(kNightPlan), kPlanSleepWindows);
    EXPECT_EQ(enabled(), windows + " " + both);
    wake->setChecked(true);
    EXPECT_EQ(enabled(), windows + " NumberEditWakeBackToBedMinutes " + both);
    plan->setCurrentIndex(0);
    EXPECT_EQ(enabled(), both);

    // A loaded file sets the list with its signals held back: the greying still follows.
    WriteFile(dir.file("night.ini"),
              "[OptionsForm.rsPropSaver]\nComboBoxNightPlan.ItemIndex=1\n"
              "CheckBoxWakeBackToBed.Checked=False\nComboBoxFairNights.ItemIndex=2\n");
    program.chooser.answer = dir.file("night.ini");
    program.form.findChild<QAction*>("MenuLoadSettings")->trigger();
    EXPECT_EQ(plan->currentIndex(), 1);
    EXPECT_EQ(program.Control<QComboBox>("ComboBoxFairNights")->currentText(), "1 night in 3");
    EXPECT_EQ(enabled(), windows + " " + both);
}

TEST_F(OptionsDialogTest, EditsActAtOnceAndCancelReturnsToTheStoredValues) {
    Program program(dir);
    program.controller->Open();
    auto* minutes = program.Control<QSpinBox>("NumberEditFirstEpisodeMinutes");
    EXPECT_EQ(minutes->value(), 180);
    minutes->setValue(200);
    EXPECT_EQ(program.settings.Int(kFirstEpisodeMinutes), 200);  // unsaved edit acts
    program.Click("ButtonApply");
    EXPECT_TRUE(program.form.isVisible());
    program.Click("ButtonCancel");
    EXPECT_FALSE(program.form.isVisible());
    EXPECT_EQ(minutes->value(), 180);
    EXPECT_EQ(program.settings.Int(kFirstEpisodeMinutes), 180);
}

TEST_F(OptionsDialogTest, AcceptSavesAndANewRunShowsTheValue) {
    {
        Program program(dir);
        program.controller->Open();
        program.Control<QSpinBox>("NumberEditFirstEpisodeMinutes")->setValue(95);
        program.Click("ButtonAccept");
        EXPECT_FALSE(program.form.isVisible());
    }
    EXPECT_NE(SettingsFile().find("NumberEditFirstEpisodeMinutes.Value=95"), std::string::npos);
    Program restarted(dir);
    EXPECT_EQ(restarted.Control<QSpinBox>("NumberEditFirstEpisodeMinutes")->value(), 95);
}

// Keys as the window system delivers them (QTest passes them through the shortcuts first).
TEST_F(OptionsDialogTest, EscClosesAnOpenListOnlyAndEnterInAFieldAccepts) {
    Program program(dir);
    program.controller->Open();
    program.form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&program.form));
    auto* minutes = program.Control<QSpinBox>("NumberEditFirstEpisodeMinutes");
    for (const char* name : {"ComboBoxInactiveMemUse", "ComboBoxWhenShowTrayIcon"}) {
        SCOPED_TRACE(name);
        minutes->setValue(200);
        program.Control<QComboBox>(name)->showPopup();
        ASSERT_TRUE(WaitUntil([] { return QApplication::activePopupWidget() != nullptr; }));
        QWidget* popup = QApplication::activePopupWidget();
        QTest::keyClick(popup->focusWidget() != nullptr ? popup->focusWidget() : popup,
                        Qt::Key_Escape);
        EXPECT_TRUE(WaitUntil([] { return QApplication::activePopupWidget() == nullptr; }));
        EXPECT_TRUE(program.form.isVisible());
        EXPECT_EQ(program.settings.Int(kFirstEpisodeMinutes), 200);
    }
    // With no list open, Esc is Cancel.
    QTest::keyClick(minutes, Qt::Key_Escape);
    EXPECT_FALSE(program.form.isVisible());
    EXPECT_EQ(program.settings.Int(kFirstEpisodeMinutes), 180);

    // Enter in a field, on a check box or a closed list accepts (and saves) what it shows.
    const char* fields[] = {"NumberEditFirstEpisodeMinutes", "CheckBoxCloseToTray",
                            "ComboBoxWhenShowTrayIcon"};
    int value = 90;
    for (const char* name : fields) {
        SCOPED_TRACE(name);
        program.controller->Open();
        ASSERT_TRUE(program.form.isVisible());
        ++value;
        minutes->selectAll();
        QTest::keyClicks(minutes, QString::number(value));
        QWidget* field = program.form.Control(name);
        field->setFocus();
        QTest::keyClick(field, Qt::Key_Return);
        EXPECT_FALSE(program.form.isVisible());
        EXPECT_NE(
            SettingsFile().find("NumberEditFirstEpisodeMinutes.Value=" + std::to_string(value)),
            std::string::npos);
    }
}

TEST_F(OptionsDialogTest, AnUncheckedSoundStaysDisabledAfterCancel) {
    Program program(dir);
    program.controller->Open();
    QListWidget* chimes = program.form.ListViewChimes();
    ASSERT_EQ(chimes->count(), 2);
    EXPECT_EQ(chimes->item(1)->text(), "gong");
    chimes->item(1)->setCheckState(Qt::Unchecked);
    program.Click("ButtonCancel");
    EXPECT_EQ(program.settings.Lines(kDisabledChimes), std::vector<std::string>{"gong"});
    EXPECT_FALSE(program.lists.chimes().EntryAt(1)->enabled);

    program.controller->Open();  // the next opening shows the file unchecked
    EXPECT_EQ(chimes->item(1)->checkState(), Qt::Unchecked);
    EXPECT_EQ(chimes->item(0)->checkState(), Qt::Checked);
}

TEST_F(OptionsDialogTest, OpeningTwiceSavesOnlyOnce) {
    Program program(dir);
    program.controller->Open();
    const std::string saved = SettingsFile();
    EXPECT_NE(saved.find("CheckBoxKeepOnTop.Checked=False"), std::string::npos);
    program.Control<QCheckBox>("CheckBoxKeepOnTop")->setChecked(true);
    program.controller->Open();
    EXPECT_EQ(SettingsFile(), saved);
}

TEST_F(OptionsDialogTest, SaveSettingsToATxtNameWritesIni) {
    Program program(dir);
    program.chooser.answer = dir.file("backup.txt");
    program.Control<QSpinBox>("NumberEditHowManyTimesChime")->setValue(3);
    program.form.findChild<QAction*>("MenuItemSaveSettings")->trigger();
    EXPECT_NE(ReadFile(dir.file("backup.ini")).find("NumberEditHowManyTimesChime.Value=3"),
              std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(dir.file("backup.txt")));
    EXPECT_FALSE(std::filesystem::exists(dir.file("Somnicue.ini")));
}

TEST_F(OptionsDialogTest, LoadingAMissingFileChangesNothingButStillApplies) {
    Program program(dir);
    program.Control<QSpinBox>("NumberEditHowManyTimesChime")->setValue(4);
    program.chooser.answer = dir.file("nothing-here.ini");
    program.form.findChild<QAction*>("MenuLoadSettings")->trigger();
    EXPECT_EQ(program.settings.Int(kChimeRepeats), 4);
    EXPECT_TRUE(program.messages.shown.empty());
    EXPECT_EQ(program.autostart.calls.back(), "remove");  // applied once more
}

TEST_F(OptionsDialogTest, DialogPlacementSurvivesARestart) {
    int height = 550;
    {
        Program program(dir);
        program.controller->Open();
        // A place on the 800 x 600 test screen, below the title bar's room, no lower than the
        // dialog's pages need.
        height = std::max(height, program.form.minimumHeight());
        program.form.setGeometry(120, 40, 660, height);
        program.Click("ButtonAccept");
    }
    Program restarted(dir);
    const QRect geometry = restarted.form.geometry();
    EXPECT_EQ(geometry.topLeft(), QPoint(120, 40));
    EXPECT_EQ(geometry.size(), QSize(660, height));
}

// Every option of the settings table is shown by a control of its name, of a widget kind that can
// show its kind, and every control that edits a value is an option; the binding refuses a dialog
// where a control is missing or of an unknown kind.
TEST(OptionsDialogControls, EveryOptionHasAControlOfItsKind) {
    const std::map<SettingKind, QStringList> widgetsFor = {
        {SettingKind::Bool, {"QCheckBox"}},
        {SettingKind::Int, {"QSpinBox", "QComboBox"}},
        {SettingKind::Text, {"QLineEdit"}},
        {SettingKind::Lines, {"QPlainTextEdit"}},
    };
    OptionsWindow form;
    for (const SettingEntry& entry : SettingsTable()) {
        if (entry.section != SettingSection::OptionsWindow) {
            continue;
        }
        const QString name = QString::fromUtf8(entry.control.data(), entry.control.size());
        const QWidget* control = form.Control(name);
        ASSERT_NE(control, nullptr) << "no control for " << entry.control;
        EXPECT_TRUE(widgetsFor.at(entry.kind).contains(control->metaObject()->className()))
            << entry.control << " is a " << control->metaObject()->className();
    }
    // And every control that edits a value is an option, so no value set there is lost at the next
    // start; read-only views (the operations log) and the parts of a control are not.
    for (const QWidget* control : form.findChildren<QWidget*>()) {
        const QString name = control->objectName();
        const auto* text = qobject_cast<const QLineEdit*>(control);
        const auto* lines = qobject_cast<const QPlainTextEdit*>(control);
        const bool editsAValue = qobject_cast<const QCheckBox*>(control) != nullptr ||
                                 qobject_cast<const QSpinBox*>(control) != nullptr ||
                                 qobject_cast<const QComboBox*>(control) != nullptr ||
                                 (text != nullptr && !text->isReadOnly()) ||
                                 (lines != nullptr && !lines->isReadOnly());
        if (!editsAValue || name.isEmpty() || name.startsWith("qt_")) {
            continue;
        }
        const SettingEntry* entry = FindSetting(name.toStdString());
        EXPECT_TRUE(entry != nullptr && entry->section == SettingSection::OptionsWindow)
            << name.toStdString() << " is not an option";
    }

    Settings settings;
    EXPECT_NO_THROW(std::make_unique<OptionsBinding>(form, settings));
    const struct {
        const char* control;
        bool replaceByLabel;  // else the control is removed
    } faults[] = {{"CheckBoxKeepOnTop", false}, {"NumberEditHowManyTimesChime", true}};
    for (const auto& fault : faults) {
        SCOPED_TRACE(fault.control);
        OptionsWindow broken;
        QWidget* control = broken.Control(fault.control);
        QWidget* parent = control->parentWidget();
        delete control;
        if (fault.replaceByLabel) {
            (new QLabel(parent))->setObjectName(fault.control);
        }
        EXPECT_THROW(std::make_unique<OptionsBinding>(broken, settings), std::logic_error);
    }
}

// Closing the dialog with the window manager (close button, Alt+F4) is Cancel.
TEST_F(OptionsDialogTest, ClosingTheWindowActsAsCancel) {
    Program program(dir);
    program.controller->Open();
    auto* minutes = program.Control<QSpinBox>("NumberEditFirstEpisodeMinutes");
    minutes->setValue(200);
    program.form.close();
    EXPECT_FALSE(program.form.isVisible());
    EXPECT_EQ(program.settings.Int(kFirstEpisodeMinutes), 180);
    EXPECT_EQ(minutes->value(), 180);
}

// A dialog that was made but never shown has no place of its own: the stored place is kept. A
// stored place off the screen is brought back onto it, title bar included.
TEST_F(OptionsDialogTest, ThePlaceOfADialogNeverShownIsNotStoredAndAStoredOneFitsTheScreen) {
    const std::string stored = "0,1,-1,-1,-1,-1,150,-300,790,240";
    WriteFile(dir.file("Somnicue.ini"),
              "[OptionsForm.rsPropSaver]\nFormPlacement=" + stored + "\n");
    {
        Program program(dir);
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        const QRect placed = program.form.geometry();
        EXPECT_GT(placed.top(), screen.top());  // room for the title bar above
        EXPECT_GE(placed.left(), screen.left());
        EXPECT_LE(placed.right(), screen.right());
        EXPECT_LE(placed.bottom(), screen.bottom());
        program.manager.SaveSettings();
    }
    EXPECT_NE(SettingsFile().find("FormPlacement=" + stored + "\n"), std::string::npos)
        << SettingsFile();
}

// However the splitter is dragged, the tree shows its longest caption and the page with its
// buttons stays inside the window.
TEST_F(OptionsDialogTest, TheSplitterKeepsTheTreeReadableAndThePageInside) {
    Program program(dir);
    program.controller->Open();
    auto* splitter = program.form.findChild<QSplitter*>("OptionsTreeSplitter");
    ASSERT_NE(splitter, nullptr);
    QTreeWidget* tree = program.form.OptionTreeTreeView();
    const int caption = tree->fontMetrics().horizontalAdvance("Miscellaneous Options");
    for (const QList<int>& sizes : {QList<int>{1, 5000}, QList<int>{5000, 1}}) {
        splitter->setSizes(sizes);
        QCoreApplication::processEvents();
        EXPECT_GE(tree->viewport()->width(), caption) << sizes[0];
        for (const char* name : {"ButtonAccept", "ButtonCancel", "ButtonApply", "ButtonHelp"}) {
            QWidget* button = program.form.Control(name);
            const QRect inForm(button->mapTo(&program.form, QPoint(0, 0)), button->size());
            EXPECT_TRUE(program.form.rect().contains(inForm)) << name << " " << sizes[0];
        }
    }
}

// Each number field is made from its row of the settings table: it holds exactly the setting's
// range, its label and hint are the row's with "{range}" read as that range, and the fields of a
// group stand in it in the order of their places. Some fields are checked against the values
// they must have (a minimum of 0 for minutes, counts and volumes), so a wrong row shows too.
TEST(OptionsDialogControls, NumberFieldsAreMadeFromTheirSettingsRow) {
    OptionsWindow form;
    const auto controlOf = [](const SettingEntry& entry) {
        return QString::fromUtf8(entry.control.data(),
                                 static_cast<qsizetype>(entry.control.size()));
    };
    const auto labelOf = [](const QWidget* field) {
        const QLabel* label = field->parentWidget()->findChild<QLabel*>();
        return label != nullptr ? label->text() : QString();
    };
    std::map<OptionsGroup, std::map<int, const QWidget*>> rowsByPlace;
    for (const SettingEntry& entry : SettingsTable()) {
        if (entry.field.group == OptionsGroup::None) {
            continue;
        }
        SCOPED_TRACE(entry.control);
        const auto* field = qobject_cast<const QSpinBox*>(form.Control(controlOf(entry)));
        ASSERT_NE(field, nullptr);
        EXPECT_EQ(field->minimum(), entry.minValue);
        EXPECT_EQ(field->maximum(), entry.maxValue);
        const std::string_view label = entry.field.label;
        EXPECT_EQ(labelOf(field).toStdString(),
                  QString::fromUtf8(label.data(), static_cast<qsizetype>(label.size()))
                      .replace("{range}", QString("%1-%2").arg(entry.minValue).arg(entry.maxValue))
                      .toStdString());
        EXPECT_EQ(field->toolTip().toStdString(), entry.field.hint);
        rowsByPlace[entry.field.group][entry.field.place] = field->parentWidget();
    }
    for (const auto& [group, rows] : rowsByPlace) {
        const QWidget* box = rows.begin()->second->parentWidget();
        int previous = -1;
        for (const auto& [place, row] : rows) {
            ASSERT_EQ(row->parentWidget(), box) << "place " << place;
            const int index = box->layout()->indexOf(row);
            EXPECT_GT(index, previous) << "place " << place;
            previous = index;
        }
    }

    for (const auto& [control, range] : std::map<QString, std::pair<int, int>>{
             {"NumberEditFirstEpisodeMinutes", {0, INT_MAX}},
             {"NumberEditSecondaryEpisodeCount", {0, INT_MAX}},
             {"NumberEditHowManyTimesChime", {0, 100}},
             {"NumberEditScheduleRandomizationPercent", {0, 100}},
             {"NumberEditLeadInMs", {0, 60000}},
             {"NumberEditTrainingMinutes", {5, 20}},
             {"NumberEditFirstWindowMinutes", {270, 480}},
             {"NumberEditSleepCycleMinutes", {70, 120}},
             {"NumberEditWakeBackToBedMinutes", {270, 390}},
         }) {
        const auto* field = qobject_cast<const QSpinBox*>(form.Control(control));
        ASSERT_NE(field, nullptr) << control.toStdString();
        EXPECT_EQ(std::pair(field->minimum(), field->maximum()), range) << control.toStdString();
    }
    for (const auto& [control, text] : std::vector<std::pair<const char*, QString>>{
             {"NumberEditVolumeChimeFile",
              "Volume adjustment % for chime file (0-100); default 100"},
             {"NumberEditVolumeMessageFile",
              "Volume adjustment % for message file (0-100); default 100"},
             {"NumberEditScheduleRandomizationPercent",
              "Random deviation of the episode times, in percent (0-100)"},
             {"NumberEditVolumeCap",
              "Never louder than this volume % (0-100), for every sound; default 100"},
             {"NumberEditTrainingMinutes", "Length of the pre-sleep training in minutes (5-20)"},
         }) {
        EXPECT_EQ(labelOf(form.Control(control)), text) << control;
    }
    // The episode timing fields in the order the page has always shown them.
    QStringList timing;
    for (const QSpinBox* field : form.Control("TabSheetTiming")->findChildren<QSpinBox*>()) {
        timing << field->objectName();
    }
    EXPECT_EQ(timing, QStringList({"NumberEditFirstEpisodeMinutes", "NumberEditSubsequentMinutes",
                                   "NumberEditSecondaryEpisodeCount",
                                   "NumberEditScheduleRandomizationPercent",
                                   "NumberEditHowManyTimesChime"}));
}

// On a small screen (1280 x 800 at twice the scale is 640 x 400, less a panel and the title
// bar) the dialog fits with its buttons in view, and every page scrolls rather than squeeze its
// controls.
TEST_F(OptionsDialogTest, AtItsLeastSizeItFitsASmallScreenAndThePagesScroll) {
    Program program(dir);
    program.controller->Open();
    OptionsWindow& form = program.form;
    EXPECT_LE(form.minimumWidth(), 640 - 16);
    EXPECT_LE(form.minimumHeight(), 400 - 48);
    form.resize(form.minimumSize());
    QCoreApplication::processEvents();
    for (const char* name : {"ButtonAccept", "ButtonCancel", "ButtonApply", "ButtonHelp"}) {
        QWidget* button = form.Control(name);
        const QRect inForm(button->mapTo(&form, QPoint(0, 0)), button->size());
        EXPECT_TRUE(form.rect().contains(inForm)) << name;
    }
    QStackedWidget* pages = form.OptionTreePageControl();
    QTreeWidget* tree = form.OptionTreeTreeView();
    int scrolling = 0;
    for (int page = 0; page < tree->topLevelItemCount(); ++page) {
        tree->setCurrentItem(tree->topLevelItem(page));
        QCoreApplication::processEvents();
        QWidget* shown = pages->currentWidget();
        EXPECT_GE(shown->height(), shown->minimumSizeHint().height())
            << tree->topLevelItem(page)->text(0).toStdString();
        scrolling += pages->height() > pages->parentWidget()->height() ? 1 : 0;
    }
    EXPECT_GT(scrolling, 0);  // the tallest pages do not fit at this size
}

// A dialog with no place of its own opens centred on the main window it was opened from, and
// inside the screen's work area with its title bar where the main window lies at the screen's
// edge.
TEST(OptionsDialogPlace, ADialogNeverPlacedOpensCentredOnTheMainWindow) {
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    const QSize mainSize(300, 240);
    const struct {
        const char* what;
        QPoint mainAt;
        bool centred;
    } cases[] = {
        {"in the middle", area.center() - QPoint(150, 120), true},
        {"at the right edge", {area.right() + 1 - mainSize.width(), area.top() + 40}, false},
    };
    for (const auto& c : cases) {
        QWidget main;
        main.setGeometry(QRect(c.mainAt, mainSize));
        main.show();
        main.activateWindow();  // its menu opens the dialog
        ASSERT_TRUE(QTest::qWaitForWindowActive(&main)) << c.what;
        OptionsWindow form;
        form.resize(form.minimumSize());
        form.show();
        const QRect dialog = form.frameGeometry();
        EXPECT_TRUE(area.contains(dialog)) << c.what;
        EXPECT_GE(form.geometry().top() - area.top(), 20) << c.what;  // the title bar's room
        if (c.centred) {
            const QPoint offset = dialog.center() - main.frameGeometry().center();
            EXPECT_LE(offset.manhattanLength(), 2)
                << c.what << " " << offset.x() << "," << offset.y();
        }
    }
}

// The volume fields take percentages only; the Linux desktop's words replace the other
// platform's where the dialog named it.
TEST_F(OptionsDialogTest, VolumeFieldsTakePercentsAndTheTextsNameTheLinuxDesktop) {
    Program program(dir);
    for (const char* name : {"NumberEditVolumeChimeFile", "NumberEditVolumeMessageFile"}) {
        auto* field = program.Control<QSpinBox>(name);
        EXPECT_EQ(field->minimum(), 0) << name;
        EXPECT_EQ(field->maximum(), 100) << name;
    }
    EXPECT_EQ(program.Control<QCheckBox>("CheckBoxStartWindows")->text(), "&Start when I log in");
    EXPECT_EQ(program.Control<QPushButton>("ButtonOpenVolume")->text(), "&Open Volume Control Now");
    QStringList texts;
    for (const QLabel* label : program.form.findChildren<QLabel*>()) {
        texts << label->text();
    }
    for (const QAbstractButton* button : program.form.findChildren<QAbstractButton*>()) {
        texts << button->text().remove('&');  // the text as shown, without its access letter
    }
    EXPECT_TRUE(texts.contains(
        "On Linux desktops (PipeWire or PulseAudio) you can set specific volumes per application.  "
        "This is the best way to set a custom loud volume for this program.\n\nTo do that, click "
        "the button below to open the volume mixer and play a test sound so that the mixer shows "
        "this application.  Note: you may have to scroll the volume mixer to see the entry for "
        "this application:"));
    for (const QString& text : texts) {
        EXPECT_FALSE(text.contains("Windows") ||
                     (text.contains("windows") && !text.contains("other windows")))
            << text.toStdString();
    }
}

// Tab goes only to controls the user can see whole: on every page, each stop of the tab chain,
// from the tree round to the tree again, is shown inside the window at no less than the size it
// needs (a control squeezed below that shows a sliver or nothing, yet takes the focus).
TEST_F(OptionsDialogTest, EveryTabStopIsAControlThatCanBeSeen) {
    Program program(dir);
    program.controller->Open();
    program.form.activateWindow();
    ASSERT_TRUE(WaitUntil([&] { return program.form.isActiveWindow(); }));
    QTreeWidget* tree = program.form.OptionTreeTreeView();
    for (int page = 0; page < tree->topLevelItemCount(); ++page) {
        tree->setCurrentItem(tree->topLevelItem(page));
        tree->setFocus(Qt::TabFocusReason);
        QCoreApplication::processEvents();
        const std::string caption = tree->topLevelItem(page)->text(0).toStdString();
        int stops = 0;
        for (QWidget* stop = tree; stops == 0 || stop != tree; ++stops) {
            ASSERT_LT(stops, 50) << caption << ": the tab chain does not come back to the tree";
            QKeyEvent press(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_Tab, Qt::NoModifier);
            QApplication::sendEvent(stop, &press);
            QApplication::sendEvent(stop, &release);
            stop = QApplication::focusWidget();
            ASSERT_NE(stop, nullptr) << caption;
            const QRect inForm(stop->mapTo(&program.form, QPoint(0, 0)), stop->size());
            // A size set on the control itself (the buttons' fixed 75 x 25) overrides its hint.
            const QSize hint = stop->minimumSizeHint();
            const QSize needed(stop->minimumWidth() > 0 ? stop->minimumWidth() : hint.width(),
                               stop->minimumHeight() > 0 ? stop->minimumHeight() : hint.height());
            EXPECT_TRUE(stop->isVisible() && program.form.rect().contains(inForm) &&
                        stop->width() >= needed.width() && stop->height() >= needed.height())
                << caption << ": " << stop->objectName().toStdString() << " is " << stop->width()
                << "x" << stop->height() << " at " << inForm.x() << "," << inForm.y() << ", needs "
                << needed.width() << "x" << needed.height();
        }
        EXPECT_GT(stops, 4) << caption;  // the buttons at least, and the tree
    }
}

// What the desktop does not allow is greyed with a note saying why; the rest stays as it was,
// and the stored values are not touched.
TEST(OptionsDesktopLimits, GreysWhatTheDesktopCannotDoAndSaysWhy) {
    struct Case {
        DesktopLimits limits;
        std::vector<const char*> greyed;
    };
    const char* const kAffected[] = {"CheckBoxHideFromTaskbar", "CheckBoxKeepOnTop",
                                     "CheckBoxOnTopEvenDocked", "CheckBoxAllowDocking",
                                     "ComboBox_DockMode",       "CheckBox_FullSizeDock"};
    const Case cases[] = {
        {{false, false}, {}},
        {{true, false}, {"CheckBoxHideFromTaskbar"}},
        {{false, true}, std::vector<const char*>(std::begin(kAffected), std::end(kAffected))},
    };
    for (const Case& c : cases) {
        OptionsWindow form;
        auto* taskbar = qobject_cast<QCheckBox*>(form.Control("CheckBoxHideFromTaskbar"));
        taskbar->setChecked(true);
        ShowDesktopLimits(form, c.limits);
        for (const char* name : kAffected) {
            const bool greyed = std::find(c.greyed.begin(), c.greyed.end(),
                                          std::string_view(name)) != c.greyed.end();
            EXPECT_EQ(form.Control(name)->isEnabled(), !greyed) << name;
            auto* note = form.findChild<QLabel*>(QString(name) + "Note");
            ASSERT_EQ(note != nullptr, greyed) << name;
            if (note != nullptr) {
                EXPECT_FALSE(note->text().isEmpty()) << name;
            }
        }
        EXPECT_TRUE(taskbar->isChecked());
    }

    // The taskbar note goes with its option when a tray mode that never shows the icon hides it.
    OptionsWindow form;
    ShowDesktopLimits(form, {true, false});
    auto* note = form.findChild<QLabel*>("CheckBoxHideFromTaskbarNote");
    ASSERT_NE(note, nullptr);
    EXPECT_EQ(note->text().toStdString(),
              "No system tray on this desktop: the window minimises to the taskbar instead.");
    auto* trayMode = qobject_cast<QComboBox*>(form.Control("ComboBoxWhenShowTrayIcon"));
    trayMode->setCurrentIndex(2);
    EXPECT_TRUE(note->isHidden());
    trayMode->setCurrentIndex(0);
    EXPECT_FALSE(note->isHidden());
}
