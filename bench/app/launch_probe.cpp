// Starts a program on an X display and reports, as one line of JSON, how long it took until its
// first top-level window was mapped, and how much memory the process holds and how many shared
// libraries it has loaded a moment later:
//   somnicue_launch_probe <settle-ms> <program> [arguments...]
// The display comes from DISPLAY (an Xvfb the benchmark script starts). The program is killed at
// the end.
#include <X11/Xlib.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <set>
#include <string>
#include <thread>

#include <signal.h>
#include <sys/select.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

long ResidentKb(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0) {
            return std::strtol(line.c_str() + 6, nullptr, 10);
        }
    }
    return -1;
}

// The shared libraries mapped into the process (the dynamic loader included).
long LoadedLibraries(pid_t pid) {
    std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
    std::set<std::string> libraries;
    std::string line;
    while (std::getline(maps, line)) {
        const size_t path = line.find('/');
        if (path != std::string::npos && line.find(".so", path) != std::string::npos) {
            libraries.insert(line.substr(path));
        }
    }
    return static_cast<long>(libraries.size());
}

// Waits for a MapNotify of a child of the root window; false after the timeout.
bool WaitForMap(Display* display, std::chrono::milliseconds timeout) {
    const auto end = Clock::now() + timeout;
    const int fd = ConnectionNumber(display);
    while (Clock::now() < end) {
        while (XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == MapNotify && !event.xmap.override_redirect) {
                return true;
            }
        }
        fd_set read;
        FD_ZERO(&read);
        FD_SET(fd, &read);
        timeval wait = {0, 10000};
        select(fd + 1, &read, nullptr, nullptr, &wait);
    }
    return false;
}

}  // namespace

int main(int argc, char* argv[]) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s <settle-ms> <program> [arguments...]\n", argv[0]);
        return 2;
    }
    const int settleMs = std::atoi(argv[1]);
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "cannot open the X display\n");
        return 2;
    }
    XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
    XSync(display, False);

    const auto start = Clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        execv(argv[2], argv + 2);
        _exit(127);
    }
    const bool mapped = WaitForMap(display, std::chrono::seconds(30));
    const double shownMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    std::this_thread::sleep_for(std::chrono::milliseconds(settleMs));
    const long rssKb = ResidentKb(pid);
    const long libraries = LoadedLibraries(pid);

    kill(pid, SIGTERM);
    int status = 0;
    waitpid(pid, &status, 0);
    XCloseDisplay(display);
    std::printf("{\"shown\": %s, \"shown_ms\": %.1f, \"rss_kb\": %ld, \"libraries\": %ld}\n",
                mapped ? "true" : "false", shownMs, rssKb, libraries);
    return mapped ? 0 : 1;
}
