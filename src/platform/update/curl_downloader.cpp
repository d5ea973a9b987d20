/*
 * Fetches one address with libcurl into memory under a byte cap, with the limits taken from
 * Limits. WriteBody and Progress are its callbacks, and both reach one Transfer on Download's
 * stack, which lives through the synchronous curl_easy_perform call. Cancellation is the shared
 * atomic flag, checked before starting and then polled by Progress.
 */
#include "platform/update/curl_downloader.h"

#include <curl/curl.h>

#include <memory>
#include <mutex>

#include "version.h"

namespace {

struct Transfer {
    std::string* body = nullptr;
    size_t maxBytes = 0;
    bool truncated = false;
    const std::atomic<bool>* cancelled = nullptr;
};

// Appends only what fits under maxBytes. Returning fewer bytes than offered makes libcurl stop
// with CURLE_WRITE_ERROR, which Download accepts because truncated is set. Example: cap 100, body
// 90, chunk 30 gives room 10, keeps 10 and stops.
size_t WriteBody(char* data, size_t size, size_t count, void* user) {
    auto* transfer = static_cast<Transfer*>(user);
    const size_t bytes = size * count;
    const size_t room = transfer->maxBytes - transfer->body->size();
    if (bytes > room) {
        transfer->body->append(data, room);
        transfer->truncated = true;
        return 0;  // ends the transfer: the cap is reached
    }
    transfer->body->append(data, bytes);
    return bytes;
}

// A nonzero return aborts the transfer, so Cancel on another thread takes effect at the next
// progress call.
int Progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return static_cast<Transfer*>(user)->cancelled->load() ? 1 : 0;
}

// call_once runs curl_global_init a single time, even when several downloaders are built at once
// on different threads.
void InitialiseCurlOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct CurlDeleter {
    void operator()(CURL* curl) const { curl_easy_cleanup(curl); }
};
struct HeaderListDeleter {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

}  // namespace

CurlDownloader::CurlDownloader() : CurlDownloader(Limits{}) {}

CurlDownloader::CurlDownloader(const Limits& limits) : limits_(limits) {
    InitialiseCurlOnce();
}

DownloadResult CurlDownloader::Download(const std::string& address, size_t maxBytes) {
    DownloadResult result;
    if (cancelled_) {
        result.error = "Cancelled";
        return result;
    }
    // The deleters free the handle and the header list on every return. The list must outlive
    // curl_easy_perform, which reads it.
    std::unique_ptr<CURL, CurlDeleter> curl(curl_easy_init());
    std::unique_ptr<curl_slist, HeaderListDeleter> headers(
        curl_slist_append(nullptr, "Cache-Control: no-cache"));
    if (!curl || !headers) {
        result.error = "Out of memory";
        return result;
    }
    Transfer transfer{&result.body, maxBytes, false, &cancelled_};
    char errorText[CURL_ERROR_SIZE] = {};
    CURL* c = curl.get();
    curl_easy_setopt(c, CURLOPT_URL, address.c_str());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(c, CURLOPT_MAXREDIRS, limits_.maxRedirects);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.get());
    curl_easy_setopt(c, CURLOPT_USERAGENT, "Somnicue/" SOMNICUE_VERSION);
    // HTTP statuses of 400 and above become errors instead of a body.
    curl_easy_setopt(c, CURLOPT_FAILONERROR, 1L);
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, limits_.connectTimeoutMs);
    curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, limits_.totalTimeoutMs);
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, limits_.lowSpeedBytesPerSecond);
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, limits_.lowSpeedTimeSeconds);
    // No signals: the download runs on a worker thread.
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, WriteBody);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, Progress);
    curl_easy_setopt(c, CURLOPT_XFERINFODATA, &transfer);
    // Without this libcurl never calls Progress, and a cancelled download would run on until a
    // time-out.
    curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, errorText);

    const CURLcode code = curl_easy_perform(c);
    if (code == CURLE_OK || (code == CURLE_WRITE_ERROR && transfer.truncated)) {
        result.ok = true;
        result.truncated = transfer.truncated;
        return result;
    }
    // Partial data from a failed transfer is dropped. libcurl's own message is used when it wrote
    // one, and the code's generic text otherwise.
    result.body.clear();
    result.error = errorText[0] != '\0' ? errorText : curl_easy_strerror(code);
    return result;
}
