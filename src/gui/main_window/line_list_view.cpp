/*
 * Keeps appended lines in LineListModel and shows them in LineListView through a delegate that
 * draws each row as wrapped text. The model holds one UTF-8 buffer and an end offset for each row,
 * and makes a QString only when a row is asked for. The delegate takes its sizes from RowHeight,
 * which caches one height per row for the current text width. A width change makes resizeEvent
 * schedule a new layout, and the next RowHeight call clears the cache. A scroll-bar flag keeps the
 * bottom in view while the user is there.
 */
#include "gui/main_window/line_list_view.h"

#include <algorithm>
#include <cmath>

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTextLayout>

namespace {

// Lays `layout`'s text out in lines of at most `width` pixels, breaking at a word boundary or,
// for a word wider than that, anywhere; answers the height of the lines.
qreal LayOut(QTextLayout& layout, int width) {
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    qreal height = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        // Each line is placed below the previous one, so the running sum ends up as the total
        // height.
        line.setPosition(QPointF(0, height));
        height += line.height();
    }
    layout.endLayout();
    return height;
}

// Draws a row as a text box would show its line: the item view's selection and focus under the
// wrapped text. Sizes come from the view, which measures each line once per width.
class WrappedLineDelegate : public QStyledItemDelegate {
public:
    explicit WrappedLineDelegate(LineListView* view) : QStyledItemDelegate(view), view_(view) {}

    QSize sizeHint(const QStyleOptionViewItem& /*option*/,
                   const QModelIndex& index) const override {
        // Both sizes come from the view and ignore the style option, so every row fills the
        // viewport's width.
        return {view_->viewport()->width(), view_->RowHeight(index.row())};
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        QStyleOptionViewItem panel = option;
        initStyleOption(&panel, index);
        const QString text = panel.text;
        // The style draws only the background, selection and focus. With the text cleared it does
        // not also draw its own one-line copy under the wrapped text.
        panel.text.clear();
        const QWidget* widget = option.widget;
        QStyle* style = widget != nullptr ? widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &panel, painter, widget);

        // Text colour follows the palette's group: Disabled for a disabled view, otherwise Normal
        // in the active window and Inactive elsewhere. This matches the selection colours the
        // style just drew.
        QPalette::ColorGroup group = QPalette::Disabled;
        if (option.state.testFlag(QStyle::State_Enabled)) {
            group =
                option.state.testFlag(QStyle::State_Active) ? QPalette::Normal : QPalette::Inactive;
        }
        const bool selected = option.state.testFlag(QStyle::State_Selected);
        QTextLayout layout(text, option.font, view_->viewport());
        LayOut(layout, std::max(1, option.rect.width() - 2 * LineListView::kMargin));
        painter->save();
        painter->setPen(
            option.palette.color(group, selected ? QPalette::HighlightedText : QPalette::Text));
        // Row 0 is shifted down by kMargin because RowHeight adds kMargin to that row's height.
        const int top = index.row() == 0 ? LineListView::kMargin : 0;
        layout.draw(painter,
                    QPointF(option.rect.left() + LineListView::kMargin, option.rect.top() + top));
        painter->restore();
    }

private:
    LineListView* view_;
};

}  // namespace

int LineListModel::rowCount(const QModelIndex& parent) const {
    // A flat list: any valid parent has no children.
    return parent.isValid() ? 0 : static_cast<int>(ends_.size());
}

QVariant LineListModel::data(const QModelIndex& index, int role) const {
    // Rows past the end and roles other than display and accessible text give an empty QVariant.
    if (!index.isValid() || index.row() >= rowCount() ||
        (role != Qt::DisplayRole && role != Qt::AccessibleTextRole)) {
        return {};
    }
    return LineText(index.row());
}

void LineListModel::AppendLines(std::string_view text) {
    const int first = rowCount();
    // One row more than the number of '\n' characters. For example, "a\nb" adds 2 rows, "a\n" adds
    // "a" and an empty row, and "" adds one empty row.
    const auto added = static_cast<int>(std::count(text.begin(), text.end(), '\n')) + 1;
    beginInsertRows(QModelIndex(), first, first + added - 1);
    for (size_t start = 0;;) {
        const size_t end = text.find('\n', start);
        text_.append(text.substr(start, end == std::string_view::npos ? end : end - start));
        ends_.push_back(static_cast<std::uint32_t>(text_.size()));
        if (end == std::string_view::npos) {
            break;
        }
        start = end + 1;
    }
    endInsertRows();
}

