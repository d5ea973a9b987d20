#include "gui/options/options_window.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QListWidget>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QStackedWidget>
#include <QTreeWidget>

#include <algorithm>

#include "core/config/settings_table.h"
#include "gui/desktop/screen_fit.h"
#include "gui/options/options_pages.h"
#include "gui/options/options_tree_connector.h"

namespace {

// The lines of a page always in view: the dialog's least height is the menu, these and the
// buttons.
constexpr int kLeastPageLines = 6;
// The size the dialog opens at, where its pages need no more and the screen has the room.
constexpr int kOpeningWidth = 620;
constexpr int kOpeningHeight = 540;

// Tree node texts; each equals a page caption exactly, trailing blank included.
const char* const kNodes[] = {
    "General",      "Episode Timing", "Sound Files",           "Sound Volumes ",
    "Night Safety", "Night Plan",     "Miscellaneous Options", "Operations Log"};

// Scrolls so that the span from `start` to `end` is in a view `length` long, its start first
// where it is longer.
void ScrollIntoView(QScrollBar* bar, int start, int end, int length) {
    if (end >= bar->value() + length) {
        bar->setValue(std::min(start, end + 1 - length));
    }
    if (start < bar->value()) {
        bar->setValue(start);
    }
}

}  // namespace

OptionsWindow::OptionsWindow(QWidget* parent)
    : QMainWindow(parent, Qt::Window | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint |
                              Qt::WindowTitleHint) {
    setObjectName("OptionsForm");
    setWindowTitle("Somnicue Options");

    tree_ = new QTreeWidget;
    tree_->setObjectName("OptionTreeTreeView");
    tree_->setAccessibleName("Option pages");
    tree_->setHeaderHidden(true);
    tree_->setRootIsDecorated(false);
    tree_->setIndentation(19);
    // The tree is never narrower than its longest caption.
    int captionWidth = 0;
    for (const char* text : kNodes) {
        captionWidth = std::max(captionWidth, tree_->fontMetrics().horizontalAdvance(text));
    }
    tree_->setMinimumWidth(std::max(140, captionWidth + 2 * tree_->frameWidth() + 24));
    tree_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    tree_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    for (const char* text : kNodes) {
        new QTreeWidgetItem(tree_, {QString::fromUtf8(text)});
    }

    pages_ = new QStackedWidget;
    pages_->setObjectName("OptionTreePageControl");
    BuildPages();

    // On a small or scaled screen the pages scroll, rather than squeeze their controls to slivers
    // or push the dialog past the screen; the buttons below them stay in view.
    auto* pageScroll = new QScrollArea;
    pageScroll->setObjectName("OptionsPageScroll");
    pageScroll->setAccessibleName("Option page");
    pageScroll->setWidgetResizable(true);
    pageScroll->setFrameShape(QFrame::NoFrame);
    pageScroll->setWidget(pages_);
    // The control that takes the focus is scrolled wholly into view, however it was reached (the
    // scroll area's own scrolling shows only a list's current line, or nothing when it has none).
    connect(qApp, &QApplication::focusChanged, pageScroll, [pageScroll](QWidget*, QWidget* now) {
        if (now == nullptr || !pageScroll->widget()->isAncestorOf(now)) {
            return;
        }
        const QRect shown(now->mapTo(pageScroll->widget(), QPoint(0, 0)), now->size());
        const QSize view = pageScroll->viewport()->size();
        ScrollIntoView(pageScroll->verticalScrollBar(), shown.top(), shown.bottom(), view.height());
        // Across too, where a narrow screen leaves the page less than its width.
        ScrollIntoView(pageScroll->horizontalScrollBar(), shown.left(), shown.right(),
                       view.width());
    });

    auto* right = new QWidget;
    auto* rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    rightLayout->addWidget(pageScroll, 1);
    QWidget* buttons = BuildButtonBar();
    rightLayout->addWidget(buttons);
    // The page side is never narrower than its buttons, nor lower than a few lines.
    pageScroll->setMinimumSize(buttons->minimumSizeHint().width(),
                               kLeastPageLines * fontMetrics().lineSpacing());

    auto* splitter = new QSplitter(Qt::Horizontal);
    splitter->setObjectName("OptionsTreeSplitter");
    splitter->setHandleWidth(6);
    splitter->setChildrenCollapsible(false);
    splitter->addWidget(tree_);
    splitter->addWidget(right);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({140, 480});
    setCentralWidget(splitter);

    BuildMenu();
    // The least size is what the menu, the tree, the buttons and a few lines of a page need, so
    // a dragged splitter cannot push the page or its buttons out of the window, and the dialog
    // fits a small screen at twice the scale (1280 x 800). It opens as large as the widest and
    // tallest page needs, where the screen has the room (FitToScreen at each show).
    setMinimumSize(minimumSizeHint());
    const QSize page = pages_->minimumSizeHint();
    const int bar = pageScroll->verticalScrollBar()->sizeHint().width();
    resize(
        std::max(kOpeningWidth, minimumWidth() - pageScroll->minimumWidth() + page.width() + bar),
        std::max(kOpeningHeight, minimumHeight() - pageScroll->minimumHeight() + page.height()));

    connector_ = new OptionsTreeConnector(this);
    connector_->setObjectName("VekOptionsTree_Connector");
    connector_->SetNodeMissingMode(TreeNodeMissingMode::tnmChildSwitch);
    connector_->SetExtTreeView(tree_);
    connector_->SetExtPageControl(pages_);
    tree_->setCurrentItem(tree_->topLevelItem(0));

    for (const char* name : {"ComboBoxWhenShowTrayIcon", "ComboBoxNightPlan"}) {
        connect(findChild<QComboBox*>(name), &QComboBox::currentIndexChanged, this,
                &OptionsWindow::OnOptionChangeAdjustOthers);
    }
    connect(findChild<QCheckBox*>("CheckBoxWakeBackToBed"), &QCheckBox::toggled, this,
            &OptionsWindow::OnOptionChangeAdjustOthers);
    OnOptionChangeAdjustOthers();
}

