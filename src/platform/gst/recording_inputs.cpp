/*
 * Sorts the found inputs and turns each into a RecordingInput, renaming monitors so they cannot be
 * taken for microphones.
 */
#include "platform/gst/recording_inputs.h"

#include <algorithm>

std::vector<RecordingInput> OfferedRecordingInputs(const std::vector<FoundInput>& found) {
    std::vector<FoundInput> ordered = found;
    // Microphones before monitors, the default first among its kind.
    std::stable_sort(ordered.begin(), ordered.end(), [](const FoundInput& a, const FoundInput& b) {
        // A false key sorts first, so a default microphone comes first; e.g. found [default
        // monitor, mic, default mic] gives [default mic, mic, default monitor], the stable sort
        // keeping the found order among ties.
        return std::pair(a.isMonitor, !a.isDefault) < std::pair(b.isMonitor, !b.isDefault);
    });
    std::vector<RecordingInput> offered;
    offered.reserve(ordered.size());
    for (const FoundInput& input : ordered) {
        offered.push_back({input.id,
                           input.isMonitor ? input.name + " (what the computer plays)" : input.name,
                           input.isDefault});
    }
    return offered;
}
