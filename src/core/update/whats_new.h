#pragma once

#include <optional>
#include <string>

// The what's-new text marks each version's entry with "@" or "@v" directly followed by the
// version. Entries may run newest-first or oldest-first.

// The part of wholeText that is new to the user of installed, given the published version:
// - either marker missing: the whole text;
// - published marker at or before the installed one (newest first): the text before the installed
//   marker;
// - published marker after it (oldest first): from the "@" that starts the entry after the
//   installed one to the end (the whole text when no entry follows).
// Markers are found by plain, case-sensitive search. False (and shown empty) when the result is
// empty.
bool ExtractWhatsNewSection(const std::string& wholeText, const std::string& installed,
                            const std::string& published, std::string& shown);

// The text with each marker that starts a line ("@1.03", "@v1.03") written as a heading for the
// reader ("Version 1.03"); the rest of the line stays. Other "@" are left as they are.
std::string ReadableVersionMarkers(const std::string& text);

// Every LF becomes CR LF; a CR already before it stays (CR LF gives CR CR LF, still one line
// break on the screen).
std::string ToDisplayLineEnds(const std::string& text);

// Where the what's-new text is, given the version file's address and its WhatsNewFile tag: empty
// tag: whatsnew.txt beside the version file; "none": nowhere (nullopt); a value containing "://":
// that address; anything else: relative to the version file's folder.
std::optional<std::string> WhatsNewAddress(const std::string& versionFileAddress,
                                           const std::string& whatsNewFile);
