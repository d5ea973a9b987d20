#pragma once

#include <string>
#include <string_view>

// Where the tests find files of the checkout and the program folder of the build.
//
// Both folders are absolute paths, different in every clone. They are compiled into
// source_paths.cpp alone, so that every other test file reads the same in every clone and the
// compiler cache serves it after a fresh clone.

// "<checkout>/<relative>", for example SourceFile("data/Sounds/").
std::string SourceFile(std::string_view relative);

// The build's program folder, where the executable, its modules and data files lie.
std::string ProgramFolder();