void LineListModel::Clear() {
    beginResetModel();
    // A cleared history gives its memory back.
    std::string().swap(text_);
    std::vector<std::uint32_t>().swap(ends_);
    endResetModel();
}

std::string_view LineListModel::Line(int row) const {
    // Precondition: 0 <= row < rowCount(), because nothing checks the bounds. Example: text_
    // "abcd" with ends_ {2,4} gives row 1 = substr(2, 2) = "cd".
    const size_t begin = row == 0 ? 0 : ends_[static_cast<size_t>(row) - 1];
    return std::string_view(text_).substr(begin, ends_[static_cast<size_t>(row)] - begin);
}

QString LineListModel::LineText(int row) const {
    const std::string_view line = Line(row);
    return QString::fromUtf8(line.data(), static_cast<qsizetype>(line.size()));
}

LineListView::LineListView(QWidget* parent) : QListView(parent), lines_(new LineListModel(this)) {
    setModel(lines_);
    setItemDelegate(new WrappedLineDelegate(this));
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Lines wrap at the view's width, so nothing lies beyond it.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setResizeMode(QListView::Adjust);
    setUniformItemSizes(false);

    QScrollBar* bar = verticalScrollBar();
    // Following holds exactly while the bar stands at its maximum.
    connect(bar, &QScrollBar::valueChanged, this,
            [this, bar](int value) { following_ = value >= bar->maximum(); });
    // New lines and a lower view both make the range longer: the bottom stays in view.
    connect(bar, &QScrollBar::rangeChanged, this, [this, bar](int /*min*/, int max) {
        if (following_) {
            bar->setValue(max);
        }
    });
}

void LineListView::AppendLine(std::string_view line) {
    lines_->AppendLines(line);
}

void LineListView::Clear() {
    lines_->Clear();
    heights_.clear();
    // With the cache and the lines gone, the next lines are followed again from the top.
    following_ = true;
}

QString LineListView::Text() const {
    QString text;
    for (int row = 0; row < LineCount(); ++row) {
        if (row > 0) {
            text += QLatin1Char('\n');
        }
        text += lines_->LineText(row);
    }
    return text;
}

int LineListView::LineCount() const {
    return lines_->rowCount();
}

QString LineListView::SelectedText() const {
    std::vector<int> rows;
    for (const QModelIndex& index : selectionModel()->selectedIndexes()) {
        rows.push_back(index.row());
    }
    // Selected indexes come in selection order; sorting gives the lines top to bottom.
    std::sort(rows.begin(), rows.end());
    QString text;
    for (size_t at = 0; at < rows.size(); ++at) {
        if (at > 0) {
            text += QLatin1Char('\n');
        }
        text += lines_->LineText(rows[at]);
    }
    return text;
}

int LineListView::TextWidth() const {
    // Never below 1, so a collapsed viewport still lays text out.
    return std::max(1, viewport()->width() - 2 * kMargin);
}

int LineListView::RowHeight(int row) const {
    const int width = TextWidth();
    // All cached heights become 0, meaning unmeasured. The members are mutable because the
    // delegate's const sizeHint calls this.
    if (width != measuredWidth_) {
        std::fill(heights_.begin(), heights_.end(), 0);
        measuredWidth_ = width;
    }
    if (row < 0 || row >= LineCount()) {
        return 0;
    }
    // Appends or a Clear change the row count; new rows start unmeasured.
    if (heights_.size() != static_cast<size_t>(LineCount())) {
        heights_.resize(static_cast<size_t>(LineCount()), 0);
    }
    std::int32_t& height = heights_[static_cast<size_t>(row)];
    if (height == 0) {
        QTextLayout layout(lines_->LineText(row), font(), viewport());
        // Never less than one font line. A fractional layout height is rounded up, for example
        // 13.4 to 14.
        height =
            std::max(fontMetrics().height(), static_cast<int>(std::ceil(LayOut(layout, width))));
        if (row == 0) {
            height += kMargin;  // the text box's margin above its first line
        }
    }
    return height;
}

void LineListView::keyPressEvent(QKeyEvent* event) {
    // The copy shortcut puts the selected lines, joined by '\n', on the clipboard and is not
    // passed on to QListView.
    if (event == QKeySequence::Copy) {
        QApplication::clipboard()->setText(SelectedText());
        event->accept();
        return;
    }
    QListView::keyPressEvent(event);
}

void LineListView::resizeEvent(QResizeEvent* event) {
    QListView::resizeEvent(event);
    // The lines wrap anew at another width.
    if (TextWidth() != measuredWidth_) {
        scheduleDelayedItemsLayout();
    }
}
