/*
 * Answers downloads from the `files` map, looked up by exact address, and logs every address asked
 * for in `requests`, including the ones that fail.
 */
#pragma once

#include <map>
#include <string>
#include <vector>

#include "core/update/downloader.h"

// Serves fixed bodies by address; any other address fails. Records every request.
class FakeDownloader : public Downloader {
public:
    DownloadResult Download(const std::string& address, size_t maxBytes) override {
        requests.push_back(address);
        DownloadResult result;
        const auto found = files.find(address);
        if (found == files.end()) {
            result.error = "not found";
            return result;
        }
        result.ok = true;
        result.body = found->second.substr(0, maxBytes);
        // A 10-byte body asked for with maxBytes 4 comes back as its first 4 bytes, marked
        // truncated; a body that fits exactly is not marked.
        result.truncated = found->second.size() > maxBytes;
        return result;
    }

    std::map<std::string, std::string> files;
    std::vector<std::string> requests;
};
