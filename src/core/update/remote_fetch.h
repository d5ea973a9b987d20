#pragma once

#include <cstddef>
#include <string>

#include "core/update/downloader.h"
#include "core/update/version_compare.h"

// The caps on what the check downloads: the version file is a few tags; the what's-new text is
// cut at 999,999 bytes.
inline constexpr size_t kVersionFileMaxBytes = size_t{64} * 1024;
inline constexpr size_t kWhatsNewMaxBytes = 999999;
// The version file may say it has moved (Override_VersionFileRemote); at most this many moves are
// followed, so one fetch makes at most 11 downloads.
inline constexpr int kMaxVersionFileOverrides = 10;

struct VersionFileFetch {
    bool ok = false;
    std::string addressUsed;  // the address finally read, after overrides
    std::string content;      // the file as downloaded (at most maxBytes)
    std::string message;      // why it failed
};

// Downloads the version file at givenAddress and follows its Override_VersionFileRemote tags (an
// override equal to the address just read is no move). name goes into the failure messages.
VersionFileFetch FetchVersionFile(const std::string& name, const std::string& givenAddress,
                                  size_t maxBytes, Downloader& downloader);

struct RemoteText {
    bool ok = false;
    std::string addressUsed;
    std::string text;  // up to the first zero byte, at most maxBytes
};

// FetchVersionFile, then its content as text.
RemoteText FetchRemoteText(const std::string& name, const std::string& givenAddress,
                           size_t maxBytes, Downloader& downloader);

struct WhatsNew {
    bool ok = false;
    std::string wholeText;
    std::string shownText;  // the entries newer than the installed version
};

// Fetches the what's-new text named by the version file (see WhatsNewAddress) and cuts out the new
// entries. Fails for "none", a failed download, or nothing left after cutting.
WhatsNew FetchWhatsNew(const std::string& name, const std::string& addressUsed,
                       const std::string& whatsNewFile, const std::string& installed,
                       const std::string& published, Downloader& downloader);

struct RemoteVersionCheck {
    UpdateCheckResult result = UpdateCheckResult::Failed;
    std::string message;
    std::string webPageOverride;  // Override_WebPage of the version file, when non-empty
    std::string publishedVersion;
    WhatsNew whatsNew;  // fetched only when a newer version is available
};

// The whole remote check: version file, published version, comparison, what's new.
RemoteVersionCheck CheckRemoteVersion(const std::string& name,
                                      const std::string& versionFileAddress,
                                      const std::string& installedVersion, Downloader& downloader);
