#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "test_environment.h"

// Every test process makes its own home; a run of the whole suite must not leave them behind.
TEST(TestEnvironment, TheTemporaryHomeIsRemovedAtExit) {
    int pipeEnds[2];
    ASSERT_EQ(pipe(pipeEnds), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(pipeEnds[0]);
        unsetenv("HOME");
        SetUpTestEnvironment();
        const char* home = std::getenv("HOME");
        const std::string text = home != nullptr ? home : "";
        if (write(pipeEnds[1], text.data(), text.size()) < 0) {
            _exit(2);
        }
        std::exit(0);  // runs the exit handlers, as the end of a test program does
    }
    close(pipeEnds[1]);
    std::string home;
    char buffer[256];
    ssize_t got = 0;
    while ((got = read(pipeEnds[0], buffer, sizeof buffer)) > 0) {
        home.append(buffer, static_cast<size_t>(got));
    }
    close(pipeEnds[0]);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_NE(home.find("somnicue-home-"), std::string::npos) << home;
    EXPECT_FALSE(std::filesystem::exists(home)) << home;
    // This process's own home is still there while its tests run.
    EXPECT_TRUE(std::filesystem::exists(std::getenv("HOME")));
}

// A test process killed before its end leaves its home; the next test process removes it, and
// leaves the homes of processes that still run.
TEST(TestEnvironment, TheHomesOfKilledTestProcessesAreRemovedByTheNextOne) {
    const pid_t ended = fork();
    ASSERT_GE(ended, 0);
    if (ended == 0) {
        _exit(0);
    }
    ASSERT_EQ(waitpid(ended, nullptr, 0), ended);
    const std::filesystem::path temp = std::filesystem::temp_directory_path();
    const std::filesystem::path left =
        temp / ("somnicue-home-" + std::to_string(ended) + "-Ab1Cd2");
    const std::filesystem::path running =
        temp / ("somnicue-home-" + std::to_string(getpid()) + "-Ef3Gh4");
    std::filesystem::create_directories(left / "runtime");
    std::filesystem::create_directories(running / "runtime");

    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        SetUpTestEnvironment();
        std::exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_FALSE(std::filesystem::exists(left)) << left;
    EXPECT_TRUE(std::filesystem::exists(running)) << running;
    std::filesystem::remove_all(running);
    std::filesystem::remove_all(left);
}
