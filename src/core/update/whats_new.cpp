/*
 * Prepares the what's-new text for display. It cuts out the entries that are new to the installed
 * version, turns markers at line starts into headings, converts LF to CR LF, and derives the
 * text's address from the version file's address. The functions share no state.
 */
#include "core/update/whats_new.h"

#include <algorithm>
#include <cctype>

namespace {

constexpr size_t npos = std::string::npos;

size_t FindMarker(const std::string& text, const std::string& version) {
    // The bare "@1.2" form is tried first, and "@v1.2" only when that is found nowhere. The search
    // is plain, so "@1.2" also matches inside "@1.20".
    const size_t at = text.find("@" + version);
    return at != npos ? at : text.find("@v" + version);
}

}  // namespace

bool ExtractWhatsNewSection(const std::string& wholeText, const std::string& installed,
                            const std::string& published, std::string& shown) {
    const size_t i = FindMarker(wholeText, installed);
    const size_t j = FindMarker(wholeText, published);
    if (i == npos || j == npos) {
        shown = wholeText;
    } else if (j <= i) {
        // For newest-first text such as "@1.3 …@1.2 …", with installed 1.2 and published 1.3, j is
        // less than i and shown becomes the "@1.3" entry up to the installed marker.
        shown = wholeText.substr(0, i);
    } else {
        const size_t lf = wholeText.find("\n@", i + 1);
        const size_t cr = wholeText.find("\r@", i + 1);
        // Either LF or CR before '@' starts the next entry, and the nearer one wins; k stays npos
        // only when neither is found.
        const size_t k = std::min(lf, cr);
        // find('@', k) steps over the line-end byte, so the result starts at the entry's '@'.
        shown = k == npos ? wholeText : wholeText.substr(wholeText.find('@', k));
    }
    return !shown.empty();
}

std::string ReadableVersionMarkers(const std::string& text) {
    std::string out;
    out.reserve(text.size() + text.size() / 8);
    size_t line = 0;
    while (line < text.size()) {
        // end is the LF's index, or text.size() for a last line without one; end + 1 - line then
        // copies the LF, or stops at the end of the text.
        const size_t end = std::min(text.find('\n', line), text.size());
        size_t version = line + 1;
        if (version < end && text[version] == 'v') {
            ++version;
        }
        // Only an '@' followed by a digit, optionally after one 'v', becomes a heading, so "@v"
        // alone or "@note" stay as they are.
        if (text[line] == '@' && version < end &&
            std::isdigit(static_cast<unsigned char>(text[version])) != 0) {
            out += "Version ";
            line = version;
        }
        out.append(text, line, end + 1 - line);  // with its LF, when there is one
        line = end + 1;
    }
    return out;
}

std::string ToDisplayLineEnds(const std::string& text) {
    std::string out;
    out.reserve(text.size() + text.size() / 16);
    for (const char c : text) {
        if (c == '\n') {
            out += '\r';
        }
        out += c;
    }
    return out;
}

std::optional<std::string> WhatsNewAddress(const std::string& versionFileAddress,
                                           const std::string& whatsNewFile) {
    if (whatsNewFile == "none") {
        return std::nullopt;
    }
    if (whatsNewFile.find("://") != npos) {
        return whatsNewFile;
    }
    // The folder of the version file: cut before the last separator, one at the very end not
    // counting.
    std::string base = versionFileAddress;
    if (base.size() > 1) {
        const size_t cut = base.find_last_of("/\\", base.size() - 2);
        if (cut != npos) {
            base.erase(cut);
        }
    }
    return base + "/" + (whatsNewFile.empty() ? std::string("whatsnew.txt") : whatsNewFile);
}
