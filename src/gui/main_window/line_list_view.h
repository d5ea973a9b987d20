#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <QAbstractListModel>
#include <QListView>

// The lines of a read-only text view, kept compactly: all of them in one UTF-8 buffer with the
// end of each line beside it (about the line's own bytes and four more), turned into text only
// for the rows on screen. A long night adds thousands of lines that must all stay readable.
class LineListModel : public QAbstractListModel {
    Q_OBJECT

public:
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    // Adds one row for each line of `text` (split at '\n').
    void AppendLines(std::string_view text);
    void Clear();
    std::string_view Line(int row) const;
    QString LineText(int row) const;

private:
    std::string text_;
    // Where each row's line ends in text_; it begins where the previous one ends.
    std::vector<std::uint32_t> ends_;
};

// A read-only, selectable list of text lines in the look of a read-only text box: each line
// wraps at the view's width (at a word boundary, or anywhere in a word wider than the view),
// whole lines are selected with the mouse or the keyboard and copied with the copy shortcut, and
// the view follows the newest line unless the user has scrolled up from the bottom.
class LineListView : public QListView {
    Q_OBJECT

public:
    explicit LineListView(QWidget* parent = nullptr);

    void AppendLine(std::string_view line);
    void Clear();
    // Every line, each ended by '\n' but the last, as a text box's text would read.
    QString Text() const;
    int LineCount() const;
    // The selected lines in their order, as they are copied.
    QString SelectedText() const;

    // The height of a row at the current width (lines measured once per width).
    int RowHeight(int row) const;
    // The space between the view's edge and the text.
    static constexpr int kMargin = 4;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    int TextWidth() const;

    LineListModel* lines_;
    // Row heights at measuredWidth_; 0 where not measured yet.
    mutable std::vector<std::int32_t> heights_;
    mutable int measuredWidth_ = -1;
    // Whether the view shows the bottom and so keeps showing it as lines come or its height
    // changes; the user scrolling up ends it, scrolling back down resumes it.
    bool following_ = true;
};
