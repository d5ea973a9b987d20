#pragma once

#include "core/update/downloader.h"

// A downloader whose running download can be ended from another thread.
class CancellableDownloader : public Downloader {
public:
    // Ends the running download and makes every later one fail at once.
    virtual void Cancel() = 0;
};

// libcurl's downloader lives in a module beside the executable, loaded when an update check first
// downloads. libcurl brings some twenty libraries of its own (TLS, compression, name lookup), which
// a program that starts at every log-in should not load for a check that may never run.
inline constexpr const char* kDownloadModuleFile = "libsomnicue_download.so";
inline constexpr const char* kDownloadModuleEntry = "SomnicueCreateDownloader";

// The module's entry point: a new downloader with the usual limits, owned by the caller.
using CreateDownloaderFunction = CancellableDownloader*();
