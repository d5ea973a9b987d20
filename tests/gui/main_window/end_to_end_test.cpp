// Starts the real program in a temporary program folder and drives it by signals.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "support/source_paths.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// A copy of the built program folder (the executable is copied, not linked, because the program
// finds its folder through its own resolved path) whose configuration lives in a folder of its own.
class EndToEndTest : public testing::Test {
protected:
    EndToEndTest() {
        fs::copy(ProgramFolder(), program, fs::copy_options::recursive);
        WriteFile(program + "ConfigDir.ini", "CONFIGDIR=" + config + "\n");
        fs::create_directories(config);
        WriteFile(config + "Somnicue.ini",
                  "[OptionsForm.rsPropSaver]\n"
                  "CheckBoxStartEngaged.Checked=True\n"
                  "NumberEditFirstEpisodeMinutes.Value=240\n");
    }
    ~EndToEndTest() override {
        if (pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    }

    // audioSink replaces the test's sound output (a GStreamer bin description) when given;
    // fileSizeLimit (bytes) is set as ulimit -f would.
    void Launch(const char* audioSink = nullptr, rlim_t fileSizeLimit = RLIM_INFINITY) {
        pid = fork();
        if (pid == 0) {
            const rlimit limit{fileSizeLimit, fileSizeLimit};
            if (fileSizeLimit != RLIM_INFINITY && setrlimit(RLIMIT_FSIZE, &limit) != 0) {
                _exit(126);
            }
            if (audioSink != nullptr) {
                setenv("SOMNICUE_AUDIO_SINK", audioSink, 1);
            }
            const std::string exe = program + "somnicue";
            execl(exe.c_str(), exe.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        ASSERT_GT(pid, 0);
    }

    // Polls until the predicate holds; false after the timeout.
    template <typename F>
    bool WaitFor(F done, std::chrono::milliseconds timeout = std::chrono::seconds(20)) {
        const auto end = std::chrono::steady_clock::now() + timeout;
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) {
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return true;
    }

    // Waits for the program to end; its exit code, or -1 when it did not end normally in time.
    int WaitForExit() {
        int status = 0;
        const bool ended = WaitFor([&] { return waitpid(pid, &status, WNOHANG) == pid; });
        if (!ended) {
            return -1;
        }
        pid = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    std::string Log() const { return ReadFile(config + "OperationsLog.txt"); }

    TempDir dir;
    const std::string program = dir.file("Somnicue/");
    const std::string config = dir.file("config/");
    pid_t pid = -1;
};

TEST_F(EndToEndTest, ExitSignalsEndTheProgramSavingTheSettingsAndClosingTheLog) {
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(strsignal(signal));
        fs::remove(config + "OperationsLog.txt");
        Launch();
        ASSERT_TRUE(WaitFor([&] { return Contains(Log(), "::: [ Starting Somnicue v."); }));
        // Let the deferred start-up step engage before asking the program to end.
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        ASSERT_EQ(kill(pid, signal), 0);
        ASSERT_EQ(WaitForExit(), 0);

        const std::string settings = ReadFile(config + "Somnicue.ini");
        EXPECT_TRUE(Contains(settings, "[MainForm.rsPropSaver]"));
        EXPECT_TRUE(Contains(settings, "CheckBoxStartEngaged.Checked=True"));
        EXPECT_TRUE(Contains(settings, "NumberEditFirstEpisodeMinutes.Value=240"));
        EXPECT_TRUE(Contains(settings, "EditLastVersion.Text="));

        const std::string log = Log();
        EXPECT_EQ(log.rfind("::: [ Starting Somnicue v.", 0), 0u) << log;
        EXPECT_TRUE(log.ends_with(" ] :::\r\n\r\n")) << log;
        EXPECT_TRUE(Contains(log, "::: [ Program ends on ")) << log;
    }
    // Start-up created the configuration folder's own sound folders.
    EXPECT_TRUE(fs::is_directory(config + "Sounds/Chimes"));
}

TEST_F(EndToEndTest, AnEpisodeDueAtStartPlaysOrReportsWhyNot) {
    // No chimes at all, the primary episode due at the first check, no subsequent episode.
    fs::remove_all(program + "Sounds/Chimes");
    WriteFile(config + "Somnicue.ini",
              "[OptionsForm.rsPropSaver]\n"
              "CheckBoxStartEngaged.Checked=True\n"
              "NumberEditFirstEpisodeMinutes.Value=0\n"
              "NumberEditSecondaryEpisodeCount.Value=0\n");
    struct Case {
        const char* what;
        const char* sink;
        bool messagePlays;
    };
    // A sink that cannot be made, or no audio module: as if the machine had no sound output.
    // The steps change the program folder for good, so the order matters.
    for (const Case& c : {Case{"sound plays", "fakesink sync=true", true},
                          Case{"no sound output", "nosuchsink", false},
                          Case{"corrupt messages", "fakesink sync=true", false},
                          Case{"no audio module", "fakesink sync=true", false}}) {
        SCOPED_TRACE(c.what);
        fs::remove(config + "OperationsLog.txt");
        if (c.what == std::string("corrupt messages")) {
            for (const auto& file : fs::recursive_directory_iterator(program + "Sounds/Messages")) {
                if (file.is_regular_file()) {
                    WriteFile(file.path().string(), std::string(4096, 'x'));
                }
            }
        }
        if (c.what == std::string("no audio module")) {
            fs::remove(program + "libsomnicue_audio.so");
        }
        Launch(c.sink);
        ASSERT_TRUE(WaitFor([&] { return Contains(Log(), "ERROR: No chime file found to play."); }))
            << Log();
        // Long enough for the message to start, or for its failure to be reported.
        std::this_thread::sleep_for(std::chrono::seconds(2));
        ASSERT_EQ(kill(pid, SIGTERM), 0);
        ASSERT_EQ(WaitForExit(), 0);
        const std::string log = Log();
        EXPECT_FALSE(Contains(log, "ERROR: No message file found to play.")) << log;
        // Past the missing chime, a working output logs nothing; a broken one logs its error.
        const size_t chimeError = log.find("ERROR: No chime file found to play.");
        const bool messageFailed = log.find("ERROR: ", chimeError + 1) != std::string::npos;
        EXPECT_EQ(messageFailed, !c.messagePlays) << log;
        EXPECT_TRUE(Contains(log, "::: [ Program ends on ")) << log;
    }
}

// Under a file-size limit (ulimit -f) a write past it fails and takes its error path: the
// journal and the settings cannot be written, the program runs on, and the settings file stays
// whole.
TEST_F(EndToEndTest, AFileSizeLimitFailsWritesButNeverEndsTheProgram) {
    const std::string before = ReadFile(config + "Somnicue.ini");
    // Room for the log's first lines, not for a page of the journal or the whole settings file.
    Launch(nullptr, 1024);
    ASSERT_TRUE(WaitFor([&] { return Contains(Log(), "::: [ Starting Somnicue v."); }));
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    ASSERT_EQ(kill(pid, SIGTERM), 0);
    EXPECT_EQ(WaitForExit(), 0);
    EXPECT_EQ(ReadFile(config + "Somnicue.ini"), before);
}

TEST_F(EndToEndTest, SigkillLeavesTheSettingsFileWhole) {
    const std::string before = ReadFile(config + "Somnicue.ini");
    Launch();
    ASSERT_TRUE(WaitFor([&] { return Contains(Log(), "::: [ Starting Somnicue v."); }));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ASSERT_EQ(kill(pid, SIGKILL), 0);
    waitpid(pid, nullptr, 0);
    pid = -1;
    EXPECT_EQ(ReadFile(config + "Somnicue.ini"), before);
}

// A signal ends the program whatever it is waiting for: a box open during start-up (the settings
// file cannot be read), or a save at exit that fails (the settings file became a folder). Errors
// then go to the operations log, not into a box nobody may answer.
TEST_F(EndToEndTest, ASignalEndsTheProgramEvenWhenABoxWouldWait) {
    const struct {
        const char* what;
        bool boxAtStart;
    } cases[] = {{"box open during start-up", true}, {"exit save fails", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(config + "Somnicue.ini");
        fs::remove_all(config + "Somnicue.ini.bak");
        fs::remove(config + "OperationsLog.txt");
        if (c.boxAtStart) {
            fs::create_directory(config + "Somnicue.ini");
        } else {
            WriteFile(config + "Somnicue.ini", "[OptionsForm.rsPropSaver]\n");
        }
        Launch();
        if (c.boxAtStart) {
            ASSERT_TRUE(WaitFor([&] { return Contains(Log(), "settings could not be loaded"); }))
                << Log();
        } else {
            ASSERT_TRUE(WaitFor([&] { return Contains(Log(), "::: [ Starting Somnicue v."); }));
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
            fs::remove(config + "Somnicue.ini");
            fs::create_directory(config + "Somnicue.ini");
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        ASSERT_EQ(kill(pid, SIGTERM), 0);
        ASSERT_EQ(WaitForExit(), 0);
        const std::string log = Log();
        EXPECT_TRUE(Contains(log, "::: [ Program ends on ")) << log;
        if (c.boxAtStart) {
            // The folder the settings could not be read from is kept aside, the save went on.
            EXPECT_TRUE(fs::is_directory(config + "Somnicue.ini.bak"));
            EXPECT_TRUE(fs::is_regular_file(config + "Somnicue.ini"));
        } else {
            EXPECT_TRUE(Contains(log, "ERROR: settings could not be saved")) << log;
        }
    }
}

}  // namespace
