/*
 * Tests OptionsTreeConnector, which keeps a tree widget's current node and a stacked widget's
 * current page in step, in both directions. The fixture builds the pages and nodes, collects the
 * connector's messages in a list, and only then attaches the tree and the page control. Each test
 * changes one side with setCurrentItem or setCurrentWidget and checks the other side, the
 * collected messages and the change callback.
 */
#include <QStackedWidget>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include "gui/options/options_tree_connector.h"

namespace {

using Mode = TreeNodeMissingMode;

// Pages "General" and "Sound Volumes " (trailing blank) and one named only by object name;
// the tree has a node per page, a parent node without a page and with a grandchild that has one,
// and a node whose text names nothing.
class ConnectorTest : public testing::Test {
public:
    // Pages are added before the connector is attached, so "General", the first page a
    // QStackedWidget receives, is already current when attaching synchronises the tree.
    ConnectorTest() {
        general = AddPage("General", "TabSheetGeneral");
        volumes = AddPage("Sound Volumes ", "TabSheetSoundVolume");
        // This page has an empty caption, so the grandchild's text "TabSheetLog" can match it only
        // through its object name.
        log = AddPage("", "TabSheetLog");
        // No node names this page; it appears only when the missing-node mode shows it as the
        // fallback sheet.
        missing = AddPage("Missing", "TabSheetMissing");
        generalNode = new QTreeWidgetItem(tree, {"General"});
        volumesNode = new QTreeWidgetItem(tree, {"Sound Volumes "});
        parentNode = new QTreeWidgetItem(tree, {"Parent"});
        // "Middle" names no page, so the first page below parentNode is two levels down.
        auto* middle = new QTreeWidgetItem(parentNode, {"Middle"});
        grandchild = new QTreeWidgetItem(middle, {"TabSheetLog"});
        nowhereNode = new QTreeWidgetItem(tree, {"Nowhere"});
        // The sink is installed before attaching so that every message is captured, and tests can
        // then count them.
        connector.SetMessageSink([this](const QString& text) { messages << text; });
        connector.SetExtTreeView(tree);
        connector.SetExtPageControl(pages);
    }

    // Sets the caption as window title and the name as object name; the stacked widget becomes the
    // page's parent.
    QWidget* AddPage(const QString& caption, const QString& name) {
        auto* page = new QWidget;
        page->setWindowTitle(caption);
        page->setObjectName(name);
        pages->addWidget(page);
        return page;
    }

    // The dialog's controls live in a window; a window that was never shown does not hide them.
    QWidget window;
    QTreeWidget* tree = new QTreeWidget(&window);
    QStackedWidget* pages = new QStackedWidget(&window);
    OptionsTreeConnector connector;
    QStringList messages;
    QWidget *general, *volumes, *log, *missing;
    QTreeWidgetItem *generalNode, *volumesNode, *parentNode, *grandchild, *nowhereNode;
};

}  // namespace

TEST_F(ConnectorTest, TreeAndPagesFollowEachOther) {
    EXPECT_EQ(tree->currentItem(), generalNode);  // attaching synchronises with the active page
    tree->setCurrentItem(volumesNode);
    EXPECT_EQ(pages->currentWidget(), volumes);
    pages->setCurrentWidget(general);
    EXPECT_EQ(tree->currentItem(), generalNode);
    pages->setCurrentWidget(volumes);
    EXPECT_EQ(tree->currentItem(), volumesNode);
    tree->setCurrentItem(grandchild);  // matched by object name
    EXPECT_EQ(pages->currentWidget(), log);
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_FALSE(connector.IsBusy());
}

