#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QScrollBar>
#include <QTest>

#include <string>

#include "gui/main_window/line_list_view.h"

namespace {

// A shown view of a fixed size, so that its rows are laid out and its scroll bar has a range.
struct ShownView {
    ShownView() {
        view.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        view.resize(300, 120);
        view.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&view));
    }
    void Append(int lines, const std::string& prefix = "line ") {
        for (int i = 0; i < lines; ++i) {
            view.AppendLine(prefix + std::to_string(i));
        }
        QCoreApplication::processEvents();  // the delayed layout
    }
    QScrollBar* Bar() { return view.verticalScrollBar(); }

    LineListView view;
};

}  // namespace

TEST(LineListView, KeepsEachLineAsARowOfItsText) {
    struct Case {
        std::string appended;
        int rows;
        std::string text;
    };
    const Case cases[] = {
        {"one line", 1, "one line"},           {"", 1, ""},
        {"first\nsecond", 2, "first\nsecond"}, {"ends\n", 2, "ends\n"},
        {"Grüße – ☾", 1, "Grüße – ☾"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.appended);
        LineListView view;
        view.AppendLine(c.appended);
        EXPECT_EQ(view.LineCount(), c.rows);
        EXPECT_EQ(view.Text().toStdString(), c.text);
    }
    LineListView view;
    view.AppendLine("a");
    view.AppendLine("b\nc");
    EXPECT_EQ(view.model()->index(2, 0).data().toString(), "c");
    view.Clear();
    EXPECT_EQ(view.LineCount(), 0);
    view.AppendLine("after");
    EXPECT_EQ(view.Text(), "after");
}

// The copy shortcut copies the selected lines in their order, whichever way they were selected.
TEST(LineListView, CopiesTheSelectedLines) {
    ShownView shown;
    LineListView& view = shown.view;
    shown.Append(5);
    QItemSelectionModel* selection = view.selectionModel();
    selection->select(view.model()->index(3, 0), QItemSelectionModel::Select);
    selection->select(view.model()->index(1, 0), QItemSelectionModel::Select);
    QApplication::clipboard()->clear();
    QTest::keySequence(&view, QKeySequence::Copy);
    EXPECT_EQ(QApplication::clipboard()->text(), "line 1\nline 3");

    QTest::keySequence(&view, QKeySequence::SelectAll);
    QTest::keySequence(&view, QKeySequence::Copy);
    EXPECT_EQ(QApplication::clipboard()->text(), view.Text());
}

// New lines and a lower view keep the newest line in view, until the user scrolls up; scrolled
// back to the bottom, the view follows again.
TEST(LineListView, FollowsTheNewestLineUnlessScrolledUp) {
    ShownView shown;
    QScrollBar* bar = shown.Bar();
    shown.Append(40);
    ASSERT_GT(bar->maximum(), 0);
    EXPECT_EQ(bar->value(), bar->maximum());

    shown.view.resize(300, 80);
    QCoreApplication::processEvents();
    EXPECT_EQ(bar->value(), bar->maximum()) << "after the view became lower";

    bar->setValue(bar->maximum() / 2);  // the user scrolls up
    const int readingAt = bar->value();
    shown.Append(10, "more ");
    EXPECT_EQ(bar->value(), readingAt);
    EXPECT_LT(bar->value(), bar->maximum());

    bar->setValue(bar->maximum());  // and back down
    shown.Append(10, "again ");
    EXPECT_EQ(bar->value(), bar->maximum());

    shown.view.Clear();
    shown.Append(40);
    EXPECT_EQ(bar->value(), bar->maximum()) << "after clearing";
}

// A line wider than the view wraps onto more rows of text, at a word or within one long word,
// and is laid out anew when the view's width changes.
TEST(LineListView, WrapsLongLinesAtTheViewsWidth) {
    ShownView shown;
    LineListView& view = shown.view;
    view.AppendLine("short");
    view.AppendLine("short");
    view.AppendLine(std::string(20, 'w') + " " + std::string(20, 'w') + " word " +
                    std::string(20, 'w'));
    view.AppendLine("/a/path/without/spaces/" + std::string(120, 'p') + ".mp3");
    QCoreApplication::processEvents();
    const int oneLine = view.RowHeight(1);
    ASSERT_GT(oneLine, 0);
    EXPECT_GE(view.RowHeight(0), oneLine) << "the first row also holds the top margin";
    EXPECT_GE(view.RowHeight(2), 2 * oneLine);
    EXPECT_GE(view.RowHeight(3), 2 * oneLine);
    for (int row = 0; row < view.LineCount(); ++row) {
        EXPECT_LE(view.visualRect(view.model()->index(row, 0)).width(), view.viewport()->width());
    }
    const int narrowHeight = view.RowHeight(3);
    view.resize(900, 120);
    QCoreApplication::processEvents();
    EXPECT_LT(view.RowHeight(3), narrowHeight);
    EXPECT_EQ(view.visualRect(view.model()->index(3, 0)).height(), view.RowHeight(3));
}
