#include "test_environment.h"

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

void SetUpTestEnvironment() {
    std::string home = (std::filesystem::temp_directory_path() / "somnicue-home-XXXXXX").string();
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
    }
    setenv("TZ", "UTC", 1);
    tzset();
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    setenv("SOMNICUE_AUDIO_SINK", "fakesink sync=true", 0);
}
