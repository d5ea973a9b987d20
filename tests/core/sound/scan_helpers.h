/*
 * Helpers for the scan tests. Touch creates a file along with its parent folders, Names lists a
 * walker's entry names in index order, Sorted allows comparisons that ignore order, and IndexOf
 * gives a name's position.
 */
#pragma once

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "core/sound/sound_folder_walker.h"
#include "support/temp_dir.h"

// Small helpers of the scan tests.
inline void Touch(const std::string& path) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    WriteFile(path, "mp3");
}

inline std::vector<std::string> Names(const BasicSoundFolderWalker& manager) {
    std::vector<std::string> names;
    for (int i = 0; i < manager.EntryCount(); ++i) {
        names.push_back(manager.EntryAt(i)->name);
    }
    return names;
}

inline std::vector<std::string> Sorted(std::vector<std::string> names) {
    std::sort(names.begin(), names.end());
    return names;
}

inline int IndexOf(const std::vector<std::string>& names, const std::string& name) {
    const auto it = std::find(names.begin(), names.end(), name);
    // Returns -1 when the name is absent; otherwise it returns the position as an int to match
    // EntryCount's type.
    return it == names.end() ? -1 : static_cast<int>(it - names.begin());
}
