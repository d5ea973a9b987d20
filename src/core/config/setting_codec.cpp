/*
 * Converts setting values between their in-memory forms and the text the settings file holds.
 * Booleans and integers are spelled plainly and checked strictly when read. Text is written bare
 * unless it has control characters, edge blanks or a leading quote; then it is quoted and escaped.
 * A list of lines is joined with a break after every line and goes through the same text quoting.
 * DecodeLines and NormalizeLines split on "\n" with the same helper, so lines written out and
 * lines typed into a box split the same way.
 */
#include "core/config/setting_codec.h"

#include <cerrno>
#include <cstdlib>

#include "core/util/text_utils.h"

namespace {

// Only the C0 range and DEL count; bytes 0x80 and up are ordinary, so UTF-8 text passes through
// unquoted.
bool IsControl(unsigned char c) {
    return c < 0x20 || c == 0x7F;
}

// Empty text stays unquoted, so an empty value is written as nothing. A leading quote forces
// quoting because DecodeText would otherwise unescape a bare value such as "x" (with its quotes)
// on the way back.
bool NeedsQuotes(std::string_view text) {
    if (text.empty()) {
        return false;
    }
    if (text.front() == '"' || text.front() == ' ' || text.front() == '\t' || text.back() == ' ' ||
        text.back() == '\t') {
        return true;
    }
    for (const char c : text) {
        if (IsControl(static_cast<unsigned char>(c))) {
            return true;
        }
    }
    return false;
}

// The -1 answer is how DecodeText rejects a malformed \x escape.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

// Lines ended by "\n"; the last line may lack its line break.
std::vector<std::string> SplitLines(std::string_view joined) {
    std::vector<std::string> lines;
    size_t start = 0;
    // A final "\n" ends the loop without adding an empty element: "a\nb\n" gives ["a","b"],
    // "a\n\n" gives ["a",""], and "" gives no lines.
    while (start < joined.size()) {
        size_t end = joined.find('\n', start);
        if (end == std::string_view::npos) {
            end = joined.size();
        }
        lines.emplace_back(joined.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

std::string Trimmed(std::string_view text) {
    std::string copy(text);
    TrimBlanks(copy);
    return copy;
}

}  // namespace

std::string EncodeBool(bool value) {
    return value ? "True" : "False";
}

std::optional<bool> DecodeBool(std::string_view text) {
    // Folding case after trimming lets " TRUE " read as true.
    const std::string word = LowerAscii(Trimmed(text));
    if (word == "true") {
        return true;
    }
    if (word == "false") {
        return false;
    }
    return std::nullopt;
}

std::string EncodeInt(long long value) {
    return IntToText(value);
}

std::optional<long long> DecodeInt(std::string_view text, long long minValue, long long maxValue) {
    const std::string number = Trimmed(text);
    // digits starts as the index of the first digit, which is 1 when a sign leads.
    size_t digits = (!number.empty() && (number[0] == '-' || number[0] == '+')) ? 1 : 0;
    // Refuses both empty text and a lone sign: "" and "-" end here.
    if (digits == number.size()) {
        return std::nullopt;
    }
    // Checking every character before strtoll refuses "12abc", "1 2" or "0x10" instead of reading
    // their numeric prefix.
    for (size_t i = digits; i < number.size(); ++i) {
        if (number[i] < '0' || number[i] > '9') {
            return std::nullopt;
        }
    }
    // strtoll sets errno only on overflow, so it is cleared first; "99999999999999999999" then
    // gives ERANGE and is refused rather than taken as LLONG_MAX.
    errno = 0;
    const long long value = std::strtoll(number.c_str(), nullptr, 10);
    if (errno == ERANGE || value < minValue || value > maxValue) {
        return std::nullopt;
    }
    return value;
}

std::string EncodeText(std::string_view text) {
    if (!NeedsQuotes(text)) {
        return std::string(text);
    }
    // A control byte becomes its high and low nibble in uppercase hex: 0x1B gives kHex[1] and
    // kHex[11], that is "\x1B".
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string quoted = "\"";
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        switch (c) {
            case '\\':
                quoted += "\\\\";
                break;
            case '"':
                quoted += "\\\"";
                break;
            case '\n':
                quoted += "\\n";
                break;
            case '\r':
                quoted += "\\r";
                break;
            case '\t':
                quoted += "\\t";
                break;
            default:
                if (IsControl(byte)) {
                    quoted += "\\x";
                    quoted += kHex[byte >> 4];
                    quoted += kHex[byte & 15];
                } else {
                    quoted += c;
                }
        }
    }
    return quoted + "\"";
}

std::string DecodeText(std::string_view text) {
    // Only text that both begins and ends with a quote is unescaped; a lone '"' or text like a"
    // comes back unchanged.
    if (text.size() < 2 || text.front() != '"' || text.back() != '"') {
        return std::string(text);
    }
    const std::string_view inner = text.substr(1, text.size() - 2);
    std::string plain;
    for (size_t i = 0; i < inner.size(); ++i) {
        // A backslash in the last position has nothing to escape and is kept as written.
        if (inner[i] != '\\' || i + 1 == inner.size()) {
            plain += inner[i];
            continue;
        }
        const char next = inner[++i];
        switch (next) {
            case 'n':
                plain += '\n';
                break;
            case 'r':
                plain += '\r';
                break;
            case 't':
                plain += '\t';
                break;
            case 'x':
                // Two hex digits must follow the x; otherwise "\x" is kept and the next characters
                // are copied by later rounds, so "\xZ1" stays "\xZ1".
                if (i + 2 < inner.size() && HexDigit(inner[i + 1]) >= 0 &&
                    HexDigit(inner[i + 2]) >= 0) {
                    plain +=
                        static_cast<char>(HexDigit(inner[i + 1]) * 16 + HexDigit(inner[i + 2]));
                    i += 2;
                } else {
                    plain += "\\x";
                }
                break;
            case '\\':
            case '"':
                plain += next;
                break;
            default:  // not an escape of ours: keep it as written
                plain += '\\';
                plain += next;
        }
    }
    return plain;
}

// Every line gets its own break, so ["a"] becomes "a\n", which EncodeText then quotes with a \n
// escape; an empty list becomes "" and is written as nothing.
std::string EncodeLines(const std::vector<std::string>& lines) {
    std::string joined;
    for (const std::string& line : lines) {
        joined += line;
        joined += '\n';
    }
    return EncodeText(joined);
}

std::vector<std::string> DecodeLines(std::string_view text) {
    // Unescaping comes first, so escaped breaks become real ones before the split, and the split
    // drops the break that follows the last line.
    return SplitLines(DecodeText(text));
}

std::vector<std::string> NormalizeLines(const std::vector<std::string>& lines) {
    std::vector<std::string> split;
    for (const std::string& line : lines) {
        if (line.find('\n') == std::string::npos) {
            split.push_back(line);
            continue;
        }
        // The added "\n" turns an entry's trailing break into an empty last line: "a\n" becomes
        // ["a",""], and "a\nb" becomes ["a","b"].
        for (std::string& part : SplitLines(line + "\n")) {
            split.push_back(std::move(part));
        }
    }
    return split;
}
