// The silent check of the sound output on the real GStreamer back end, with sinks chosen through
// SOMNICUE_AUDIO_SINK: one that opens, and ones that cannot.
#include <gtest/gtest.h>

#include <glib.h>

#include <cstdlib>
#include <optional>

#include "platform/gst/gst_audio_backend.h"
#include "support/temp_dir.h"

namespace {

// Sets the sink for one check, runs the main context until it answers, and puts the tests' own
// sink back once the check's thread is done with it.
DeviceResult ProbeWith(GstAudioBackend& backend, const std::string& sink) {
    setenv("SOMNICUE_AUDIO_SINK", sink.c_str(), 1);
    std::optional<DeviceResult> result;
    int answers = 0;
    backend.ProbeOutput([&](const DeviceResult& answer) {
        result = answer;
        ++answers;
    });
    while (!result) {
        g_main_context_iteration(nullptr, TRUE);
    }
    // Whatever comes later (the time-out's source) answers nothing more.
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
    setenv("SOMNICUE_AUDIO_SINK", "fakesink sync=true", 1);
    EXPECT_EQ(answers, 1);
    return *result;
}

}  // namespace

TEST(GstOutputProbe, AnOutputThatOpensPassesSilently) {
    TempDir dir;
    GstAudioBackend backend;
    const std::string written = dir.file("probe.raw");
    EXPECT_TRUE(ProbeWith(backend, "fakesink sync=true").ok);
    // The probe opens the output but plays nothing: not one sample reaches it.
    const DeviceResult result = ProbeWith(backend, "filesink location=" + written);
    EXPECT_TRUE(result.ok) << result.text;
    EXPECT_EQ(ReadFile(written), "");
}

TEST(GstOutputProbe, AnOutputThatCannotOpenIsAnErrorWithItsReason) {
    TempDir dir;
    GstAudioBackend backend;
    const struct {
        std::string sink;
        std::string reason;  // part of the error text
    } cases[] = {
        {"filesink location=" + dir.file("no-such-folder/out.raw"), "no-such-folder"},
        {"nosuchsinkelement", "could not be made"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sink);
        const DeviceResult result = ProbeWith(backend, c.sink);
        EXPECT_FALSE(result.ok);
        EXPECT_NE(result.text.find(c.reason), std::string::npos) << result.text;
    }
}
