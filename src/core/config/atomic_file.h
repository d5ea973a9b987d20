#pragma once

#include <string>

// Reads a whole regular file. Refuses folders, devices and pipes (which could block) and files
// above maxBytes. On failure answers false with a reason such as "No such file or directory".
bool ReadWholeFile(const std::string& path, std::string& content, std::string& error,
                   size_t maxBytes = size_t{16} * 1024 * 1024);

// Replaces path with content so that the file is either the old one or the new one, never half of
// each: the content goes to a temporary file beside it, is flushed to the disk, and is then renamed
// over the old file. A link is followed, so the file it points to is replaced (or created, for a
// link to a missing file) and the link stays. Temporary files of this name left by a save that
// was killed ("<name>.tmp-XXXXXX", owned by this user) are removed first.
// An existing file keeps its permissions. On failure the old file is untouched, the temporary file
// is removed, and error says why.
bool WriteFileAtomically(const std::string& path, const std::string& content, std::string& error);
