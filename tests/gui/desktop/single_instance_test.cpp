// The real program started several times: later copies hand their switches to the running one.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "support/source_paths.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

template <typename F>
bool WaitFor(F done, std::chrono::milliseconds timeout = 20s) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) {
            return false;
        }
        std::this_thread::sleep_for(20ms);
    }
    return true;
}

// A copy of the built program folder with its configuration in a folder of its own. Every copy
// started here meets the others through the test run's own runtime folder.
class SingleInstanceTest : public testing::Test {
protected:
    SingleInstanceTest() {
        fs::copy(ProgramFolder(), program, fs::copy_options::recursive);
        WriteFile(program + "ConfigDir.ini", "CONFIGDIR=" + config + "\n");
        fs::create_directories(config);
        const std::string runtime = getenv("XDG_RUNTIME_DIR");
        socket = runtime + "/Somnicue-" + std::to_string(geteuid()) + ".socket";
        lock = runtime + "/Somnicue-" + std::to_string(geteuid()) + ".lock";
    }
    ~SingleInstanceTest() override {
        for (pid_t pid : pids) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    }

    void WriteSettings(const std::string& options) {
        WriteFile(config + "Somnicue.ini",
                  "[OptionsForm.rsPropSaver]\nNumberEditFirstEpisodeMinutes.Value=240\n" + options);
    }

