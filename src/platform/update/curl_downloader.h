#pragma once

#include <atomic>
#include <string>

#include "platform/update/download_module.h"

// Downloads with libcurl, safely for addresses that come from outside:
// - http and https only, also for redirects, and at most 5 redirects;
// - TLS certificates and host names are verified;
// - "Cache-Control: no-cache", so a proxy hands out the current copy;
// - a connect time-out, a whole-transfer time-out and a low-speed limit, so a server that
//   accepts and never answers, or trickles, cannot hold the check for long;
// - the body is cut at the caller's cap (the download then stops);
// - Cancel() from any thread ends a running download within a fraction of a second.
class CurlDownloader : public CancellableDownloader {
public:
    struct Limits {
        long connectTimeoutMs = 10000;
        long totalTimeoutMs = 30000;
        // Slower than lowSpeedBytesPerSecond for lowSpeedTimeSeconds ends the download.
        long lowSpeedBytesPerSecond = 100;
        long lowSpeedTimeSeconds = 10;
        long maxRedirects = 5;
    };

    CurlDownloader();
    explicit CurlDownloader(const Limits& limits);

    DownloadResult Download(const std::string& address, size_t maxBytes) override;

    void Cancel() override { cancelled_ = true; }
    bool Cancelled() const { return cancelled_; }

private:
    Limits limits_;
    std::atomic<bool> cancelled_{false};
};
