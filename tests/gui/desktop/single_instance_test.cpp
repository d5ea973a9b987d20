// The real program started several times: later copies hand their switches to the running one.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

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
        fs::copy(SOMNICUE_PROGRAM_DIR, program, fs::copy_options::recursive);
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

    pid_t Start(const std::vector<std::string>& args = {}) {
        const pid_t pid = fork();
        if (pid == 0) {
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
    std::vector<pid_t> pids;
};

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

TEST_F(SingleInstanceTest, WithTheOptionOffCopiesRunSideBySide) {
    WriteSettings("CheckBoxOnlyOne.Checked=False\n");
    const pid_t first = Start();
    const pid_t second = Start({"-minimize"});
    std::this_thread::sleep_for(3s);
    EXPECT_EQ(waitpid(first, nullptr, WNOHANG), 0);
    EXPECT_EQ(waitpid(second, nullptr, WNOHANG), 0);
    EXPECT_FALSE(fs::exists(socket));
    EXPECT_FALSE(EndAndReadWasHidden(first));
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

TEST_F(SingleInstanceTest, HelpAndVersionAnswerWithoutADisplay) {
    for (const char* option : {"--help", "--version"}) {
        SCOPED_TRACE(option);
        const std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb '" +
                                    program + "somnicue' " + option + " 2>&1";
        FILE* out = popen(command.c_str(), "r");
        ASSERT_NE(out, nullptr);
        std::string text;
        char buffer[512];
        while (fgets(buffer, sizeof buffer, out) != nullptr) {
            text += buffer;
        }
        EXPECT_EQ(pclose(out), 0) << text;
        EXPECT_TRUE(
            Contains(text, option == std::string("--help") ? "Usage: somnicue" : "Somnicue 1."))
            << text;
    }
}

}  // namespace