    // runtime: another runtime folder for this copy (another log-in of the same user).
    pid_t Start(const std::vector<std::string>& args = {}, const std::string& runtime = "") {
        const pid_t pid = fork();
        if (pid == 0) {
            if (!runtime.empty()) {
                setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
            }
            // The copies draw off screen. With a display named and no session bus, D-Bus would
            // start a bus of its own for each copy (dbus-launch): it makes a folder in the
            // runtime folder, and two copies starting one at once can hold each other up.
            unsetenv("DISPLAY");
            unsetenv("WAYLAND_DISPLAY");
            // What a copy says on stderr, for the tests to read.
            const int err = open(errors.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
            if (err >= 0) {
                dup2(err, 2);
            }
            const std::string exe = program + "somnicue";
            std::vector<char*> argv{const_cast<char*>(exe.c_str())};
            for (const std::string& arg : args) {
                argv.push_back(const_cast<char*>(arg.c_str()));
            }
            argv.push_back(nullptr);
            execv(exe.c_str(), argv.data());
            _exit(127);
        }
        pids.push_back(pid);
        return pid;
    }

    // The exit code, or -1 when the copy did not end normally within the time.
    int WaitForExit(pid_t pid, std::chrono::milliseconds timeout = 30s) {
        int status = 0;
        if (!WaitFor([&] { return waitpid(pid, &status, WNOHANG) == pid; }, timeout)) {
            return -1;
        }
        std::erase(pids, pid);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    // Starts the running copy and waits until later copies can reach it.
    pid_t StartFirst() {
        const pid_t pid = Start();
        EXPECT_TRUE(WaitFor([&] { return fs::exists(socket); })) << "no socket " << socket;
        return pid;
    }

    // Ends a copy as the desktop would (saving its settings) and answers whether its window was
    // hidden at the end.
    bool EndAndReadWasHidden(pid_t pid) {
        EXPECT_EQ(kill(pid, SIGTERM), 0);
        EXPECT_EQ(WaitForExit(pid), 0);
        const std::string settings = ReadFile(config + "Somnicue.ini");
        EXPECT_TRUE(Contains(settings, "NumberEditFirstEpisodeMinutes.Value=240")) << settings;
        return Contains(settings, "CheckBoxWasMinimized.Checked=True");
    }

    TempDir dir;
    const std::string program = dir.file("Somnicue/");
    const std::string config = dir.file("config/");
    std::string socket;
    std::string lock;
    const std::string errors = dir.file("stderr.txt");
    std::vector<pid_t> pids;
};

// Whatever a lock file that no live copy holds says, it is stale: the next copy takes it over,
// runs, and takes later copies' switches.
TEST_F(SingleInstanceTest, ALockFileNoLiveCopyHoldsIsRecovered) {
    WriteSettings("");
    const struct {
        const char* what;
        std::string content;
    } cases[] = {
        {"empty", ""},
        {"garbage", "\x01\xff garbage\n\n\n"},
        {"a process that is gone", "999999999\nsomnicue\nlocalhost\n"},
        {"a live process that is not a copy", std::to_string(getpid()) + "\nsomnicue\n\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WriteFile(lock, c.content);
        const pid_t next = StartFirst();
        EXPECT_EQ(WaitForExit(Start({"-minimize"})), 0);
        ASSERT_EQ(waitpid(next, nullptr, WNOHANG), 0);
        EXPECT_EQ(kill(next, SIGTERM), 0);
        EXPECT_EQ(WaitForExit(next), 0);
        EXPECT_FALSE(Contains(ReadFile(errors), "did not answer")) << ReadFile(errors);
    }
}

// Two copies on one configuration folder but with different runtime folders (two log-ins, or
// XDG_RUNTIME_DIR unset in one) meet through the configuration folder's lock: the later one hands
// its switches over, or says why it leaves when the running one cannot be reached.
TEST_F(SingleInstanceTest, CopiesOnOneConfigurationFolderMeetThroughIt) {
    WriteSettings("");
    const std::string otherRuntime = dir.file("other-runtime");
    ASSERT_EQ(mkdir(otherRuntime.c_str(), 0700), 0);

    const pid_t first = StartFirst();
    EXPECT_EQ(WaitForExit(Start({"-minimize"}, otherRuntime)), 0);
    // The running copy acts on its 30 ms timer.
    std::this_thread::sleep_for(500ms);
    EXPECT_TRUE(EndAndReadWasHidden(first));

    // A copy that holds the folder but cannot be reached (here: the test holds its lock).
    const int held = open((config + "Somnicue.lock").c_str(), O_RDWR | O_CREAT, 0600);
    ASSERT_GE(held, 0);
    ASSERT_EQ(flock(held, LOCK_EX | LOCK_NB), 0);
    const pid_t later = Start({}, otherRuntime);
    const std::string why = "another copy runs with the same configuration folder (" + config;
    // Told in a box (and in the log) and on stderr; the box waits for the user, or for a signal.
    EXPECT_TRUE(WaitFor([&] { return Contains(ReadFile(config + "OperationsLog.txt"), why); }))
        << ReadFile(config + "OperationsLog.txt");
    EXPECT_TRUE(Contains(ReadFile(errors), "Somnicue: " + why)) << ReadFile(errors);
    EXPECT_EQ(kill(later, SIGTERM), 0);
    EXPECT_EQ(WaitForExit(later), 0);
    close(held);
}

TEST_F(SingleInstanceTest, ALaterCopyHandsItsSwitchesToTheRunningOneAndLeaves) {
    std::vector<std::string> eleven(10, "x");
    eleven.push_back("-minimize");
    const struct {
        const char* what;
        bool startHidden;
        std::vector<std::string> args;
        bool hiddenAfter;
    } cases[] = {
        {"-minimize hides", false, {"-minimize"}, true},
        {"-SHOW restores", true, {"-SHOW"}, false},
        {"-show wins over -minimize", false, {"-show", "-minimize"}, false},
        {"no switch restores", true, {}, false},
        {"-folder does nothing", true, {"-folder", "/tmp"}, true},
        {"the eleventh argument never arrives", false, eleven, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WriteSettings(c.startHidden ? "CheckBoxStartMinimized.Checked=True\n" : "");
        const pid_t first = StartFirst();
        EXPECT_EQ(WaitForExit(Start(c.args)), 0);
        // The running copy acts on its 30 ms timer.
        std::this_thread::sleep_for(500ms);
        EXPECT_EQ(EndAndReadWasHidden(first), c.hiddenAfter);
        EXPECT_FALSE(fs::exists(socket));
    }
}

// With the option off no copy meets another: none ever makes anything in the runtime folder (or
// locks the configuration folder), and both run until they are asked to end. Nothing here waits
// for a time: the runtime folder is watched for the whole run, and the copies end by a signal.
TEST_F(SingleInstanceTest, WithTheOptionOffCopiesRunSideBySide) {
    WriteSettings("CheckBoxOnlyOne.Checked=False\n");
    const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(inotify_add_watch(watch, getenv("XDG_RUNTIME_DIR"), IN_CREATE), 0);
    const pid_t first = Start();
    const pid_t second = Start({"-minimize"});
    // Both have written their start banner into the shared log.
    ASSERT_TRUE(WaitFor([&] {
        const std::string log = ReadFile(config + "OperationsLog.txt");
        const size_t one = log.find("::: [ Starting Somnicue v.");
        return one != std::string::npos &&
               log.find("::: [ Starting Somnicue v.", one + 1) != std::string::npos;
    })) << ReadFile(config + "OperationsLog.txt")
        << ReadFile(errors);
    EXPECT_EQ(waitpid(second, nullptr, WNOHANG), 0);
    EXPECT_EQ(kill(second, SIGTERM), 0);
    EXPECT_EQ(WaitForExit(second), 0);
    // The first copy was not asked to hide: the second's switch was never handed over.
    EXPECT_FALSE(EndAndReadWasHidden(first));
    char events[4096];
    std::string created;
    for (ssize_t got = 0; (got = read(watch, events, sizeof events)) > 0;) {
        for (ssize_t at = 0; at < got;) {
            const auto* event = reinterpret_cast<const inotify_event*>(events + at);
            created += std::string(event->len > 0 ? event->name : "") + " ";
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        }
    }
    close(watch);
    EXPECT_EQ(created, "");
    EXPECT_FALSE(fs::exists(config + "Somnicue.lock"));
}

TEST_F(SingleInstanceTest, AKilledCopyLeavesNothingThatBlocksTheNext) {
    WriteSettings("");
    const pid_t killed = StartFirst();
    ASSERT_EQ(kill(killed, SIGKILL), 0);
    WaitForExit(killed);
    ASSERT_TRUE(fs::exists(lock));
    ASSERT_TRUE(fs::exists(socket));

    const pid_t next = Start();
    // It becomes the running copy: it keeps running and takes later copies' switches.
    std::this_thread::sleep_for(2s);
    ASSERT_EQ(waitpid(next, nullptr, WNOHANG), 0);
    EXPECT_EQ(WaitForExit(Start({"-minimize"})), 0);
    std::this_thread::sleep_for(500ms);
    EXPECT_TRUE(EndAndReadWasHidden(next));
}

TEST_F(SingleInstanceTest, AFloodOfCopiesLeavesExactlyOneRunning) {
    WriteSettings("");
    constexpr int kCopies = 20;
    std::vector<pid_t> flood;
    flood.reserve(kCopies);
    for (int i = 0; i < kCopies; ++i) {
        flood.push_back(Start());
    }
    // Every copy but one hands over and ends with 0.
    std::vector<int> codes;
    const auto collect = [&] {
        std::erase_if(flood, [&](pid_t pid) {
            int status = 0;
            if (waitpid(pid, &status, WNOHANG) != pid) {
                return false;
            }
            std::erase(pids, pid);
            codes.push_back(WIFEXITED(status) ? WEXITSTATUS(status) : -1);
            return true;
        });
        return flood.size() <= 1;
    };
    EXPECT_TRUE(WaitFor(collect, 60s));
    std::this_thread::sleep_for(1s);
    collect();
    EXPECT_EQ(codes, std::vector<int>(19, 0));
    ASSERT_EQ(flood.size(), 1u);
    const pid_t survivor = flood.front();
    EXPECT_FALSE(EndAndReadWasHidden(survivor));
}

// Runs a shell command; answers its exit status (as pclose gives it) and what it printed.
std::pair<int, std::string> RunCommand(const std::string& command) {
    FILE* out = popen(command.c_str(), "r");
    if (out == nullptr) {
        return {-1, "popen failed"};
    }
    std::string text;
    char buffer[512];
    while (fgets(buffer, sizeof buffer, out) != nullptr) {
        text += buffer;
    }
    return {pclose(out), text};
}

TEST_F(SingleInstanceTest, HelpAndVersionAnswerWithoutADisplay) {
    const std::string somnicue =
        "env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb '" + program + "somnicue'";
    for (const char* option : {"--help", "--version"}) {
        SCOPED_TRACE(option);
        const auto [status, text] = RunCommand(somnicue + " " + option + " 2>&1");
        EXPECT_EQ(status, 0) << text;
        EXPECT_TRUE(
            Contains(text, option == std::string("--help") ? "Usage: somnicue" : "Somnicue 1."))
            << text;
    }
    // An answer that cannot be written (a full disk) fails, and says so on the error output.
    const auto [status, text] = RunCommand(somnicue + " --help 2>&1 >/dev/full");
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
    EXPECT_TRUE(Contains(text, "write error")) << text;
}

}  // namespace
