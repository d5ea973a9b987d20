// The loadable download module: libcurl's downloader behind one C entry point.
#include "platform/update/download_module.h"
#include "platform/update/curl_downloader.h"

extern "C" __attribute__((visibility("default"))) CancellableDownloader*
SomnicueCreateDownloader() {
    return new CurlDownloader();
}
