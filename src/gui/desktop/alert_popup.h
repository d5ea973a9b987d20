#pragma once

#include <QList>
#include <QString>
#include <QWidget>

class QLabel;
class QPropertyAnimation;
class QTimer;

// A small frameless pop-up in the bottom-right corner of the screen: fades in, shows the last of
// its tagged messages as rich text with links, and may hide itself after a while. Only the hidden
// "Test alert" items use it. Links never open anything: clicking one hides the pop-up.
class AlertPopup : public QWidget {
    Q_OBJECT

public:
    enum class Kind { Default, Good };

    explicit AlertPopup(QWidget* parent = nullptr);

    // Replaces the message with the same tag, shows the pop-up with the new message. autoHideMs
    // 0 keeps it until closed.
    void ShowAlert(const QString& text, int tag, Kind kind, int autoHideMs);
    // Empties the message list (once the pop-up is closed, 100 ms later, as the close or link
    // click may still be on its way).
    void Clear();
    void CloseAlert();

    bool IsShowing() const { return showing_; }
    int MessageCount() const { return static_cast<int>(messages_.size()); }
    QString ShownText() const;

signals:
    void LinkClicked(const QString& link);

private:
    struct Message {
        int tag;
        QString text;
    };

    void PlaceBottomRight();

    QList<Message> messages_;
    QLabel* label_;
    QTimer* autoHide_;
    QTimer* emptyLater_;
    QPropertyAnimation* fadeIn_;
    bool showing_ = false;
};
