#pragma once

#include <cstdint>
#include <string>

// A file time: nanoseconds since 1970-01-01 UTC, 0 when unknown.
using FileTime = int64_t;

// One record of a folder listing, as the walk hands it to the filter and to AddItem.
struct DirListingRecord {
    std::string name;  // the file's or folder's own name, without its folder
    bool isFolder = false;
    FileTime lastWritten = 0;
};

// One file found by a KoConfigManager scan. Owned by its manager.
class ConfigEntry {
public:
    virtual ~ConfigEntry() = default;
    // An empty slot for subclasses; nothing calls it.
    virtual void Reserved() {}

    // Display name: the path relative to the scanned folder, without extension ("soft/bell").
    std::string name;
    // Full path of the file.
    std::string path;
    // Another entry found earlier in the same scan has exactly the same name.
    bool duplicate = false;
    FileTime lastWritten = 0;
    bool enabled = true;
};
