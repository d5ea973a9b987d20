#pragma once

#include <string>
#include <vector>

#include "core/sound/found_file.h"

// An optional test on each listing record of a scan. A cleared filter lets every file pass.
struct FileSearchFilter {
    // When not empty, a file passes only if its lower-cased name contains one of them.
    std::vector<std::string> includeTexts;
    // A file whose lower-cased name contains any of them fails.
    std::vector<std::string> excludeTexts;
    // With the date test on, a file written before earliest or after latest fails (0: no bound).
    FileTime earliest = 0;
    FileTime latest = 0;
    bool dateTestOn = false;

    // Resets the times and the date flag (the text lists are kept, as the filter always did).
    void Clear();
};

// The last-write time of a file (links followed); 0 when it cannot be read.
FileTime ReadFileTime(const std::string& path);

// Whether a listing record passes the filter. The date test needs record.timeKnown.
bool Matches(const FileSearchFilter& filter, const DirListingRecord& record);
