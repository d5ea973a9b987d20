#pragma once

#include <cstddef>
#include <string>

// What one download gave: the body (at most the bytes asked for) or why there is none.
struct DownloadResult {
    bool ok = false;
    std::string body;
    // The server sent more than the cap; body holds the first maxBytes bytes.
    bool truncated = false;
    std::string error;
};

// Fetches the current copy of a web address (never a cached one). The Linux implementation is
// CurlDownloader (platform layer); tests use fakes. Called from a worker thread; one call at a
// time per object.
class Downloader {
public:
    virtual ~Downloader() = default;
    // A body larger than maxBytes is cut there and still counts as downloaded.
    virtual DownloadResult Download(const std::string& address, size_t maxBytes) = 0;
};

// Only http:// and https:// addresses are fetched (the scheme in any case). Addresses come from the
// descriptor, the version file and its overrides, all of which come from outside: a file:, ftp: or
// other address is never handed to the downloader.
bool IsWebAddress(const std::string& address);
