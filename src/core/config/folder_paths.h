#pragma once

#include <string>

#include "core/config/system_paths.h"

// The program's own folder with a trailing "/", followed by subfolder + "/" when subfolder is not
// empty. Empty when the executable cannot be found.
std::string ProgramFolder(const std::string& subfolder, const SystemPaths& paths);

// Makes ProgramFolder(subfolder) the current folder, so relative paths resolve beside the program
// however it was started. Failure is ignored.
void SetCurrentFolderToProgram(const std::string& subfolder, const SystemPaths& paths);

// Appends "/" to a non-empty path that does not end with one. On Linux a backslash is an ordinary
// file-name character, so it does not count as a folder end.
void EnsureTrailingSlash(std::string& path);
std::string WithTrailingSlash(std::string path);

// True exactly when the path names an existing folder (links followed).
bool FolderExists(const std::string& path);

// Creates the folder and every missing parent, from the root down; empty levels ("a//b") are
// skipped. Answers false at the first level that can neither be found nor created; levels created
// before it remain.
bool CreateFolderPath(const std::string& path);
