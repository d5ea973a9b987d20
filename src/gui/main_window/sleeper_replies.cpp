#include "gui/main_window/sleeper_replies.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QWidget>
#include <utility>

SleeperReplies::SleeperReplies(QWidget* window, std::function<void()> replied)
    : QObject(window), window_(window), replied_(std::move(replied)) {
    QCoreApplication::instance()->installEventFilter(this);
}

SleeperReplies::~SleeperReplies() {
    if (QCoreApplication::instance() != nullptr) {
        QCoreApplication::instance()->removeEventFilter(this);
    }
}

bool SleeperReplies::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    const bool press =
        type == QEvent::MouseButtonPress ||
        (type == QEvent::KeyPress && !static_cast<QKeyEvent*>(event)->isAutoRepeat());
    // A press that travels up through the widgets that ignore it is told again each time: an
    // answer counts once however often it is told.
    if (press && watched->isWidgetType() && static_cast<QWidget*>(watched)->window() == window_) {
        replied_();
    }
    return QObject::eventFilter(watched, event);
}
