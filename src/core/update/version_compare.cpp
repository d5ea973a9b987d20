#include "core/update/version_compare.h"

#include <cctype>
#include <compare>

#include "core/util/text_utils.h"

namespace {

// A version part read the way atol reads a number (leading blanks, a sign, then digits; "2b" is
// 2, "b" is 0), but with no limit on its length: the digits are kept as text without leading
// zeros, so "18446744073709551616" stays larger than "18446744073709551615".
struct PartNumber {
    bool negative = false;
    std::string digits;  // empty for 0

    static PartNumber Read(const std::string& part) {
        PartNumber number;
        size_t at = 0;
        while (at < part.size() && std::isspace(static_cast<unsigned char>(part[at])) != 0) {
            ++at;
        }
        if (at < part.size() && (part[at] == '-' || part[at] == '+')) {
            number.negative = part[at] == '-';
            ++at;
        }
        while (at < part.size() && part[at] == '0') {
            ++at;
        }
        while (at < part.size() && std::isdigit(static_cast<unsigned char>(part[at])) != 0) {
            number.digits += part[at];
            ++at;
        }
        number.negative = number.negative && !number.digits.empty();
        return number;
    }

    bool IsMinusOne() const { return negative && digits == "1"; }

    std::strong_ordering operator<=>(const PartNumber& other) const {
        if (negative != other.negative) {
            return negative ? std::strong_ordering::less : std::strong_ordering::greater;
        }
        // Without leading zeros, the longer number is the larger one.
        std::strong_ordering magnitude = digits.size() <=> other.digits.size();
        if (magnitude == std::strong_ordering::equal) {
            magnitude = digits.compare(other.digits) <=> 0;
        }
        return negative ? 0 <=> magnitude : magnitude;
    }
};

}  // namespace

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
        const PartNumber local = PartNumber::Read(localPart);
        const PartNumber remote = PartNumber::Read(remotePart);
        if (local.IsMinusOne() || remote.IsMinusOne()) {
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
