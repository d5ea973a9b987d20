#pragma once

#include <optional>
#include <ostream>

// "--help" and "--version" answer on the terminal and end the program before the application
// object exists, so they work without a display and never reach a running copy. Answers the exit
// code when one of them was given, nothing otherwise. Every other argument is left to the
// program's own command line.
std::optional<int> HandleInfoOptions(int argc, const char* const* argv, std::ostream& out);
