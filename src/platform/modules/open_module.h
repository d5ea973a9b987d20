#pragma once

#include <string>

// Loads one of the program's modules with dlopen, after checking that its path names a regular
// file. dlopen reads whatever the path names while it holds the C library's loader lock: a FIFO
// or a device there would block it for good, and with it every thread that starts later (the
// window's included), so that the program could not even end on a signal. The check opens the
// path without blocking. Answers the module's handle, or null with the reason in `error`.
void* OpenModule(const std::string& path, std::string& error);
