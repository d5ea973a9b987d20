#pragma once

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

// A PulseAudio server of a test's own, reached through PULSE_SERVER and living in a runtime
// folder of its own, so that it neither meets nor disturbs a user's server. When this goes the
// server is stopped and the environment is as it was.
class PrivatePulseAudio {
public:
    PrivatePulseAudio() = default;
    PrivatePulseAudio(const PrivatePulseAudio&) = delete;
    PrivatePulseAudio& operator=(const PrivatePulseAudio&) = delete;

    ~PrivatePulseAudio() {
        if (!started_) {
            return;
        }
        unsetenv("PULSE_SERVER");
        setenv("XDG_RUNTIME_DIR", runtimeBefore_.c_str(), 1);
        if (server_ > 0) {
            kill(server_, SIGTERM);
            waitpid(server_, nullptr, 0);
        }
    }

    // Starts the server in `folder` with the modules given ("module-null-sink sink_name=room").
    // False when pulseaudio cannot be started (not installed): the test skips. That it answers is
    // for the test to wait for (Pactl("info") == 0), in the loop the test runs.
    bool Start(const std::string& folder, const std::vector<std::string>& modules) {
        const std::string runtime = folder + "/runtime";
        const std::string socket = folder + "/native";
        std::filesystem::create_directory(runtime);
        std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
        std::vector<std::string> args = {"pulseaudio",
                                         "-n",
                                         "--daemonize=no",
                                         "--system=false",
                                         "--exit-idle-time=-1",
                                         "--disallow-exit=yes",
                                         "--log-target=stderr",
                                         "--log-level=0",
                                         "--load=module-native-protocol-unix socket=" + socket};
        for (const std::string& module : modules) {
            args.push_back("--load=" + module);
        }
        std::vector<char*> argv;
        argv.reserve(args.size() + 1);
        for (std::string& arg : args) {
            argv.push_back(arg.data());
        }
        argv.push_back(nullptr);
        const char* oldRuntime = std::getenv("XDG_RUNTIME_DIR");
        runtimeBefore_ = oldRuntime != nullptr ? oldRuntime : "";
        started_ = true;
        setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
        setenv("PULSE_SERVER", ("unix:" + socket).c_str(), 1);
        if (posix_spawnp(&server_, "pulseaudio", nullptr, nullptr, argv.data(), environ) != 0) {
            server_ = 0;
            return false;
        }
        return true;
    }

    static int Pactl(const std::string& command) {
        return std::system(("pactl " + command + " >/dev/null 2>&1").c_str());
    }

private:
    bool started_ = false;
    pid_t server_ = 0;
    std::string runtimeBefore_;
};
