// Scans 20,000 .mp3 files in 1,000 nested folders with the program's sound scan and with
// `find <root> -name '*.mp3'`, side by side on the same tree, and prints both.
//
//   bench/sound/scan_vs_find [rounds]
//
// The tree is built in a temporary folder and removed afterwards. Both run warm (after one
// untimed run each), alternately, and the medians are compared. find is timed as the whole
// process it is; its start-up alone (find on an empty folder) is printed too.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/sound/sound_folder_scan.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// 10 folders, 9 in each, 10 in each of those: 1,000 folders, 20 sounds and a picture in each.
int BuildTree(const fs::path& root) {
    int folders = 0;
    auto fill = [&](const fs::path& folder) {
        fs::create_directories(folder);
        ++folders;
        for (int i = 0; i < 20; ++i) {
            const std::ofstream sound(folder / ("sound" + std::to_string(i) + ".mp3"));
        }
        const std::ofstream cover(folder / "cover.jpg");
    };
    for (int a = 0; a < 10; ++a) {
        const fs::path first = root / ("a" + std::to_string(a));
        fill(first);
        for (int b = 0; b < 9; ++b) {
            const fs::path second = first / ("b" + std::to_string(b));
            fill(second);
            for (int c = 0; c < 10; ++c) {
                fill(second / ("c" + std::to_string(c)));
            }
        }
    }
    return folders;
}

double Milliseconds(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Runs find, its output into a file; answers the time it took.
double TimeFind(const std::string& root, const std::string& output) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::vector<std::string> args = {"find", root, "-name", "*.mp3"};
    std::vector<char*> argv;
    argv.reserve(args.size() + 1);
    for (std::string& arg : args) {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);
    const auto start = Clock::now();
    pid_t pid = 0;
    if (posix_spawnp(&pid, "find", &actions, nullptr, argv.data(), environ) != 0) {
        std::perror("find");
        std::exit(1);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    const double elapsed = Milliseconds(start);
    posix_spawn_file_actions_destroy(&actions);
    return elapsed;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
    std::string base = (fs::temp_directory_path() / "somnicue-scan-XXXXXX").string();
    if (mkdtemp(base.data()) == nullptr) {
        std::perror("mkdtemp");
        return 1;
    }
    const fs::path sounds = fs::path(base) / "Sounds";
    const int folders = BuildTree(sounds / "Chimes");
    fs::create_directories(fs::path(base) / "empty");
    const std::string output = base + "/find-output.txt";

    BasicSoundFolderWalker manager;
    std::vector<double> scanTimes, findTimes, startupTimes;
    for (int round = -1; round < rounds; ++round) {  // round -1 warms the caches
        auto start = Clock::now();
        ScanSoundFolder(manager, "Chimes", sounds.string(), sounds.string());
        const double scan = Milliseconds(start);
        const double find = TimeFind((sounds / "Chimes").string(), output);
        const double startup = TimeFind(base + "/empty", "/dev/null");
        if (round >= 0) {
            scanTimes.push_back(scan);
            findTimes.push_back(find);
            startupTimes.push_back(startup);
        }
    }
    std::FILE* found = std::fopen(output.c_str(), "r");
    int findCount = 0;
    for (int c = 0; (c = std::fgetc(found)) != EOF;) {
        findCount += c == '\n';
    }
    std::fclose(found);  // NOLINT(cert-err33-c): read only, nothing to lose
    fs::remove_all(base);

    const double scan = Median(scanTimes), find = Median(findTimes);
    const double startup = Median(startupTimes);
    std::printf("tree: %d folders, %d .mp3 files found by the scan, %d by find\n", folders,
                manager.EntryCount(), findCount);
    std::printf("median of %d rounds, warm cache:\n", rounds);
    std::printf("  sound scan (ScanSoundFolder)   %8.2f ms\n", scan);
    std::printf("  find <root> -name '*.mp3'      %8.2f ms  (of which process start %.2f ms)\n",
                find, startup);
    std::printf("  scan / find                    %8.2f  (goal: at most 1.50)\n", scan / find);
    std::printf("  scan / (find - its start)      %8.2f\n", scan / (find - startup));
    return manager.EntryCount() == findCount ? 0 : 1;
}
