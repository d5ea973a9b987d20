/*
 * The tagged-message pop-up. ShowAlert keeps one message per tag, shows the newest, recolours the
 * border for its kind, places the window bottom-right, and fades it in only when it was hidden.
 * CloseAlert stops the auto-hide timer and the fade, then hides the window. It runs on the close
 * button, on a link click and on the single-shot autoHide_ timer. Only the button and link clicks
 * also start emptyLater_, which calls Clear 100 ms later, so an auto-hide keeps the message list.
 * A ShowAlert in between stops that pending Clear.
 */
#include "gui/desktop/alert_popup.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPropertyAnimation>
#include <QScreen>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int kWidth = 300;
constexpr int kHeight = 110;
constexpr int kFadeInMs = 400;
// The list is emptied a moment after closing, once the close has run its course.
constexpr int kEmptyDelayMs = 100;
constexpr int kMarginToScreenEdge = 8;

// Border and caption: green for good news, blue otherwise.
QColor KindColour(AlertPopup::Kind kind) {
    // QColor::name gives "#rrggbb", which goes into the style sheet in ShowAlert.
    return kind == AlertPopup::Kind::Good ? QColor(0x30, 0x98, 0x60) : QColor(0x00, 0x2d, 0x96);
}

}  // namespace

AlertPopup::AlertPopup(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      label_(new QLabel(this)),
      autoHide_(new QTimer(this)),
      emptyLater_(new QTimer(this)),
      fadeIn_(new QPropertyAnimation(this, "windowOpacity", this)) {
    setObjectName("AdvAlertWindow");
    // The pop-up appears without taking focus from the window the user is in.
    setAttribute(Qt::WA_ShowWithoutActivating);
    // Without this attribute a plain QWidget subclass does not paint the style sheet's border.
    setAttribute(Qt::WA_StyledBackground);
    setFixedSize(kWidth, kHeight);

    auto* caption = new QHBoxLayout;
    auto* title = new QLabel("<b>Somnicue</b>", this);
    title->setObjectName("AlertCaption");
    auto* close = new QToolButton(this);
    close->setObjectName("AlertClose");
    close->setText("\u00d7");
    close->setAutoRaise(true);
    caption->addWidget(title, 1);
    caption->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(caption);
    layout->addWidget(label_, 1);
    label_->setObjectName("AlertText");
    label_->setTextFormat(Qt::RichText);
    label_->setWordWrap(true);
    label_->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    // Links are reported, never followed.
    label_->setOpenExternalLinks(false);
    // Only the links react to mouse and keyboard; the text itself cannot be selected.
    label_->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);

    autoHide_->setSingleShot(true);
    emptyLater_->setSingleShot(true);
    emptyLater_->setInterval(kEmptyDelayMs);
    fadeIn_->setDuration(kFadeInMs);
    fadeIn_->setStartValue(0.0);
    fadeIn_->setEndValue(1.0);

    connect(close, &QToolButton::clicked, this, [this] {
        CloseAlert();
        emptyLater_->start();
    });
    connect(label_, &QLabel::linkActivated, this, [this](const QString& link) {
        emptyLater_->start();
        CloseAlert();
        // LinkClicked is emitted after the pop-up is hidden, so a receiver calling ShownText gets
        // an empty string.
        emit LinkClicked(link);
    });
    connect(autoHide_, &QTimer::timeout, this, &AlertPopup::CloseAlert);
    connect(emptyLater_, &QTimer::timeout, this, &AlertPopup::Clear);
}

void AlertPopup::ShowAlert(const QString& text, int tag, Kind kind, int autoHideMs) {
    emptyLater_->stop();
    // A repeated tag loses its old entry and is appended again. With tags 1 and 2 held, showing
    // tag 1 leaves the order [2, 1].
    messages_.removeIf([tag](const Message& m) { return m.tag == tag; });
    messages_.append(Message{tag, text});
    // The style is set on every call because the kind may change between messages.
    setStyleSheet(QString("AlertPopup { border: 2px solid %1; }"
                          "QLabel#AlertCaption { color: white; background: %1; padding: 2px; }")
                      .arg(KindColour(kind).name()));
    label_->setText(messages_.back().text);
    PlaceBottomRight();
    // A pop-up that is already visible only swaps its text, with no new fade.
    if (!isVisible()) {
        setWindowOpacity(0.0);
        show();
        fadeIn_->start();
    }
    showing_ = true;
    // The timer restarts, so each new message gets the full autoHideMs. A value of 0 or less
    // leaves it running no timer.
    autoHide_->stop();
    if (autoHideMs > 0) {
        autoHide_->start(autoHideMs);
    }
}

QString AlertPopup::ShownText() const {
    return isVisible() ? label_->text() : QString();
}

void AlertPopup::Clear() {
    messages_.clear();
    label_->clear();
}

void AlertPopup::CloseAlert() {
    autoHide_->stop();
    fadeIn_->stop();
    hide();
    showing_ = false;
}

void AlertPopup::PlaceBottomRight() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (screen == nullptr) {
        return;
    }
    // QRect::right() is left + width − 1. On a 1920×1080 area at the origin the pop-up goes to
    // 1611, 961. With no primary screen, the position is left unchanged.
    const QRect area = screen->availableGeometry();
    move(area.right() - kWidth - kMarginToScreenEdge,
         area.bottom() - kHeight - kMarginToScreenEdge);
}