void OptionsWindow::BuildMenu() {
    QMenu* file = menuBar()->addMenu("&File");
    QAction* load = file->addAction("&Load settings from..");
    load->setObjectName("MenuLoadSettings");
    connect(load, &QAction::triggered, this, &OptionsWindow::loadSettingsRequested);
    QAction* save = file->addAction("&Save settings to..");
    save->setObjectName("MenuItemSaveSettings");
    connect(save, &QAction::triggered, this, &OptionsWindow::saveSettingsRequested);
}

void OptionsWindow::BuildPages() {
    OptionsPages built = BuildOptionsPages(pages_);
    listViewChimes_ = built.listViewChimes;
    listViewMessages_ = built.listViewMessages;
    richEditLog_ = built.richEditLog;
    connect(built.playChime, &QAction::triggered, this, &OptionsWindow::playChimeRequested);
    connect(built.playMessage, &QAction::triggered, this, &OptionsWindow::playMessageRequested);
    connect(built.clearLog, &QAction::triggered, this, &OptionsWindow::clearLogRequested);
    connect(built.openVolume, &QPushButton::clicked, this, &OptionsWindow::openVolumeRequested);
}

QWidget* OptionsWindow::BuildButtonBar() {
    auto* bar = new QWidget;
    auto* layout = new QHBoxLayout(bar);
    layout->addStretch(1);
    auto add = [&](const char* name, const char* caption) {
        auto* button = new QPushButton(caption);
        button->setObjectName(name);
        button->setFixedSize(75, 25);
        layout->addWidget(button);
        return button;
    };
    QPushButton* accept = add("ButtonAccept", "&Accept");
    connect(accept, &QPushButton::clicked, this, &OptionsWindow::ButtonAcceptClick);
    connect(add("ButtonCancel", "&Cancel"), &QPushButton::clicked, this,
            &OptionsWindow::ButtonCancelClick);
    connect(add("ButtonApply", "A&pply"), &QPushButton::clicked, this,
            &OptionsWindow::applyRequested);
    connect(add("ButtonHelp", "&Help"), &QPushButton::clicked, this, &OptionsWindow::helpRequested);
    accept->setDefault(true);  // Enter in a field accepts, as in any dialog (keyPressEvent)
    return bar;
}

void OptionsWindow::ButtonAcceptClick() {
    hide();
    emit acceptRequested();
}

void OptionsWindow::ButtonCancelClick() {
    hide();
    emit cancelRequested();
}

void OptionsWindow::closeEvent(QCloseEvent* event) {
    // The dialog is hidden, never destroyed, and its edits act at once: closing it any other way
    // than Cancel would keep the edits made since it was opened and save them at exit.
    if (isVisible()) {
        ButtonCancelClick();
    }
    event->accept();
}

void OptionsWindow::keyPressEvent(QKeyEvent* event) {
    // Keys that no control took, as a dialog takes them: Enter (in a field, on a check box or a
    // closed drop-down list) accepts, Esc cancels. An open drop-down list takes its own Esc, so
    // only the list closes; a window shortcut would see that Esc first and close the dialog.
    if ((event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
            ButtonAcceptClick();
            return;
        }
        if (event->key() == Qt::Key_Escape) {
            ButtonCancelClick();
            return;
        }
    }
    QMainWindow::keyPressEvent(event);
}

void OptionsWindow::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    wasShown_ = true;
    // A dialog with no place of its own opens over the window it belongs to while that shows,
    // else over the window it was opened from.
    QWidget* over =
        owner_ != nullptr && owner_->isVisible() ? owner_.data() : QApplication::activeWindow();
    FitToScreen(this, parentWidget() != nullptr ? nullptr : over);
}

QWidget* OptionsWindow::Control(const QString& name) const {
    return findChild<QWidget*>(name);
}

void OptionsWindow::OnOptionChangeAdjustOthers() {
    const auto* trayMode = findChild<QComboBox*>("ComboBoxWhenShowTrayIcon");
    const bool offered = trayMode->currentIndex() != 2;
    Control("CheckBoxHideFromTaskbar")->setVisible(offered);
    if (QWidget* note = Control("CheckBoxHideFromTaskbarNote")) {
        note->setVisible(offered);  // why the desktop does not let it act, where it does not
    }

    // What only the sleep windows use is greyed under the timer; the alarm's time also while
    // there is no alarm. A number field is greyed with its caption (the row that holds both).
    const bool sleepWindows =
        findChild<QComboBox*>("ComboBoxNightPlan")->currentIndex() == kPlanSleepWindows;
    const bool wakeBackToBed = findChild<QCheckBox*>("CheckBoxWakeBackToBed")->isChecked();
    for (const char* name : {"NumberEditReplyToneDelayMinutes", "NumberEditReplyToneVolume",
                             "NumberEditFirstWindowMinutes", "NumberEditSleepCycleMinutes"}) {
        Control(name)->parentWidget()->setEnabled(sleepWindows);
    }
    Control("ReplyTonesNote")->setEnabled(sleepWindows);
    Control("CheckBoxWakeBackToBed")->setEnabled(sleepWindows);
    Control("NumberEditWakeBackToBedMinutes")
        ->parentWidget()
        ->setEnabled(sleepWindows && wakeBackToBed);
}
