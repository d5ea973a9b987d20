#include "test_environment.h"

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <string_view>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The home made for this process, and the process that made it: a forked child that exits
// through exit() must not take its parent's home with it.
std::string& TestHome() {
    static std::string home;
    return home;
}
pid_t homeOwner = 0;

void RemoveTestHome() {
    if (TestHome().empty() || getpid() != homeOwner) {
        return;
    }
    std::error_code ignored;
    std::filesystem::permissions(TestHome(), std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(TestHome(), ignored);
}

constexpr std::string_view kHomePrefix = "somnicue-home-";

// A test process that is killed (a time-out, a crash, a sanitizer's exit after its report) never
// runs its exit handler, so its home stays. Each home is named after the process that made it,
// and the next test process removes those of ours whose process no longer runs.
void RemoveHomesOfEndedProcesses(const std::filesystem::path& folder) {
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind(kHomePrefix, 0) != 0) {
            continue;
        }
        const pid_t pid = static_cast<pid_t>(std::atol(name.c_str() + kHomePrefix.size()));
        struct stat info {};
        if (pid <= 0 || pid == getpid() || kill(pid, 0) == 0 || errno != ESRCH ||
            lstat(entry.path().c_str(), &info) != 0 || !S_ISDIR(info.st_mode) ||
            info.st_uid != geteuid()) {
            continue;
        }
        std::error_code ignored;
        std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ignored);
        std::filesystem::remove_all(entry.path(), ignored);
    }
}

}  // namespace

void SetUpTestEnvironment() {
    std::error_code noTemp;
    std::filesystem::path temp = std::filesystem::temp_directory_path(noTemp);
    if (temp.empty()) {
        temp = "/tmp";
    }
    RemoveHomesOfEndedProcesses(temp);
    std::string home =
        (temp / (std::string(kHomePrefix) + std::to_string(getpid()) + "-XXXXXX")).string();
    if (mkdtemp(home.data()) != nullptr) {
        setenv("HOME", home.c_str(), 1);
        setenv("XDG_CONFIG_HOME", (home + "/.config").c_str(), 1);
        setenv("XDG_DATA_HOME", (home + "/.local/share").c_str(), 1);
        setenv("XDG_CACHE_HOME", (home + "/.cache").c_str(), 1);
        setenv("SOMNICUE_COMMON_DATA_DIR", (home + "/var-lib").c_str(), 1);
        unsetenv("XDG_DOCUMENTS_DIR");
        // The single-instance lock and socket live here: each test run meets only its own copies.
        const std::string runtime = home + "/runtime";
        if (mkdir(runtime.c_str(), 0700) == 0) {
            setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
        }
        // A forked child inherits the handler; it then removes its own home, not the parent's.
        const bool registered = !TestHome().empty();
        TestHome() = home;
        homeOwner = getpid();
        if (!registered) {
            std::atexit(RemoveTestHome);
        }
    }
    setenv("TZ", "UTC", 1);
    tzset();
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    setenv("SOMNICUE_AUDIO_SINK", "fakesink sync=true", 0);
}
