#pragma once

// A process-wide note that another program asked this one to end (a signal). The signal handler
// sets it; work that may run long on the window's thread (a folder walk, a wait for another copy)
// looks at it and stops early, so that the request is acted on at once.

// Safe to call from a signal handler.
void RequestStop() noexcept;
bool StopRequested() noexcept;
// For tests, which ask to stop more than once in one process.
void ClearStopRequest() noexcept;