TEST_F(ConnectorTest, MissingNodeModes) {
    struct Case {
        Mode mode;
        // Pointers to members let one static table name the fixture's fields for every case.
        QTreeWidgetItem* ConnectorTest::*node;
        QWidget* ConnectorTest::*expectedPage;
        QTreeWidgetItem* ConnectorTest::*expectedNode;
        const char* messageStart;
    };
    const Case cases[] = {
        {Mode::tnmNothing, &ConnectorTest::nowhereNode, &ConnectorTest::volumes,
         &ConnectorTest::nowhereNode, nullptr},
        {Mode::tnmMissingNodeTabsheet, &ConnectorTest::nowhereNode, &ConnectorTest::missing,
         &ConnectorTest::nowhereNode, nullptr},
        {Mode::tnmChildShow, &ConnectorTest::parentNode, &ConnectorTest::log,
         &ConnectorTest::parentNode, nullptr},
        {Mode::tnmChildSwitch, &ConnectorTest::parentNode, &ConnectorTest::log,
         &ConnectorTest::grandchild, nullptr},
        {Mode::tnmChildSwitch, &ConnectorTest::nowhereNode, &ConnectorTest::volumes,
         &ConnectorTest::nowhereNode,
         "Internal OptionsTree Error: Cannot find any captioned TabSheet matching\r\n"},
        {Mode::tnmError, &ConnectorTest::nowhereNode, &ConnectorTest::volumes,
         &ConnectorTest::nowhereNode,
         "Internal OptionsTree Error: Cannot find and switch to PageControl TabSheet\r\n with "
         "caption of \"Nowhere\"."},
    };
    // Child modes differ in the tree: tnmChildShow shows the grandchild's page but keeps
    // parentNode selected, while tnmChildSwitch moves the selection to the grandchild. A node
    // without children under tnmChildSwitch yields one error.
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.mode));
        // Every case starts from "Sound Volumes ", so a case that switches nothing leaves volumes
        // on screen.
        tree->setCurrentItem(volumesNode);
        messages.clear();
        connector.SetNodeMissingMode(c.mode);
        // The fallback sheet is cleared in the other modes so one case's setting cannot leak into
        // the next.
        connector.SetMissingNodeTabSheet(c.mode == Mode::tnmMissingNodeTabsheet ? missing
                                                                                : nullptr);
        tree->setCurrentItem(this->*c.node);
        EXPECT_EQ(pages->currentWidget(), this->*c.expectedPage);
        EXPECT_EQ(tree->currentItem(), this->*c.expectedNode);
        if (c.messageStart == nullptr) {
            EXPECT_TRUE(messages.isEmpty());
        } else {
            ASSERT_EQ(messages.size(), 1);
            EXPECT_TRUE(messages[0].startsWith(c.messageStart)) << messages[0].toStdString();
        }
    }
}

// A fallback mode with no sheet set reports an error that ends with the node's caption.
TEST_F(ConnectorTest, MissingTabSheetNotSetAndBlankMode) {
    connector.SetNodeMissingMode(Mode::tnmMissingNodeTabsheet);
    tree->setCurrentItem(nowhereNode);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].endsWith("Node caption is \"Nowhere\"."));

    // In blank mode an unmatched node hides the page control, and selecting a matched node shows
    // it again.
    connector.SetNodeMissingMode(Mode::tnmBlank);
    tree->setCurrentItem(generalNode);
    tree->setCurrentItem(nowhereNode);
    EXPECT_TRUE(pages->isHidden());
    tree->setCurrentItem(volumesNode);
    EXPECT_FALSE(pages->isHidden());
    EXPECT_EQ(pages->currentWidget(), volumes);
}

TEST_F(ConnectorTest, OnChangeRunsAfterEachTreeChangeAndDestroyedControlsAreForgotten) {
    int changes = 0;
    connector.SetOnChange([&] { ++changes; });
    tree->setCurrentItem(volumesNode);
    tree->setCurrentItem(generalNode);
    EXPECT_EQ(changes, 2);
    // The unparented stacked widget is attached and then deleted; the tree keeps working and
    // OnChange still fires.
    auto* other = new QStackedWidget;
    connector.SetExtPageControl(other);
    delete other;
    tree->setCurrentItem(volumesNode);  // no page control any more: nothing to show, no crash
    EXPECT_EQ(changes, 3);
}
