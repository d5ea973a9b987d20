/*
 * Builds the options dialog's pages into a stacked widget, one plain page per section in a fixed
 * order. Each page has a vertical layout, and group boxes and controls are added to it from the
 * top down. A page carries an object name and a window title, and the tree connector matches its
 * nodes against either. Settings controls get the control names the binding looks up, and the
 * number fields of a group come from the settings table rather than from code here. Controls of
 * hidden groups are built and only hidden, so they still exist by name. The controls that commands
 * need are handed back in an OptionsPages.
 */
#include "gui/options/options_pages.h"

#include <QAbstractItemView>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <climits>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/config/settings_table.h"

#include "gui/desktop/night_look.h"

namespace {

// Paragraph breaks are written as "\r\n"; Builder::Text turns them into Qt line breaks before
// showing.
const char* const kSoundFilesText =
    "You can configure two kinds of files to be used by this program: Chime files and Message "
    "files.  Both must be in MP3 format.\r\n\r\nChime files are short files played 0 or more "
    "times before a longer Message file -- in effect they are the alarm sounds that \"wake\" you "
    "before the suggestive message will start.\r\n\r\nBelow you can choose which Chime and "
    "Message to enable.  A random one from each list will be chosen for each episode.  "
    "Right-click on a sound file to sample it.";

// The desktop's own wording for the per-application volume (the program's other texts keep theirs).
const char* const kSoundVolumesText =
    "On Linux desktops (PipeWire or PulseAudio) you can set specific volumes per application.  "
    "This is the best way to set a custom loud volume for this program.\r\n\r\nTo do that, click "
    "the button below to open the volume mixer and play a test sound so that the mixer shows this "
    "application.  Note: you may have to scroll the volume mixer to see the entry for this "
    "application:";

// A string_view need not end in a NUL, so the length is passed explicitly rather than relying on a
// terminator.
QString ToQt(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Adds controls to one group box (or straight to a page) in top-down order.
class Builder {
public:
    // The builder only points at a layout it does not own; copies, such as the one Group returns,
    // add to the same layout.
    explicit Builder(QVBoxLayout* layout) : layout_(layout) {}

    // Returns the box so a caller can add a tooltip; a hidden box still carries its name.
    QCheckBox* Check(const char* name, const char* caption, bool hidden = false) {
        auto* box = new QCheckBox(caption);
        return Named(box, name, hidden);
    }

    // The number fields of a group, in their places: each as its row in the settings table says,
    // its limits the setting's range and "{range}" in its label that range ("0-100").
    void Numbers(OptionsGroup group) {
        // Only entries of the asked group are taken; they are then ordered by their place value,
        // so the table's own order does not decide the layout.
        std::vector<const SettingEntry*> fields;
        for (const SettingEntry& entry : SettingsTable()) {
            if (entry.field.group == group) {
                fields.push_back(&entry);
            }
        }
        std::sort(fields.begin(), fields.end(), [](const SettingEntry* a, const SettingEntry* b) {
            return a->field.place < b->field.place;
        });
        for (const SettingEntry* entry : fields) {
            Number(*entry);
        }
    }

    // The label sits above the box and shares its hidden state, so a hidden list leaves no stray
    // caption.
    QComboBox* List(const char* name, const char* label, const QStringList& items,
                    bool hidden = false) {
        auto* caption = new QLabel(label);
        layout_->addWidget(caption);
        if (hidden) {
            caption->hide();
        }
        auto* list = new QComboBox;
        caption->setBuddy(list);  // its name for screen readers, and its access letter
        // The open list is a window of its own: it is named as its label says.
        list->view()->setAccessibleName(QString::fromUtf8(label).remove('&').remove(':'));
        list->addItems(items);
        // Long entries are shown in the open list; the closed box does not widen the dialog.
        list->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        // The closed box is sized for 24 characters, however long its entries are.
        list->setMinimumContentsLength(24);
        return Named(list, name, hidden);
    }

    // Returns the label so a caller can name it or make it another control's caption.
    QLabel* Text(const char* text) {
        // The "\r\n" pairs in the source texts become single newlines before the text is wrapped.
        auto* label = new QLabel(QString::fromUtf8(text).replace("\r\n", "\n"));
        label->setWordWrap(true);
        layout_->addWidget(label);
        return label;
    }

    // Templated so the caller gets back the exact widget type it passed in, ready for further
    // setup.
    template <typename W>
    W* Named(W* widget, const char* name, bool hidden = false) {
        widget->setObjectName(name);
        layout_->addWidget(widget);
        if (hidden) {
            widget->hide();
        }
        return widget;
    }

private:
    // Builds one row: a fixed-width spin box on the left, with its wrapping label taking the rest
    // of the width.
    void Number(const SettingEntry& entry) {
        // QSpinBox holds int limits, so the table's long long bounds are clamped first. A maximum
        // of 5000000000 becomes 2147483647, and the label then shows that clamped value.
        const int minimum =
            static_cast<int>(std::clamp<long long>(entry.minValue, INT_MIN, INT_MAX));
        const int maximum =
            static_cast<int>(std::clamp<long long>(entry.maxValue, INT_MIN, INT_MAX));
        auto* row = new QWidget;
        auto* rowLayout = new QHBoxLayout(row);
        // Zero margins keep the row's field in line with the check boxes and lists of the same
        // group.
        rowLayout->setContentsMargins(0, 0, 0, 0);
        auto* field = new QSpinBox;
        field->setRange(minimum, maximum);
        field->setFixedWidth(100);
        // The binding finds the field by this name, which is the entry's control name.
        field->setObjectName(ToQt(entry.control));
        // With limits 5 and 120, a "{range}" in the label reads "5-120".
        auto* text = new QLabel(
            ToQt(entry.field.label).replace("{range}", QString("%1-%2").arg(minimum).arg(maximum)));
        text->setWordWrap(true);
        text->setBuddy(field);  // the field's name for screen readers
        rowLayout->addWidget(field);
        rowLayout->addWidget(text, 1);
        // The hint, when given, shows over both the field and its label, so pointing at either
        // explains it.
        if (!entry.field.hint.empty()) {
            field->setToolTip(ToQt(entry.field.hint));
            text->setToolTip(ToQt(entry.field.hint));
        }
        layout_->addWidget(row);
    }

    QVBoxLayout* layout_;
};

// Constructing the layout with the page as its parent installs it as the page's layout, which
// PageLayout relies on. The title is the text a tree node must match to show this page.
QWidget* AddPage(QStackedWidget* stack, const char* name, const char* caption) {
    auto* page = new QWidget;
    page->setObjectName(name);
    page->setWindowTitle(caption);
    new QVBoxLayout(page);
    stack->addWidget(page);
    return page;
}

// Valid only for pages made by AddPage, whose layout is always a QVBoxLayout.
QVBoxLayout* PageLayout(QWidget* page) {
    return static_cast<QVBoxLayout*>(page->layout());
}

// Returns a builder for the group box's own layout. When the group is hidden, the box and
// everything later added to it stay out of view while still existing.
Builder Group(QWidget* page, const char* caption, bool hidden = false) {
    auto* group = new QGroupBox(caption);
    PageLayout(page)->addWidget(group);
    if (hidden) {
        group->hide();
    }
    return Builder(new QVBoxLayout(group));
}

// The trailing stretch keeps the groups packed at the top of a tall page.
void EndPage(QWidget* page) {
    PageLayout(page)->addStretch(1);
}

void BuildGeneral(QStackedWidget* stack) {
    QWidget* page = AddPage(stack, "TabSheetGeneral", "General");
    Builder startup = Group(page, " Startup / Shutdown ");
    startup.Check("CheckBoxStartWindows", "&Start when I log in");
    startup.Check("CheckBoxStartMinimized", "Start &minimized");
    startup.Check("CheckBoxCloseToTray", "C&lose button minimizes");
    startup.Check("CheckBoxOnlyOne", "&Only allow one instance to run");
    startup.Check("CheckBoxCheckUpdatesStart", "Check for &updates at startup");
    // List returns the combo box itself, so the tooltip lands on the box and not on its label.
    startup
        .List("ComboBoxInactiveMemUse", "Memory us&e when minimized:",
              {"Average Memory Use (default)",
               "Minimal Memory Use (slower to wake up; uses less memory when minimized)",
               "Stay in Memory Longer (faster to wake up; uses more memory when minimized)"})
        ->setToolTip("Choose the tradeoff between memory use and display speed.");

    Builder tray = Group(page, " System Tray Icon, Taskbar, Minimization ");
    tray.List("ComboBoxWhenShowTrayIcon", "Show &tray icon:",
              {"Show always; minimize to tray", "Show when minimized; minimize to tray", "Never"});
    tray.Check("CheckBoxHideFromTaskbar", "Hide from task&bar");

    // A hidden group: its check boxes and number fields are built, so the binding still finds
    // them, but they are never shown.
    Builder alerts = Group(page, " Alarms and Alerts ", true);
    alerts.Check("CheckBoxAutoHideAlerts", "Automatically hide alert box after some dela&y: ");
    alerts.Numbers(OptionsGroup::Alerts);
    alerts.Check("CheckBoxAlertSound", "Play sou&nd when showing an alert");
    alerts.Check("CheckBoxNoAlerts", "&Disable alerts completely, just log events.");

    Builder docking = Group(page, " Docking Behavior ", true);
    docking.Check("CheckBoxAllowDocking", "Allow Dockin&g");
    docking.List("ComboBox_DockMode", "Doc&k mode:",
                 {"Slide dock out of the way / don't reserve screen space",
                  "Reserve screen space and keep visible always"});
    docking.Check("CheckBox_FullSizeDock", "Full-si&zed dock (stretches entire side of screen)");

    Group(page, " User Interface ")
        .Check("CheckBoxHideIntroPanel", "Hide the &introductory info panel at top of main window");
    Builder onTop = Group(page, " On Top Behavior ");
    onTop.Check("CheckBoxKeepOnTop", "Keep on top of other &windows");
    // Built hidden, so its setting keeps a control while not being shown.
    onTop.Check("CheckBoxOnTopEvenDocked", "E&ven when docked", true);
    EndPage(page);
}

// The page holds the table's episode timing number fields and nothing else.
void BuildTiming(QStackedWidget* stack) {
    QWidget* page = AddPage(stack, "TabSheetTiming", "Episode Timing");
    Group(page, " When and how frequently should episodes occur? ")
        .Numbers(OptionsGroup::EpisodeTiming);
    EndPage(page);
}

// The Builder is taken by value, and its copy still adds to the group's layout. The "Play this
// file" action is owned by the list and is written back through play for the controller to
// connect.
QListWidget* SoundList(Builder group, const char* name, const char* what, const char* menuName,
                       QAction** play) {
    auto* list = group.Named(new QListWidget, name);
    list->setAccessibleName(what);
    // With ActionsContextMenu, a right-click on the list shows its actions, which is how a file is
    // sampled.
    list->setContextMenuPolicy(Qt::ActionsContextMenu);
    // Sorting stays off, so items keep the order in which they are added.
    list->setSortingEnabled(false);
    *play = new QAction("Play this file", list);
    (*play)->setObjectName(menuName);
    list->addAction(*play);
    return list;
}

void BuildSoundFiles(QStackedWidget* stack, OptionsPages& built) {
    QWidget* page = AddPage(stack, "TabSheetSoundFiles", "Sound Files");
    // The intro text goes straight on the page, above both groups.
    Builder(PageLayout(page)).Text(kSoundFilesText);
    built.listViewChimes =
        SoundList(Group(page, " Chime sound files "), "ListViewChimes", "Chime sound files",
                  "ChimePlayFileMenuItem", &built.playChime);
    built.listViewMessages =
        SoundList(Group(page, " Message sound files "), "ListViewMessages", "Message sound files",
                  "PlayMessageMenuItem", &built.playMessage);
}

void BuildSoundVolumes(QStackedWidget* stack, OptionsPages& built) {
    // A tree node must match this title exactly, trailing space included, or else the object name.
    QWidget* page = AddPage(stack, "TabSheetSoundVolume", "Sound Volumes ");
    Builder volume = Group(page, " Volume Control ");
    volume.Numbers(OptionsGroup::VolumeControl);
    // The text follows the number fields, so it sits just above the two buttons it describes.
    volume.Text(kSoundVolumesText);
    built.openVolume =
        volume.Named(new QPushButton("&Open Volume Control Now"), "ButtonOpenVolume");
    built.findVolume = volume.Named(new QPushButton("Find my &volume.."), "ButtonFindVolume");
    EndPage(page);
}

void BuildNightSafety(QStackedWidget* stack) {
    QWidget* page = AddPage(stack, "TabSheetNightSafety", "Night Safety");
    Group(page, " Sleep ")
        .Check("CheckBoxKeepAwake", "&Keep the computer awake while engaged")
        ->setToolTip("A computer that suspends in the night plays no cues");
    Group(page, " Gentle sounds ").Numbers(OptionsGroup::GentleSounds);
    Group(page, " Room check ")
        .Check("CheckBoxListenForCue", "&Listen for the cue with the microphone")
        ->setToolTip(
            "Around each cue only, the microphone's level is measured to learn whether the cue "
            "sounded in the room. Nothing is recorded or kept but two levels: the room's before "
            "the cue and during it");
    EndPage(page);
}

// Night plans. Both plans share the cue volume and the fair nights; the rest applies to the sleep
// windows only and is greyed under the timer (OptionsWindow::OnOptionChangeAdjustOthers).
void BuildNightPlan(QStackedWidget* stack) {
    QWidget* page = AddPage(stack, "TabSheetNightPlan", "Night Plan");
    Builder plan = Group(page, " When do the cues come? ");
    plan.List("ComboBoxNightPlan", "&Night plan:", {"Timer after engaging", "Sleep windows"})
        ->setToolTip(
            "Timer after engaging: the episode times of Episode Timing, counted from Engage. "
            "Sleep windows: the cues follow your sleep, late in the night, when most lucid dreams "
            "come");

    Builder onset = Group(page, " Sleep windows: falling asleep ");
    onset
        .Text(
            "Soft reply tones play every 2-4 minutes after engaging; answer each with any key, a "
            "click or the tray icon while you are awake. Two unanswered tones in a row mark when "
            "you fell asleep.")
        ->setObjectName("ReplyTonesNote");
    onset.Numbers(OptionsGroup::ReplyTones);

    Builder windows = Group(page, " Sleep windows: cue times ");
    windows.Numbers(OptionsGroup::SleepWindows);
    windows
        .Check("CheckBoxWakeBackToBed",
               "Wake &back to bed: an alarm, a practice round, then sleep again")
        ->setToolTip(
            "The cues start 10 minutes after you fall asleep again; the practice is the "
            "training's round with the night's cue");
    // The wake-back-to-bed fields follow their check box, so they read as its details.
    windows.Numbers(OptionsGroup::WakeBackToBed);

    Builder volume = Group(page, " Cue volume ");
    volume.Check("CheckBoxStepUpCueVolume", "One step l&ouder after a cue with no reaction")
        ->setToolTip(
            "A step is 3 dB, never above the cap. Each night starts at the volume found with Find "
            "my volume; a cue that woke you makes the next night start two steps lower");

    QComboBox* fair =
        Group(page, " Fair nights ")
            .List("ComboBoxFairNights",
                  "&Leave out the cues on some nights, chosen at random, to see whether they help",
                  {"Off", "1 night in 4", "1 night in 3", "1 night in 2"});
    fair->setToolTip(
        "You learn which kind of night it was once the morning report is saved or skipped; the "
        "progress window compares the nights with cues and without");
    // List hands back only the combo box, so its caption is found among the page's labels by its
    // buddy.
    for (QLabel* label : page->findChildren<QLabel*>()) {
        if (label->buddy() == fair) {
            label->setWordWrap(true);  // a long caption must not widen the dialog
        }
    }
    EndPage(page);
}

void BuildMiscOptions(QStackedWidget* stack) {
    QWidget* page = AddPage(stack, "TabSheetMiscOptions", "Miscellaneous Options");
    Group(page, " Startup options ")
        .Check("CheckBoxStartEngaged", "&Engage program and start timer as soon as program starts");
    Group(page, " Other options ")
        .Check("CheckBoxHideCountdownTime", "Hide countdown &time from statusbar")
        ->setToolTip(
            "Once you get used to the program you can check this to keep your internal clock "
            "from waking you up (make sure to add randomness to episode timing)");
    Group(page, " Pre-sleep training ").Numbers(OptionsGroup::Training);
    EndPage(page);
}

void BuildLog(QStackedWidget* stack, OptionsPages& built) {
    QWidget* page = AddPage(stack, "TabSheetLog", "Operations Log");
    Builder content(PageLayout(page));
    // Built hidden; the panel and its button exist but are not shown.
    auto* debug = content.Named(new QWidget, "PanelExtraDebug", true);
    auto* debugLayout = new QHBoxLayout(debug);
    debugLayout->addWidget(new QPushButton("Add extra &debug info to log now."));
    auto* log = content.Named(new QPlainTextEdit, "RichEditLog");
    log->setAccessibleName("Operations log");
    log->setReadOnly(true);
    // The colours of the main window's history: both show the program's own lines.
    UseTextViewColours(log);
    // With no wrapping, each log line stays on one row and the view scrolls sideways.
    log->setLineWrapMode(QPlainTextEdit::NoWrap);
    log->setContextMenuPolicy(Qt::ActionsContextMenu);
    // The action is owned by the log and returned so the controller can connect Clear log.
    built.clearLog = new QAction("&Clear log", log);
    built.clearLog->setObjectName("MenuItemClearLog");
    log->addAction(built.clearLog);
    built.richEditLog = log;
}

void BuildInternal(QStackedWidget* stack) {
    QWidget* page = AddPage(stack, "TabSheetInternalOptions", "Internal");
    Builder tracking = Group(page, " Tracking ");
    tracking.Check("CheckBoxFirstUse", "First &use");
    tracking.Check("CheckBoxFirstMinimize", "First m&inimize");
    tracking.Check("CheckBoxWasMinimized", "&Was minimized");
    // Since C++17 the object expression is evaluated before the argument, so the label is added to
    // the group before the edit and sits above it. The label then names the edit for screen
    // readers.
    tracking.Text("Last version")->setBuddy(tracking.Named(new QLineEdit, "EditLastVersion"));
    // The two memos go straight on the page, below the Tracking group.
    Builder lists(PageLayout(page));
    for (const auto& [name, what] :
         {std::pair{"MemoDisabledMessageFiles", "Disabled message files"},
          std::pair{"MemoDisabledChimeFiles", "Disabled chime files"}}) {
        auto* memo = lists.Named(new QPlainTextEdit, name);
        memo->setLineWrapMode(QPlainTextEdit::NoWrap);
        memo->setAccessibleName(what);
    }
}

}  // namespace

// The order of the calls here is the order of the stack's indices. Every pointer field of
// OptionsPages is filled by one of the Build calls.
OptionsPages BuildOptionsPages(QStackedWidget* stack) {
    OptionsPages built;
    BuildGeneral(stack);
    BuildTiming(stack);
    BuildSoundFiles(stack, built);
    BuildSoundVolumes(stack, built);
    BuildNightSafety(stack);
    BuildNightPlan(stack);
    BuildMiscOptions(stack);
    BuildLog(stack, built);
    BuildInternal(stack);
    return built;
}
