/*
 * Finds the two information switches before anything else is set up, and appends the text to print
 * to the caller's string. The caller still prints that text and exits with the code returned; an
 * empty result means start normally.
 */
#include "gui/desktop/info_options.h"

#include <string_view>

#include "version.h"

namespace {

// The switches described here are acted on by ActionForHandedOverArgs, not in this file, so keep
// this text in step with that function.
constexpr std::string_view kHelpText =
    "Usage: somnicue [-show | -minimize] [-folder VALUE]\n"
    "\n"
    "Somnicue plays a chime and a spoken suggestion at randomised times during the night, to help\n"
    "you notice that you are dreaming. It runs in the system tray; only one copy runs at a time\n"
    "unless \"Only allow one instance to run\" is switched off in its options.\n"
    "\n"
    "When Somnicue already runs, starting it again hands the switches to the running copy:\n"
    "  -show         bring the running copy's window back\n"
    "  -minimize     hide the running copy's window to the tray (ignored with -show)\n"
    "  -folder VALUE accepted for older scripts; has no effect\n"
    "With no switch the running copy beeps, shows its window and greets you from the tray.\n"
    "Switches are not case-sensitive (-SHOW works too); other arguments are ignored.\n"
    "\n"
    "  --help        print this help and exit\n"
    "  --version     print the version and exit\n";

}  // namespace

std::optional<int> HandleInfoOptions(int argc, const char* const* argv, std::string& answer) {
    // Starts at 1 to skip the program's own name in argv[0].
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        // After "--" nothing is taken as a switch: "-- --help" starts the program normally.
        if (arg == "--") {
            break;
        }
        // Only an exact match counts ("--HELP" or "--help=1" do not), and the first one found
        // wins: "--version --help" prints only the version.
        if (arg == "--help") {
            answer += kHelpText;
            return 0;
        }
        if (arg == "--version") {
            answer.append("Somnicue ").append(SOMNICUE_VERSION).append("\n");
            return 0;
        }
    }
    return std::nullopt;
}
