/*
 * Keeps a tree of section names and a stacked widget of pages in step. Choosing a node shows the
 * page whose window title or object name equals the node's first-column text, and a page change
 * selects the first matching node. The busy_ flag stops each direction from triggering the other.
 * A node with no matching page is handled as nodeMissingMode_ says, from doing nothing to hiding
 * the stack, showing a fallback sheet, falling back to a descendant or reporting through
 * messageSink_. Syncing runs only while both widgets are set and the tree is not hidden.
 */
#include "gui/options/options_tree_connector.h"

#include <QMessageBox>
#include <QStackedWidget>
#include <QTreeWidget>

// By default, messages go to an information box with no parent and no title.
OptionsTreeConnector::OptionsTreeConnector(QObject* parent)
    : QObject(parent), messageSink_([](const QString& text) {
          QMessageBox::information(nullptr, QString(), text);
      }) {}

// Connections from the previous tree to this object are dropped first, so only one tree drives the
// pages; passing null just unlinks.
void OptionsTreeConnector::SetExtTreeView(QTreeWidget* tree) {
    if (tree_ != nullptr) {
        disconnect(tree_, nullptr, this, nullptr);
    }
    tree_ = tree;
    if (tree == nullptr) {
        return;
    }
    if (autoTweakApperance_) {
        tree->expandAll();
    }
    connect(tree, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* node) { TreeChange(node); });
    PageChange();
}

void OptionsTreeConnector::SetExtPageControl(QStackedWidget* pages) {
    if (pages_ != nullptr) {
        disconnect(pages_, nullptr, this, nullptr);
    }
    pages_ = pages;
    // Without autoTweakApperance_, the stack is stored but not followed, so page changes made
    // elsewhere do not move the tree.
    if (pages == nullptr || !autoTweakApperance_) {
        return;
    }
    connect(pages, &QStackedWidget::currentChanged, this, [this] { PageChange(); });
    PageChange();
}

// A hidden tree switches syncing off in both directions.
bool OptionsTreeConnector::Linked() const {
    return tree_ != nullptr && pages_ != nullptr && !tree_->isHidden();
}

void OptionsTreeConnector::TreeChange(QTreeWidgetItem* node) {
    if (busy_) {
        return;
    }
    busy_ = true;
    if (Linked() && node != nullptr) {
        ShowNodePage(node);
    }
    // onChange_ runs on every node change, even when unlinked or with no node.
    if (onChange_) {
        onChange_();
    }
    busy_ = false;
}

void OptionsTreeConnector::PageChange() {
    if (busy_ || !Linked() || pages_->currentWidget() == nullptr) {
        return;
    }
    busy_ = true;
    const QWidget* page = pages_->currentWidget();
    // The iterator walks the tree depth-first from the top, and the first node whose text equals
    // the page's title or object name wins. Selecting that node re-enters TreeChange, which busy_
    // turns away.
    for (QTreeWidgetItemIterator it(tree_); *it != nullptr; ++it) {
        const QString text = (*it)->text(0);
        if (text == page->windowTitle() || text == page->objectName()) {
            tree_->setCurrentItem(*it);
            break;
        }
    }
    busy_ = false;
}

QWidget* OptionsTreeConnector::PageMatching(const QString& text) const {
    for (int i = 0; i < pages_->count(); ++i) {
        QWidget* page = pages_->widget(i);
        if (page->windowTitle() == text || page->objectName() == text) {
            return page;
        }
    }
    return nullptr;
}

// The search goes depth-first, parents before their children. For node A with children B (no page,
// but a child C with a page) and D (a page), C is returned before D.
QTreeWidgetItem* OptionsTreeConnector::DescendantWithPage(QTreeWidgetItem* node) const {
    for (int i = 0; i < node->childCount(); ++i) {
        QTreeWidgetItem* child = node->child(i);
        if (PageMatching(child->text(0)) != nullptr) {
            return child;
        }
        if (QTreeWidgetItem* found = DescendantWithPage(child)) {
            return found;
        }
    }
    return nullptr;
}

void OptionsTreeConnector::ShowNodePage(QTreeWidgetItem* node) {
    const QString text = node->text(0);
    if (QWidget* page = PageMatching(text)) {
        pages_->setCurrentWidget(page);
        // Showing the stack again undoes an earlier tnmBlank hide.
        if (pages_->isHidden()) {
            pages_->show();
        }
        return;
    }
    using Mode = TreeNodeMissingMode;
    switch (nodeMissingMode_) {
        case Mode::tnmNothing:
            return;
        case Mode::tnmBlank:
            // A stacked widget always has a current page; hiding the stack shows none.
            pages_->hide();
            return;
        case Mode::tnmMissingNodeTabsheet:
            if (missingNodeTabSheet_ != nullptr) {
                pages_->setCurrentWidget(missingNodeTabSheet_);
            } else {
                messageSink_(
                    "Internal OptionsTree Error: The Special MissingNode TabSheet was not "
                    "specified\r\nIt was expected because of missing node property value.\r\n "
                    "Node caption is \"" +
                    text + "\".");
            }
            return;
        case Mode::tnmChildShow:
        case Mode::tnmChildSwitch:
            if (QTreeWidgetItem* child = DescendantWithPage(node)) {
                pages_->setCurrentWidget(PageMatching(child->text(0)));
                // Moving the selection fires currentItemChanged, but ShowNodePage runs inside
                // TreeChange with busy_ set, so no second switch follows.
                if (nodeMissingMode_ == Mode::tnmChildSwitch) {
                    tree_->setCurrentItem(child);
                }
            } else {
                messageSink_(
                    "Internal OptionsTree Error: Cannot find any captioned TabSheet matching\r\n a "
                    "child node which was fallback when failure to find TabSheet with caption of "
                    "\"" +
                    text + "\".");
            }
            return;
        case Mode::tnmError:
            messageSink_(
                "Internal OptionsTree Error: Cannot find and switch to PageControl TabSheet\r\n "
                "with caption of \"" +
                text + "\".");
            return;
    }
}
