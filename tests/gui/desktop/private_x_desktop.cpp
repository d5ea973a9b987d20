#include "private_x_desktop.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>

#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

namespace {

using namespace std::chrono_literals;

// Whether a tray owns the screen's tray selection (the XEmbed tray protocol).
bool TrayIsUp() {
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c) != 0) {
        xcb_disconnect(c);
        return false;
    }
    const char* name = "_NET_SYSTEM_TRAY_S0";
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&free)> atom(
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, strlen(name), name), nullptr), &free);
    bool up = false;
    if (atom) {
        std::unique_ptr<xcb_get_selection_owner_reply_t, decltype(&free)> owner(
            xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, atom->atom), nullptr),
            &free);
        up = owner && owner->owner != XCB_WINDOW_NONE;
    }
    xcb_disconnect(c);
    return up;
}

// Asks the program to end and waits for it; one that has not ended after 10 s is killed.
void End(pid_t& pid) {
    if (pid <= 0) {
        return;
    }
    kill(pid, SIGTERM);
    const auto end = std::chrono::steady_clock::now() + 10s;
    while (waitpid(pid, nullptr, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > end) {
            (void)std::fprintf(stderr, "process %d did not end on SIGTERM: killed\n", pid);
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
            break;
        }
        std::this_thread::sleep_for(20ms);
    }
    pid = -1;
}

// Starts Xvfb on the display number; its process, or -1 when it did not come up (it writes the
// number once it accepts connections; it ends at once when the number is taken).
pid_t StartXvfb(int number) {
    int fds[2];
    if (pipe(fds) != 0) {
        return -1;
    }
    const pid_t pid = fork();
    if (pid == 0) {
        // A test that crashes still takes its X server along.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        close(fds[0]);
        const std::string display = ":" + std::to_string(number);
        const std::string fd = std::to_string(fds[1]);
        // -noreset: the server must not start over when its last client leaves (the tray check
        // below connects and leaves before trayer is up).
        execlp("Xvfb", "Xvfb", display.c_str(), "-displayfd", fd.c_str(), "-screen", "0",
               "1024x768x24", "-nolisten", "tcp", "-noreset", static_cast<char*>(nullptr));
        _exit(127);
    }
    close(fds[1]);
    std::string written;
    pollfd ready{fds[0], POLLIN, 0};
    char buffer[32];
    while (written.find('\n') == std::string::npos && poll(&ready, 1, 10000) > 0) {
        const ssize_t n = read(fds[0], buffer, sizeof buffer);
        if (n <= 0) {
            break;
        }
        written.append(buffer, static_cast<size_t>(n));
    }
    close(fds[0]);
    if (written.find('\n') == std::string::npos) {
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
        return -1;
    }
    return pid;
}

pid_t StartTrayer() {
    const pid_t pid = fork();
    if (pid == 0) {
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        execlp("trayer", "trayer", "--edge", "bottom", "--align", "right", "--SetDockType", "false",
               static_cast<char*>(nullptr));
        _exit(127);
    }
    return pid;
}

}  // namespace

bool PrivateXDesktop::Start() {
    // Display numbers away from the low ones desktops and other test runs pick first; the next
    // one when taken.
    const int first = 100 + static_cast<int>(getpid() % 800);
    for (int number = first; number < first + 20 && xvfb_ < 0; ++number) {
        xvfb_ = StartXvfb(number);
        if (xvfb_ > 0) {
            setenv("DISPLAY", (":" + std::to_string(number)).c_str(), 1);
        }
    }
    if (xvfb_ < 0) {
        return false;
    }
    const auto end = std::chrono::steady_clock::now() + 15s;
    trayer_ = StartTrayer();
    while (!TrayIsUp()) {
        if (std::chrono::steady_clock::now() > end) {
            return false;
        }
        // A tray that gave up (the display was busy) is started again.
        if (waitpid(trayer_, nullptr, WNOHANG) == trayer_) {
            trayer_ = StartTrayer();
        }
        std::this_thread::sleep_for(50ms);
    }
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    // Qt would ask a StatusNotifier host on the session bus first; this desktop has only trayer.
    // The bus named is one that is not there: with none named, D-Bus would start a bus for the
    // display (dbus-launch), slowly on a busy machine, and the application's end would wait.
    const char* runtime = getenv("XDG_RUNTIME_DIR");
    const std::string noBus =
        "unix:path=" + std::string(runtime != nullptr ? runtime : "/nonexistent") + "/no-bus";
    setenv("DBUS_SESSION_BUS_ADDRESS", noBus.c_str(), 1);
    return true;
}

void PrivateXDesktop::Stop() {
    End(trayer_);
    End(xvfb_);
}
