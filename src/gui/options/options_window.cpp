#include "gui/options/options_window.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QListWidget>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QStackedWidget>
#include <QTreeWidget>

#include <algorithm>

#include "gui/options/options_pages.h"
#include "gui/options/options_tree_connector.h"

namespace {

// Tree node texts; each equals a page caption exactly, trailing blank included.
const char* const kNodes[] = {"General",        "Episode Timing", "Sound Files",
                              "Sound Volumes ", "Night Safety",   "Miscellaneous Options",
                              "Operations Log"};

}  // namespace

OptionsWindow::OptionsWindow(QWidget* parent)
    : QMainWindow(parent, Qt::Window | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint |
                              Qt::WindowTitleHint) {
    setObjectName("OptionsForm");
    setWindowTitle("Somnicue Options");
    setMinimumSize(620, 540);
    resize(620, 540);

    tree_ = new QTreeWidget;
    tree_->setObjectName("OptionTreeTreeView");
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

    auto* right = new QWidget;
    auto* rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    rightLayout->addWidget(pages_, 1);
    rightLayout->addWidget(BuildButtonBar());

    auto* splitter = new QSplitter(Qt::Horizontal);
    splitter->setObjectName("OptionsTreeSplitter");
    splitter->setHandleWidth(6);
    splitter->setChildrenCollapsible(false);
    splitter->addWidget(tree_);
    splitter->addWidget(right);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({140, 480});
    setCentralWidget(splitter);
    // The dialog is never narrower than the tree and the page side need, so a dragged splitter
    // cannot push the page or its buttons out of the window.
    setMinimumWidth(std::max(
        620, tree_->minimumWidth() + splitter->handleWidth() + right->minimumSizeHint().width()));

    BuildMenu();
    // Nor lower than its tallest page, the buttons and the menu need: a page squeezed below that
    // squeezes its controls to slivers, which still take a tab stop but show nothing readable (the
    // General page at common desktop font sizes).
    setMinimumHeight(std::max(minimumHeight(), minimumSizeHint().height()));
    resize(size().expandedTo(minimumSize()));

    connector_ = new OptionsTreeConnector(this);
    connector_->setObjectName("VekOptionsTree_Connector");
    connector_->SetNodeMissingMode(TreeNodeMissingMode::tnmChildSwitch);
    connector_->SetExtTreeView(tree_);
    connector_->SetExtPageControl(pages_);
    tree_->setCurrentItem(tree_->topLevelItem(0));

    auto* trayMode = findChild<QComboBox*>("ComboBoxWhenShowTrayIcon");
    connect(trayMode, &QComboBox::currentIndexChanged, this,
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
    QPushButton* accept = add("ButtonAccept", "Accept");
    connect(accept, &QPushButton::clicked, this, &OptionsWindow::ButtonAcceptClick);
    connect(add("ButtonCancel", "Cancel"), &QPushButton::clicked, this,
            &OptionsWindow::ButtonCancelClick);
    connect(add("ButtonApply", "Apply"), &QPushButton::clicked, this,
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
}

QWidget* OptionsWindow::Control(const QString& name) const {
    return findChild<QWidget*>(name);
}

void OptionsWindow::OnOptionChangeAdjustOthers() {
    const auto* trayMode = findChild<QComboBox*>("ComboBoxWhenShowTrayIcon");
    Control("CheckBoxHideFromTaskbar")->setVisible(trayMode->currentIndex() != 2);
}
