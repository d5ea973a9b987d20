#include "gui/main_window/exit_signals.h"

#include <QSocketNotifier>

#include <fcntl.h>
#include <unistd.h>
#include <csignal>

#include "core/util/stop_request.h"

namespace {

int pipeEnds[2] = {-1, -1};
constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};

void WriteSignalToPipe(int signalNumber) {
    const int savedErrno = errno;
    // Seen at once by work that runs long on the window's thread (a folder walk, a wait for
    // another copy), before the event loop reads the pipe.
    RequestStop();
    const unsigned char byte = static_cast<unsigned char>(signalNumber);
    // A full pipe already holds a pending exit request; losing this one changes nothing.
    [[maybe_unused]] const ssize_t ignored = write(pipeEnds[1], &byte, 1);
    errno = savedErrno;
}

}  // namespace

ExitSignals::ExitSignals(QObject* parent) : QObject(parent) {
    if (pipe2(pipeEnds, O_CLOEXEC | O_NONBLOCK) != 0) {
        pipeEnds[0] = pipeEnds[1] = -1;
        return;
    }
    struct sigaction action = {};
    action.sa_handler = WriteSignalToPipe;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signalNumber : kSignals) {
        sigaction(signalNumber, &action, nullptr);
    }
    notifier_ = new QSocketNotifier(pipeEnds[0], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &ExitSignals::ReadSignal);
}

ExitSignals::~ExitSignals() {
    if (notifier_ == nullptr) {
        return;
    }
    // Back to the default: a signal after this point ends the process as usual.
    for (int signalNumber : kSignals) {
        std::signal(signalNumber, SIG_DFL);
    }
    delete notifier_;
    close(pipeEnds[0]);
    close(pipeEnds[1]);
    pipeEnds[0] = pipeEnds[1] = -1;
}

void ExitSignals::ReadSignal() {
    unsigned char byte = 0;
    int last = 0;
    while (read(pipeEnds[0], &byte, 1) == 1) {
        last = byte;
    }
    if (last != 0) {
        emit ExitRequested(last);
    }
}
