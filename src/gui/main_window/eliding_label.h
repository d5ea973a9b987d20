#pragma once

#include <QLabel>

// A one-line label that ends a text too long for it with an ellipsis instead of cutting it off
// mid-word; text() and the tool tip keep the whole text. It asks for no width of its own, so a
// long text never widens the window.
class ElidingLabel : public QLabel {
    Q_OBJECT

public:
    using QLabel::QLabel;

    QSize minimumSizeHint() const override;
    // The text as it is drawn at the label's present width.
    QString ShownText() const;

protected:
    void paintEvent(QPaintEvent* event) override;
};
