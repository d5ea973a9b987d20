/*
 * Tests the remote-fetch layer against a fake downloader that records every requested address in
 * order. It covers following Override_VersionFileRemote redirects up to a limit of ten, refusing
 * redirect targets that are not web addresses, cutting downloaded text at a byte cap or a zero
 * byte, and CheckRemoteVersion. CheckRemoteVersion combines the version-file fetch, the version
 * comparison and the what's-new download, and reports each failure with the address where it
 * happened.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/update/remote_fetch.h"
#include "support/fake_downloader.h"

namespace {

// Builds a version file that holds only a redirect to another address.
std::string Moved(const std::string& to) {
    return "<Override_VersionFileRemote>" + to + "</Override_VersionFileRemote>\n";
}

std::string Hop(int n) {
    return "http://h/v" + std::to_string(n);
}

}  // namespace

// The chain runs Hop(0) → Hop(1) → … → Hop(11), and only Hop(11) holds a version. Starting at
// Hop(1) takes ten moves and eleven requests.
TEST(FetchVersionFile, FollowsUpToTenOverrides) {
    FakeDownloader web;
    for (int n = 0; n < 11; ++n) {
        web.files[Hop(n)] = Moved(Hop(n + 1));
    }
    web.files[Hop(11)] = "<Program_Version>2</Program_Version>";

    // Starting one hop in, ten moves reach the real file.
    VersionFileFetch fetch = FetchVersionFile("P", Hop(1), kVersionFileMaxBytes, web);
    EXPECT_TRUE(fetch.ok);
    EXPECT_EQ(fetch.addressUsed, Hop(11));
    EXPECT_EQ(web.requests.size(), 11u);

    // Eleven moves are too many.
    web.requests.clear();
    // Starting at Hop(0) needs eleven moves. Hop(0) through Hop(10) are requested (eleven
    // requests), and the eleventh move to Hop(11) is refused without a request. The message names
    // Hop(11) as the place where it stopped.
    fetch = FetchVersionFile("P", Hop(0), kVersionFileMaxBytes, web);
    EXPECT_FALSE(fetch.ok);
    EXPECT_EQ(fetch.message, "Too many redirect Overrides for P found in " + Hop(11) +
                                 " (originally " + Hop(0) + " before redirect)");
    EXPECT_EQ(web.requests.size(), 11u);
}

// A redirect that names the same address does not count as a move, so the version on that page is
// used after one request.
TEST(FetchVersionFile, AnOverrideToItselfIsNoMove) {
    FakeDownloader web;
    web.files[Hop(0)] = Moved(Hop(0)) + "<Program_Version>2</Program_Version>";
    const VersionFileFetch fetch = FetchVersionFile("P", Hop(0), kVersionFileMaxBytes, web);
    EXPECT_TRUE(fetch.ok);
    EXPECT_EQ(web.requests.size(), 1u);
}

// Each target is refused before it is requested, so Hop(0) is the only request. The message has
// the same wording as a download failure.
TEST(FetchVersionFile, OnlyWebAddressesAreFetched) {
    for (const std::string target :
         {"file:///etc/passwd", "ftp://h/v", "/etc/passwd", "gopher://x"}) {
        FakeDownloader web;
        web.files[Hop(0)] = Moved(target);
        web.files[target] = "root:x:0:0";
        const VersionFileFetch fetch = FetchVersionFile("P", Hop(0), kVersionFileMaxBytes, web);
        EXPECT_FALSE(fetch.ok) << target;
        EXPECT_EQ(fetch.message, "Could not download internet version file for P at " + target +
                                     " (originally " + Hop(0) + " before redirect)");
        EXPECT_EQ(web.requests, std::vector<std::string>{Hop(0)}) << target;
    }
    FakeDownloader web;
    // The scheme check ignores case. addressUsed holds the address that was tried even though the
    // fake serves nothing there.
    EXPECT_EQ(FetchVersionFile("P", "HTTPS://h/v", 10, web).addressUsed, "HTTPS://h/v");
    EXPECT_EQ(web.requests.size(), 1u);
}

TEST(FetchRemoteText, StopsAtTheCapAndAtAZeroByte) {
    FakeDownloader web;
    web.files["http://h/big"] = std::string(kWhatsNewMaxBytes + 10, 'a');
    web.files["http://h/nul"] = std::string("before\0after", 12);
    // The oversized file comes back cut to exactly kWhatsNewMaxBytes. The text with a zero byte
    // ends before it, and a missing address gives ok false.
    EXPECT_EQ(FetchRemoteText("P", "http://h/big", kWhatsNewMaxBytes, web).text.size(),
              kWhatsNewMaxBytes);
    EXPECT_EQ(FetchRemoteText("P", "http://h/nul", kWhatsNewMaxBytes, web).text, "before");
    EXPECT_FALSE(FetchRemoteText("P", "http://h/none", kWhatsNewMaxBytes, web).ok);
}

TEST(CheckRemoteVersion, NewerVersionBringsItsWhatsNew) {
    FakeDownloader web;
    web.files["http://h/d/version.txt"] =
        "<Program_Version>1.03</Program_Version>\r\n<Override_WebPage>http://h/p</"
        "Override_WebPage>";
    web.files["http://h/d/whatsnew.txt"] = "@1.03\nthree\n@1.02\ntwo\n";
    RemoteVersionCheck check = CheckRemoteVersion("P", "http://h/d/version.txt", "1.02", web);
    EXPECT_EQ(check.result, UpdateCheckResult::NewerAvailable);
    EXPECT_EQ(check.webPageOverride, "http://h/p");
    // shownText is the raw section above the installed "@1.02" marker. The markers are not yet
    // turned into headings.
    EXPECT_EQ(check.whatsNew.shownText, "@1.03\nthree\n");

    // Up to date: the what's-new text is not even fetched.
    web.requests.clear();
    // When the versions are equal only the version file is requested.
    check = CheckRemoteVersion("P", "http://h/d/version.txt", "1.03", web);
    EXPECT_EQ(check.result, UpdateCheckResult::UpToDate);
    EXPECT_EQ(web.requests.size(), 1u);
}

TEST(CheckRemoteVersion, FailuresSayWhere) {
    FakeDownloader web;
    web.files["http://h/v"] = Moved("http://h/w");
    web.files["http://h/w"] = "no version here";
    RemoteVersionCheck check = CheckRemoteVersion("P", "http://h/v", "1", web);
    EXPECT_EQ(check.result, UpdateCheckResult::Failed);
    // After a redirect the message names the final address and the original one. Without a
    // redirect there is no "originally" part.
    EXPECT_EQ(check.message,
              "Remote version information for P not found in http://h/w (originally http://h/v "
              "before redirect)");
    check = CheckRemoteVersion("P", "http://h/gone", "1", web);
    EXPECT_EQ(check.message, "Could not download internet version file for P at http://h/gone");
}

TEST(CheckRemoteVersion, AMissingWhatsNewLeavesItEmpty) {
    FakeDownloader web;
    // A WhatsNewFile value of "none" means no what's-new request is made, so shownText stays
    // empty.
    web.files["http://h/v"] =
        "<Program_Version>2</Program_Version><WhatsNewFile>none</WhatsNewFile>";
    RemoteVersionCheck check = CheckRemoteVersion("P", "http://h/v", "1", web);
    EXPECT_EQ(check.result, UpdateCheckResult::NewerAvailable);
    EXPECT_EQ(check.whatsNew.shownText, "");
    EXPECT_EQ(web.requests.size(), 1u);
}
