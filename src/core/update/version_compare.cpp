#include "core/update/version_compare.h"

#include "core/util/text_utils.h"

VersionComparison CompareVersions(const std::string& name, const std::string& installed,
                                  const std::string& published) {
    if (published.empty()) {
        return {UpdateCheckResult::Failed,
                "Remote version information for " + name + " not found."};
    }
    if (installed.empty()) {
        return {UpdateCheckResult::Failed, "Local version information for " + name + " not found."};
    }
    std::string localRest = installed;
    std::string remoteRest = published;
    // Every pass takes at least one byte off a non-empty rest, so the loop ends.
    for (;;) {
        std::string localPart;
        std::string remotePart;
        PopToken(localRest, localPart, '.');
        PopToken(remoteRest, remotePart, '.');
        if (localPart.empty() && remotePart.empty()) {
            return {UpdateCheckResult::UpToDate, ""};
        }
        const long local = TextToIntOrZero(localPart);
        const long remote = TextToIntOrZero(remotePart);
        if (local == -1 || remote == -1) {
            return {UpdateCheckResult::Failed,
                    "Version information for " + name + " in wrong format."};
        }
        if (remote < local) {
            std::string text = "You have a newer version of ";
            text.append(name).append(" (v").append(installed);
            text.append(") than what's on the web (v").append(published).append(").");
            return {UpdateCheckResult::LocalIsNewer, text};
        }
        if (remote > local) {
            std::string text = "A new version of ";
            text.append(name).append(" is available (v").append(published).append(").");
            return {UpdateCheckResult::NewerAvailable, text};
        }
    }
}
