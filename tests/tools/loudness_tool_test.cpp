// somnicue_loudness measure, run as scripts/make-sounds runs it: a file it cannot measure is said
// to be so, and the run fails, instead of a made-up figure.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/loudness/wav_file.h"
#include "support/temp_dir.h"

namespace {

constexpr int kRate = 44100;

struct ToolRun {
    std::string output;
    int exitCode = -1;
};

ToolRun Measure(const std::string& arguments) {
    ToolRun run;
    FILE* pipe =
        popen((std::string(SOMNICUE_LOUDNESS_TOOL) + " measure " + arguments).c_str(), "r");
    if (pipe == nullptr) {
        return run;
    }
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) {
        run.output += buffer;
    }
    const int status = pclose(pipe);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

std::vector<float> Tone(double seconds, float level) {
    std::vector<float> samples(static_cast<std::size_t>(seconds * kRate));
    for (std::size_t i = 0; i < samples.size(); ++i) {
        samples[i] = level * static_cast<float>(std::sin(2 * M_PI * 440 * i / kRate));
    }
    return samples;
}

}  // namespace

TEST(LoudnessTool, WhatCannotBeMeasuredIsSaidAndFails) {
    TempDir dir;
    const std::string tone = dir.file("tone.wav");
    const std::string silent = dir.file("silent.wav");
    const std::string shortTone = dir.file("short.wav");
    ASSERT_TRUE(WriteMonoWav(tone, Tone(2, 0.1F), kRate));
    ASSERT_TRUE(WriteMonoWav(silent, std::vector<float>(kRate * 2, 0.0F), kRate));
    ASSERT_TRUE(WriteMonoWav(shortTone, Tone(0.2, 0.1F), kRate));

    const ToolRun measured = Measure(tone);
    EXPECT_EQ(measured.exitCode, 0);
    // A 440 Hz tone at -20 dBFS: about -23 LUFS, its true peak at -20 dBFS.
    double loudness = 0;
    double peak = 0;
    ASSERT_EQ(std::sscanf(measured.output.c_str(), "%lf %lf", &loudness, &peak), 2)
        << measured.output;
    EXPECT_NEAR(loudness, -23.0, 1.0);
    EXPECT_NEAR(peak, -20.0, 0.5);

    const struct {
        std::string file;
        const char* why;
    } cases[] = {{silent, "not measurable: silent"}, {shortTone, "not measurable: too short"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        // Measured with a good file after it: the good one is still measured, the run fails.
        const ToolRun run = Measure(c.file + " " + tone);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.output.find("-200"), std::string::npos) << run.output;
        EXPECT_EQ(run.output.rfind(c.why, 0), 0U) << run.output;
        EXPECT_NE(run.output.find(c.file), std::string::npos) << run.output;
        EXPECT_NE(run.output.find(measured.output), std::string::npos) << run.output;
    }
}
