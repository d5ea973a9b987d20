#pragma once

#include <memory>
#include <mutex>
#include <string>

#include "platform/update/download_module.h"

// The update check's downloader, loaded from the download module at the first download. Loading
// happens on the thread that downloads, so the window's thread never waits for libcurl and its
// libraries. A module that cannot be loaded makes each download fail with the reason (also written
// to the standard error), so the check reports that it could not download, as for a network
// failure.
class ModuleDownloader : public CancellableDownloader {
public:
    // programFolder: the folder of the module, with or without a trailing "/".
    explicit ModuleDownloader(std::string programFolder);
    ~ModuleDownloader() override;

    DownloadResult Download(const std::string& address, size_t maxBytes) override;
    void Cancel() override;

private:
    // The real downloader, loaded once; null with the reason in error when it cannot be.
    CancellableDownloader* Real(std::string& error);

    const std::string programFolder_;
    std::mutex mutex_;
    bool cancelled_ = false;
    bool loaded_ = false;
    std::string loadError_;
    std::unique_ptr<CancellableDownloader> real_;
};
