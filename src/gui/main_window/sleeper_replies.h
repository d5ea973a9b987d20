#pragma once

#include <QObject>
#include <functional>

class QWidget;

// Hears the sleeper's answer to the night's soft tones: any key pressed or mouse button clicked
// in a window. It only listens: the key or click still does what it does.
class SleeperReplies : public QObject {
    Q_OBJECT

public:
    // Listens to the whole application for presses in `window` (and its children); `replied`
    // runs at least once per press.
    SleeperReplies(QWidget* window, std::function<void()> replied);
    ~SleeperReplies() override;
    SleeperReplies(const SleeperReplies&) = delete;
    SleeperReplies& operator=(const SleeperReplies&) = delete;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* window_;
    std::function<void()> replied_;
};
