#pragma once

#include <string>

#include "core/config/system_paths.h"

// Path templates name folders between percent signs. Two stages run in a fixed order:
//
// 1. ReplaceEnvironmentPlaceholders: fifteen fixed names, exact and case-sensitive, in this order:
//    %SystemRoot% %WinDir% (environment variables of that name), %SystemDirectory% %MyDocuments%
//    %MyPictures% %ProgramFiles% %ProgramFilesX86% %StartMenu% %Favorites% %MYDOCUMENTS%
//    %MYPICTURES% %APPDATA% %PROFILE% %COMMONAPPDATA% %Drives% (special folders). %APPDATA%,
//    %PROFILE% and %COMMONAPPDATA% fall back to the documents folder when the system has none.
//    A name whose value is empty simply disappears from the text.
// 2. ReplaceSpecialFolderPlaceholders: %APPDIR% (the program folder without its trailing "/") and
//    %APPDRIVE% ("/", the root the program folder lies on). Any other %TOKEN% is unknown and stops
//    this stage: the token and everything behind it stay as written.

// Both stages, in place. A text without "%" is left alone.
void ReplaceEnvironmentPlaceholders(std::string& text, const SystemPaths& paths);

// The second stage alone, in place; at most 26 replacements, each pass rescanning from the start.
void ReplaceSpecialFolderPlaceholders(std::string& text, const SystemPaths& paths);

// The folder's path followed by suffix; just the suffix when the folder is unavailable.
std::string ShellFolderPath(ShellFolder id, const std::string& suffix, const SystemPaths& paths);

// Every %NAME% naming a variable of the process environment is replaced by its value (unknown names
// stay as written, values are not rescanned), then both placeholder stages run. A text without "%"
// is answered unchanged.
std::string ExpandPathText(const std::string& text, const SystemPaths& paths);

// The environment stage of ExpandPathText on its own.
std::string ExpandEnvironmentVariables(const std::string& text);
