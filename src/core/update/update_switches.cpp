/*
 * Tests switch texts by plain substring search and builds the title of the check window.
 */
#include "core/update/update_switches.h"

bool HasSwitch(const std::string& switches, const char* name) {
    // This is a substring match, so "-show" is also found inside "-shownew".
    return switches.find(name) != std::string::npos;
}

bool IsQuietCheck(const std::string& switches) {
    return HasSwitch(switches, kSwitchShowNew) || HasSwitch(switches, kSwitchNothingExit);
}

std::string UpdateCheckTitle(const std::string& name) {
    std::string title = "Update Check";
    if (!name.empty()) {
        title += " for: " + name;
    }
    return title;
}
