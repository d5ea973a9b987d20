#pragma once

#include <string>

// Linux has no network-path shortcut: every path is looked up, so this always answers false.
bool ShouldSkipFileCheck(const std::string& path);

// True when the path names an existing file that is not a folder (links are followed).
bool FileExists(const std::string& path);

// There are no network paths on Linux; always false.
bool IsUncPath(const std::string& path);
