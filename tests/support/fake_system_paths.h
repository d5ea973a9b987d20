#pragma once

#include <map>
#include <string>

#include "core/config/system_paths.h"

// Special folders and an executable path chosen by the test.
class FakeSystemPaths : public SystemPaths {
public:
    std::string ShellFolderPath(ShellFolder id) const override {
        const auto found = folders.find(id);
        return found == folders.end() ? "" : found->second;
    }
    std::string ExecutablePath() const override { return executable; }

    std::map<ShellFolder, std::string> folders;
    std::string executable;
};
