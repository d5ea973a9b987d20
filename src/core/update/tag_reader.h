#pragma once

#include <string>
#include <string_view>

// Tags in the update descriptor and the remote version file are written on one line as
// <Tag>value</Tag>. The text is read as raw bytes in pieces, each piece a line with its line end,
// or 1023 bytes when the line is longer (a tag pair must lie within one piece). Within a piece,
// text stops at a zero byte, as a text line read from such a file does. The first opening tag and
// the first closing tag of the piece are found; the value is what lies between them when the
// closing tag starts after the end of the opening tag. Tags match case-sensitively; the value is
// not trimmed.

// The longest piece the reader takes at once.
inline constexpr size_t kTagPieceBytes = 1023;

// The value of <tag>...</tag> in one piece, or false when the piece has none.
bool FindTagValueInPiece(std::string_view piece, std::string_view tag, std::string& value);

// The first piece's value wins: the tag from the remote version file. Empty when absent.
std::string ReadFirstTagValue(std::string_view text, std::string_view tag);

// The descriptor beside the program. Each field is empty when its tag is absent.
struct UpdateDescriptor {
    std::string webPage;            // <WebPage>: the program's web page
    std::string version;            // <Version>: the installed version, dotted
    std::string versionFileRemote;  // <VersionFileRemote>: address of the remote version file
};

// Every piece is checked for all three tags; a later value replaces an earlier one. Answers whether
// a web page was found.
bool ReadUpdateDescriptorText(std::string_view text, UpdateDescriptor& descriptor);

// The same for a file. A file that cannot be read (missing, a folder, not a regular file, larger
// than 1 MB) leaves every field empty.
bool ReadUpdateDescriptor(const std::string& path, UpdateDescriptor& descriptor);
