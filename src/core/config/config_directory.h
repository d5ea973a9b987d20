#pragma once

#include <string>
#include <string_view>

#include "core/config/system_paths.h"

// Reads one key of a ConfigDir.ini-style file: KEY=value lines, key and value trimmed, the key
// compared in full and case-sensitively, the first matching line winning. Trailing blanks and
// control characters are cut from each line; lines shorter than 3 characters and lines beginning
// with "//" are skipped; lines are read in pieces of at most 2022 characters. Answers whether the
// key was found; value is empty otherwise. A UTF-8 byte-order mark in front of the text is skipped.
bool FindKeyValue(std::string_view text, const std::string& key, std::string& value);

// FindKeyValue on a file. Only a regular file is read, opened without blocking, so a pipe, a
// device or a link to one is never waited on; when the file exists but cannot be read, error (if
// given) says why and the key counts as missing. A missing file leaves error empty.
bool ReadKeyValueFromFile(const std::string& file, const std::string& key, std::string& value,
                          std::string* error = nullptr);

// The folder a CONFIGDIR value names, before the program-folder rules: "~" or "~/x" is in the home
// folder (the profile folder of paths), placeholders are expanded (ExpandPathText), and a
// backslash is read as a folder separator, so values written for another system
// ("%APPDATA%\Somnicue", ".\Data") mean the same here.
std::string ExpandConfigDirValue(const std::string& raw, const SystemPaths& paths);

// True when a file can be created in the folder (a probe file of a name no other has is created
// and deleted again, so calls at once, in this process or another, never meet).
// A missing folder is not writable.
bool IsFolderWritable(const std::string& folder);

// Decides the configuration (data) folder from ConfigDir.ini (or ConfigDir_Default.ini when there
// is none) beside the program:
// - PORTABLE=<anything but "false"/"FALSE"> makes the program folder the default, otherwise
//   <documents>/<defaultSubPath>/;
// - CONFIGDIR=<path> names the folder: expanded with ExpandPathText; "." is the program folder,
//   "./x" (or ".\x") a folder below it, %EXEDIR% and %APPDIR% the program folder; a value that is
//   only a base placeholder (ends with "%") gets defaultSubPath appended unless it already holds
//   programName;
// - a missing named folder is created when createIfMissing, else (or when that fails) the default
//   is used; a folder that cannot be written falls back to <documents>/<defaultSubPath>/ (not
//   created here).
// configFolder always ends with "/". portable reflects only the PORTABLE key. Answers whether the
// chosen folder was writable. programFolder empty means the executable's folder. When the
// ConfigDir file exists but cannot be read (not a regular file, no permission), it counts as
// absent and problem (if given) holds a sentence for the user; otherwise problem is emptied.
bool FindConfigDirectory(std::string programFolder, std::string& configFolder, bool createIfMissing,
                         const std::string& programName, const std::string& defaultSubPath,
                         bool& portable, const SystemPaths& paths, std::string* problem = nullptr);
