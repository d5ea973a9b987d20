#pragma once

#include <cstdint>
#include <string>

// A file time: nanoseconds since 1970-01-01 UTC, 0 when unknown.
using FileTime = int64_t;

// One record of a folder listing, as the walk hands it to the filter and to AddItem.
struct DirListingRecord {
    std::string name;  // the file's or folder's own name, without its folder
    bool isFolder = false;
    // A Linux listing carries no times: lastWritten is filled only when timeKnown.
    bool timeKnown = false;
    FileTime lastWritten = 0;
};

// One file found by a SoundFolderWalkerOf scan. Owned by its manager.
class FoundFile {
public:
    virtual ~FoundFile() = default;
    // An empty slot for subclasses; nothing calls it.
    virtual void Reserved() {}

    // Display name: the path relative to the scanned folder, without extension ("soft/bell").
    std::string name;
    // Full path of the file.
    std::string path;
    // Another entry found earlier in the same scan has exactly the same name.
    bool duplicate = false;
    bool enabled = true;

    // The file's last-write time; 0 for an entry added without a listing, or when the manager
    // does not keep times. Read from the file system on first use: a folder listing carries no
    // times, and reading every file's would make the scan three times slower.
    FileTime LastWritten() const;
    void SetLastWritten(FileTime time);
    // The time is to be read from the file when first asked for.
    void ReadLastWrittenLater() { timePending_ = true; }

private:
    mutable FileTime lastWritten_ = 0;
    mutable bool timePending_ = false;
};
