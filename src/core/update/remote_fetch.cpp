/*
 * Fetches the remote version file and builds on it. FetchVersionFile follows
 * Override_VersionFileRemote tags, up to kMaxVersionFileOverrides moves. FetchRemoteText cuts a
 * fetched text at its first zero byte. FetchWhatsNew fetches the what's-new text and extracts the
 * section between the installed and published versions. CheckRemoteVersion reads the published
 * version and overrides from the version file, compares them with the installed version and
 * fetches the news only for a newer version. Failure messages name the address used, noting the
 * given one when an override moved it.
 */
#include "core/update/remote_fetch.h"

#include "core/update/tag_reader.h"
#include "core/update/whats_new.h"
#include "core/util/text_utils.h"

namespace {

// The note appears only when an override moved the fetch away from the given address.
std::string RedirectNote(const std::string& addressUsed, const std::string& givenAddress) {
    if (addressUsed == givenAddress) {
        return "";
    }
    return " (originally " + givenAddress + " before redirect)";
}

}  // namespace

bool IsWebAddress(const std::string& address) {
    const std::string lower = LowerAscii(address.substr(0, 8));
    return lower.rfind("http://", 0) == 0 || lower.rfind("https://", 0) == 0;
}

VersionFileFetch FetchVersionFile(const std::string& name, const std::string& givenAddress,
                                  size_t maxBytes, Downloader& downloader) {
    VersionFileFetch fetch;
    fetch.addressUsed = givenAddress;
    int overrides = 0;
    bool downloaded = false;
    for (;;) {
        downloaded = false;
        fetch.content.clear();
        // A non-web address is never downloaded; downloaded stays false and leads to the
        // could-not-download message.
        if (IsWebAddress(fetch.addressUsed)) {
            DownloadResult download = downloader.Download(fetch.addressUsed, maxBytes);
            if (download.ok) {
                downloaded = true;
                fetch.content = std::move(download.body);
                // Also cuts a body the downloader returned beyond the cap.
                if (fetch.content.size() > maxBytes) {
                    fetch.content.resize(maxBytes);
                }
            }
        }
        // Overrides are read only from a file that was downloaded; an empty override or one naming
        // the current address ends the loop, so a file that points to itself is fetched once.
        const std::string moved =
            downloaded ? ReadFirstTagValue(fetch.content, "Override_VersionFileRemote") : "";
        if (moved.empty() || moved == fetch.addressUsed) {
            break;
        }
        fetch.addressUsed = moved;
        // A chain longer than the limit, including a cycle such as A to B to A, ends with no
        // content and a message naming the last address.
        if (++overrides > kMaxVersionFileOverrides) {
            fetch.content.clear();
            fetch.message = "Too many redirect Overrides for " + name + " found in " +
                            fetch.addressUsed + RedirectNote(fetch.addressUsed, givenAddress);
            return fetch;
        }
    }
    // A failed download after a move reports the address moved to, with the given one in the note.
    if (!downloaded) {
        fetch.message = "Could not download internet version file for " + name + " at " +
                        fetch.addressUsed + RedirectNote(fetch.addressUsed, givenAddress);
        return fetch;
    }
    fetch.ok = true;
    return fetch;
}

RemoteText FetchRemoteText(const std::string& name, const std::string& givenAddress,
                           size_t maxBytes, Downloader& downloader) {
    RemoteText remote;
    VersionFileFetch fetch = FetchVersionFile(name, givenAddress, maxBytes, downloader);
    remote.addressUsed = fetch.addressUsed;
    if (!fetch.ok) {
        return remote;
    }
    // The text ends at a zero byte, as the text read from such a file does.
    const size_t zero = fetch.content.find('\0');
    if (zero != std::string::npos) {
        fetch.content.resize(zero);
    }
    remote.text = std::move(fetch.content);
    remote.ok = true;
    return remote;
}

WhatsNew FetchWhatsNew(const std::string& name, const std::string& addressUsed,
                       const std::string& whatsNewFile, const std::string& installed,
                       const std::string& published, Downloader& downloader) {
    WhatsNew whatsNew;
    // No address for the what's-new file gives an empty result with ok false.
    const std::optional<std::string> address = WhatsNewAddress(addressUsed, whatsNewFile);
    if (!address) {
        return whatsNew;
    }
    RemoteText remote = FetchRemoteText(name, *address, kWhatsNewMaxBytes, downloader);
    if (!remote.ok) {
        return whatsNew;
    }
    whatsNew.wholeText = std::move(remote.text);
    // ok reflects only whether a section was extracted; the whole text is kept either way.
    whatsNew.ok =
        ExtractWhatsNewSection(whatsNew.wholeText, installed, published, whatsNew.shownText);
    return whatsNew;
}

RemoteVersionCheck CheckRemoteVersion(const std::string& name,
                                      const std::string& versionFileAddress,
                                      const std::string& installedVersion, Downloader& downloader) {
    RemoteVersionCheck check;
    const VersionFileFetch fetch =
        FetchVersionFile(name, versionFileAddress, kVersionFileMaxBytes, downloader);
    if (!fetch.ok) {
        check.message = fetch.message;
        return check;
    }
    check.publishedVersion = ReadFirstTagValue(fetch.content, "Program_Version");
    const std::string whatsNewFile = ReadFirstTagValue(fetch.content, "WhatsNewFile");
    // Without Program_Version the check returns this message and does no comparison.
    if (check.publishedVersion.empty()) {
        check.message = "Remote version information for " + name + " not found in " +
                        fetch.addressUsed + RedirectNote(fetch.addressUsed, versionFileAddress);
        return check;
    }
    // The page override is read only when a version was found; EvaluateBuiltInUpdateCheck uses it
    // in place of the descriptor's page.
    check.webPageOverride = ReadFirstTagValue(fetch.content, "Override_WebPage");
    const VersionComparison comparison =
        CompareVersions(name, installedVersion, check.publishedVersion);
    check.result = comparison.result;
    check.message = comparison.message;
    if (check.result == UpdateCheckResult::NewerAvailable) {
        // A missing or unreadable what's-new text only means the fallback body.
        check.whatsNew = FetchWhatsNew(name, fetch.addressUsed, whatsNewFile, installedVersion,
                                       check.publishedVersion, downloader);
        if (!check.whatsNew.ok) {
            // Resetting drops any partial text, so shownText is empty and the dialog falls back to
            // its plain body.
            check.whatsNew = WhatsNew{};
        }
    }
    return check;
}
