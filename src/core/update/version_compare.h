#pragma once

#include <string>

// The outcome of comparing the installed version with the published one.
enum class UpdateCheckResult { Failed = -1, UpToDate = 0, NewerAvailable = 1, LocalIsNewer = 2 };

struct VersionComparison {
    UpdateCheckResult result = UpdateCheckResult::Failed;
    std::string message;  // empty when up to date
};

// Compares dotted versions part by part from the left: each part is read as a number the way atol
// reads it ("2b" is 2, "b" is 0) but of any length, a missing part counts as 0, and two empty parts
// end the comparison as equal ("1..2" against "1..3" is up to date). A part reading -1 is the wrong
// format. name goes into the messages, which quote the whole version texts.
VersionComparison CompareVersions(const std::string& name, const std::string& installed,
                                  const std::string& published);
