/*
 * Answers a fixed path under one made-up home folder for each shell folder and for the executable,
 * so the fuzzers that expand placeholders and ConfigDir.ini values see the same folders on every
 * run.
 */
#pragma once

#include <string>

#include "core/config/system_paths.h"

// Fixed special folders, so a fuzz run depends on nothing but its input.
class FuzzSystemPaths : public SystemPaths {
public:
    std::string ShellFolderPath(ShellFolder id) const override {
        switch (id) {
            case ShellFolder::Personal:
                return "/home/sleeper/Documents";
            case ShellFolder::AppData:
                return "/home/sleeper/.config";
            case ShellFolder::Profile:
                return "/home/sleeper";
            case ShellFolder::Drives:
            case ShellFolder::Favorites:
                // Drives and Favorites answer empty, so the fuzzers also reach a folder with no
                // path.
                return "";
            default:
                return "/opt";
        }
    }
    std::string ExecutablePath() const override { return "/opt/Somnicue/somnicue"; }
};
