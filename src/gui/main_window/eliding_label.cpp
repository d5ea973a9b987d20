/*
 * Paints the label's text itself, elided to the width its margins and indents leave, and reports a
 * minimum width of zero with QLabel's usual height.
 */
#include "gui/main_window/eliding_label.h"

#include <algorithm>

#include <QPainter>
#include <QStyle>
#include <QStyleOption>

QSize ElidingLabel::minimumSizeHint() const {
    return {0, QLabel::minimumSizeHint().height()};
}

QString ElidingLabel::ShownText() const {
    // Example: a contents width of 100, margin 2 and indent 0 give 96 pixels. A negative result is
    // clamped to 0.
    const int width = contentsRect().width() - 2 * margin() - 2 * indent();
    return fontMetrics().elidedText(text(), Qt::ElideRight, std::max(width, 0));
}

void ElidingLabel::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    const QRect area = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
    style()->drawItemText(&painter, area, static_cast<int>(alignment()), palette(), isEnabled(),
                          ShownText(), foregroundRole());
}
