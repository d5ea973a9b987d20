/*
 * String helpers for settings text and paths: trimming blanks, splitting a separated list with
 * quote awareness, ASCII lowercasing, integer reading and writing, counted replacement, and
 * dropping a path's trailing separator. The functions keep no state. Most of them change the
 * string in place. PopToken trims both the token and the rest with TrimBlanks after each cut, so a
 * caller can loop on it until it answers false.
 */
#include "core/util/text_utils.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <limits>

namespace {

constexpr const char* kBlanks = " \t\r\n";

}  // namespace

// The end is trimmed first. If the text is all blanks, last is npos and the text is emptied, so
// find_first_not_of below always finds a character. Example: "  ab \n" becomes "  ab", then "ab".
void TrimBlanks(std::string& text) {
    const auto last = text.find_last_not_of(kBlanks);
    if (last == std::string::npos) {
        text.clear();
        return;
    }
    text.erase(last + 1);
    text.erase(0, text.find_first_not_of(kBlanks));
}

// Example with ',': `a, "b,c", d` gives "a", then `"b,c"` (the comma at index 3 falls inside the
// quotes), then "d", then false. A list ending in a separator is emptied by the trim, so it yields
// no empty last token. An unclosed quote makes the whole rest one token.
bool PopToken(std::string& list, std::string& token, char separator) {
    if (list.empty()) {
        token.clear();
        return false;
    }
    bool quoted = false;
    for (size_t i = 0; i < list.size(); ++i) {
        if (list[i] == '"') {
            quoted = !quoted;
        } else if (list[i] == separator && !quoted) {
            token = list.substr(0, i);
            list.erase(0, i + 1);
            TrimBlanks(token);
            TrimBlanks(list);
            return true;
        }
    }
    token = list;
    TrimBlanks(token);
    list.clear();
    return true;
}

std::string LowerAscii(const std::string& text) {
    std::string lower = text;
    for (char& c : lower) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return lower;
}

long TextToIntOrZero(const std::string& text) {
    // errno is cleared first because strtol sets it only on failure. A stale ERANGE would
    // otherwise zero a good number. On overflow strtol answers LONG_MAX or LONG_MIN, and that is
    // mapped to 0.
    errno = 0;
    const long value = std::strtol(text.c_str(), nullptr, 10);
    return errno == ERANGE ? 0 : value;
}

std::string IntToText(long long value) {
    return std::to_string(value);
}

int ReplaceAll(std::string& text, const std::string& search, const std::string& replacement,
               bool skipEscaped) {
    if (search.empty()) {
        return 0;
    }
    int count = 0;
    size_t pos = text.find(search);
    while (pos != std::string::npos) {
        // Example: searching backslash-n in the text backslash, backslash, n finds it at index 1,
        // where a backslash stands before it. That match is skipped, and the search goes on one
        // character later.
        const bool escaped = skipEscaped && pos > 0 && search[0] == '\\' && text[pos - 1] == '\\';
        if (escaped) {
            pos = text.find(search, pos + 1);
            continue;
        }
        text.replace(pos, search.size(), replacement);
        ++count;
        // The search resumes after the inserted text. Replacing "a" by "aa" in "aa" therefore
        // gives "aaaa" with a count of 2 and does not loop.
        pos = text.find(search, pos + replacement.size());
    }
    return count;
}

void StripTrailingSlash(std::string& path) {
    // The two-character minimum keeps a lone "/" or "\" as it is.
    if (path.size() >= 2 && (path.back() == '/' || path.back() == '\\')) {
        path.pop_back();
    }
}

void NormalizeFolderPath(std::string& path) {
    std::replace(path.begin(), path.end(), '\\', '/');
    if (path.size() >= 2 && path.back() == '/') {
        path.pop_back();
    }
}
