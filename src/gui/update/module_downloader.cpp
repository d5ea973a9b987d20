#include "gui/update/module_downloader.h"

#include <dlfcn.h>

#include <cstdio>

#include "platform/modules/open_module.h"

namespace {

// Loads the module and makes a downloader; null with the reason in error when it cannot.
std::unique_ptr<CancellableDownloader> LoadDownloader(const std::string& folder,
                                                      std::string& error) {
    const std::string path =
        folder + (folder.empty() || folder.back() != '/' ? "/" : "") + kDownloadModuleFile;
    // Never closed: libcurl's TLS libraries cannot be unloaded cleanly, and a later check needs
    // them again.
    void* module = OpenModule(path, error);
    if (module == nullptr) {
        error = "The downloader could not be loaded: " + error;
        return nullptr;
    }
    auto* create = reinterpret_cast<CreateDownloaderFunction*>(dlsym(module, kDownloadModuleEntry));
    CancellableDownloader* downloader = create != nullptr ? create() : nullptr;
    if (downloader == nullptr) {
        error =
            "The downloader could not be loaded: " + path + " is not Somnicue's download module";
        return nullptr;
    }
    return std::unique_ptr<CancellableDownloader>(downloader);
}

}  // namespace

ModuleDownloader::ModuleDownloader(std::string programFolder)
    : programFolder_(std::move(programFolder)) {}

ModuleDownloader::~ModuleDownloader() = default;

CancellableDownloader* ModuleDownloader::Real(std::string& error) {
    {
        const std::lock_guard lock(mutex_);
        if (loaded_) {
            error = loadError_;
            return real_.get();
        }
    }
    // Loaded outside the lock, so a Cancel() from the window's thread meanwhile does not wait.
    std::string loadError;
    std::unique_ptr<CancellableDownloader> real = LoadDownloader(programFolder_, loadError);
    if (!real) {
        std::fprintf(stderr, "somnicue: %s\n", loadError.c_str());
    }
    const std::lock_guard lock(mutex_);
    loaded_ = true;
    loadError_ = loadError;
    real_ = std::move(real);
    if (real_ && cancelled_) {
        real_->Cancel();
    }
    error = loadError_;
    return real_.get();
}

DownloadResult ModuleDownloader::Download(const std::string& address, size_t maxBytes) {
    DownloadResult result;
    {
        const std::lock_guard lock(mutex_);
        if (cancelled_) {
            result.error = "Cancelled";
            return result;
        }
    }
    CancellableDownloader* real = Real(result.error);
    if (real == nullptr) {
        return result;
    }
    // One call at a time per object: real_ is only replaced while no download runs.
    return real->Download(address, maxBytes);
}

void ModuleDownloader::Cancel() {
    const std::lock_guard lock(mutex_);
    cancelled_ = true;
    if (real_) {
        real_->Cancel();
    }
}
