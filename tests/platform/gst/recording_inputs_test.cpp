#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/gst/recording_inputs.h"

namespace {

// "name" for an input, "name*" for the default.
std::vector<std::string> Names(const std::vector<RecordingInput>& inputs) {
    std::vector<std::string> names;
    names.reserve(inputs.size());
    for (const RecordingInput& input : inputs) {
        names.push_back(input.name + (input.isDefault ? "*" : ""));
    }
    return names;
}

}  // namespace

TEST(OfferedRecordingInputs, MicrophonesFirstTheDefaultFirstMonitorsLastAndNamedSo) {
    const FoundInput newest{"device:0", "USB Headset", false, false};
    const FoundInput builtIn{"device:1", "Built-in Audio", false, false};
    const FoundInput monitor{"device:2", "Monitor of Built-in Audio", false, true};
    auto asDefault = [](FoundInput input) {
        input.isDefault = true;
        return input;
    };
    const std::string plays = "Monitor of Built-in Audio (what the computer plays)";
    const struct {
        std::vector<FoundInput> found;
        std::vector<std::string> offered;
    } cases[] = {
        // The server lists the newest first; its default is another.
        {{monitor, newest, asDefault(builtIn)}, {"Built-in Audio*", "USB Headset", plays}},
        // No default known: the order found, monitors last.
        {{monitor, newest, builtIn}, {"USB Headset", "Built-in Audio", plays}},
        // A monitor as the default stays with the monitors, and stays the default.
        {{asDefault(monitor), newest}, {"USB Headset", plays + "*"}},
        {{}, {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Names(OfferedRecordingInputs(c.found)), c.offered);
    }
    // Each keeps its id, which is what is recorded from.
    const std::vector<RecordingInput> offered = OfferedRecordingInputs({monitor, newest});
    ASSERT_EQ(offered.size(), 2u);
    EXPECT_EQ(offered[0].id, "device:0");
    EXPECT_EQ(offered[1].id, "device:2");
}
