#pragma once

#include <optional>
#include <string>

// "--help" and "--version" answer on the terminal and end the program before the application
// object exists, so they work without a display and never reach a running copy. Answers the exit
// code when one of them was given, nothing otherwise; the text to print is appended to `answer`.
// Every other argument is left to the program's own command line. The caller prints with C's
// stdio: the program has no other use for the standard streams, whose set-up at load time (the
// classic locale and its facets) would cost every start about 250 KB of libstdc++ pages.
std::optional<int> HandleInfoOptions(int argc, const char* const* argv, std::string& answer);
