/*
 * Reads <Tag>value</Tag> pairs from descriptor and version-file text. ForEachPiece cuts the text
 * into pieces of one line or at most 1023 bytes and hands each to a visitor, which can stop the
 * walk by returning true. ReadFirstTagValue stops at the first piece holding the tag, while
 * ReadUpdateDescriptorText visits every piece so that later values replace earlier ones.
 * ReadUpdateDescriptor reads the file under a size cap and then parses it.
 */
#include "core/update/tag_reader.h"

#include <algorithm>

#include "core/config/atomic_file.h"

namespace {

// A descriptor is a few lines; anything far larger is not one.
constexpr size_t kDescriptorMaxBytes = size_t{1024} * 1024;

// Calls visit(piece) for every piece of text, the last one also without a line end.
template <typename Visit>
void ForEachPiece(std::string_view text, Visit visit) {
    size_t start = 0;
    while (start < text.size()) {
        // The newline is looked for only inside the capped window, so a longer line is split at
        // the cap. For example, a 1500-byte line without LF gives pieces of 1023 and 477 bytes,
        // and a tag pair across the cut is never found.
        const size_t limit = std::min(text.size(), start + kTagPieceBytes);
        size_t end = limit;
        const size_t lineEnd = text.substr(start, limit - start).find('\n');
        if (lineEnd != std::string_view::npos) {
            end = start + lineEnd + 1;
        }
        std::string_view piece = text.substr(start, end - start);
        // Bytes after a zero are dropped from this piece only, because the walk still resumes at
        // end.
        const size_t zero = piece.find('\0');
        if (zero != std::string_view::npos) {
            piece = piece.substr(0, zero);
        }
        if (visit(piece)) {
            return;
        }
        start = end;
    }
}

}  // namespace

bool FindTagValueInPiece(std::string_view piece, std::string_view tag, std::string& value) {
    const std::string open = "<" + std::string(tag) + ">";
    const std::string close = "</" + std::string(tag) + ">";
    const size_t openAt = piece.find(open);
    // When the closing tag follows the opening tag directly, as in "<A></A>", closeAt equals
    // openAt + open.size(), which yields an empty value that still counts as found.
    const size_t closeAt = piece.find(close);
    if (openAt == std::string_view::npos || closeAt == std::string_view::npos ||
        closeAt < openAt + open.size()) {
        return false;
    }
    const size_t valueAt = openAt + open.size();
    value.assign(piece.substr(valueAt, closeAt - valueAt));
    return true;
}

std::string ReadFirstTagValue(std::string_view text, std::string_view tag) {
    std::string value;
    ForEachPiece(text,
                 [&](std::string_view piece) { return FindTagValueInPiece(piece, tag, value); });
    return value;
}

bool ReadUpdateDescriptorText(std::string_view text, UpdateDescriptor& descriptor) {
    // The descriptor is cleared first, so a tag missing from text leaves its field empty instead
    // of the caller's old value.
    descriptor = UpdateDescriptor{};
    bool webPageFound = false;
    ForEachPiece(text, [&](std::string_view piece) {
        std::string value;
        if (FindTagValueInPiece(piece, "WebPage", value)) {
            descriptor.webPage = value;
            webPageFound = true;
        }
        if (FindTagValueInPiece(piece, "Version", value)) {
            descriptor.version = value;
        }
        if (FindTagValueInPiece(piece, "VersionFileRemote", value)) {
            descriptor.versionFileRemote = value;
        }
        return false;
    });
    // Only WebPage decides the answer, so a text with only Version still fills the descriptor but
    // answers false.
    return webPageFound;
}

bool ReadUpdateDescriptor(const std::string& path, UpdateDescriptor& descriptor) {
    descriptor = UpdateDescriptor{};
    std::string content;
    std::string error;
    // On a failed read, the descriptor is already cleared and the error text is dropped.
    if (!ReadWholeFile(path, content, error, kDescriptorMaxBytes)) {
        return false;
    }
    return ReadUpdateDescriptorText(content, descriptor);
}
