/*
 * Runs CurlDownloader against a local test HTTP server whose Serve function answers each path with
 * a body, a 404, an endless, hanging or trickling reply, or a redirect. Each test gets a fresh
 * server and a downloader with short limits, so the failing cases end within seconds. The tests
 * check the body and truncation flag on success, the byte cap, the time and speed limits, the
 * redirect count and allowed schemes, the no-cache request header, and that Cancel stops a running
 * download and every later one.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "core/update/remote_fetch.h"
#include "platform/update/curl_downloader.h"
#include "support/test_http_server.h"

namespace {

// Short limits, so the bad servers end quickly.
CurlDownloader::Limits QuickLimits() {
    // Connect within 2 s, finish within 3 s, and give up after 1 s below 10 bytes per second.
    CurlDownloader::Limits limits;
    limits.connectTimeoutMs = 2000;
    limits.totalTimeoutMs = 3000;
    limits.lowSpeedBytesPerSecond = 10;
    limits.lowSpeedTimeSeconds = 1;
    return limits;
}

// Maps a request path to its reply; any path not listed gets a 404 with a body, which the
// downloader must not return as a result.
HttpReply Serve(const std::string& path) {
    HttpReply reply;
    if (path == "/version.txt") {
        reply.body = "<Program_Version>1.2</Program_Version>\r\n";
    } else if (path == "/big") {
        reply.kind = HttpReply::Kind::Endless;
        // 100 MiB, far above any cap a test passes, so the body can only end at the cap.
        reply.endlessBytes = 100u * 1024 * 1024;
    } else if (path == "/hang") {
        reply.kind = HttpReply::Kind::Hang;
    } else if (path == "/trickle") {
        reply.kind = HttpReply::Kind::Trickle;
        reply.body = std::string(100, 't');
    } else if (path == "/loop") {
        reply.kind = HttpReply::Kind::Redirect;
        reply.location = "/loop";
    } else if (path.rfind("/hops/", 0) == 0) {
        // /hops/N redirects N times before the body.
        const int left = std::stoi(path.substr(6));
        reply.kind = left > 0 ? HttpReply::Kind::Redirect : HttpReply::Kind::Body;
        reply.location = "/hops/" + std::to_string(left - 1);
        reply.body = "arrived";
    } else if (path == "/to-file") {
        // Redirects to non-web schemes; the test checks that they fail and that the local file's
        // contents never come back.
        reply.kind = HttpReply::Kind::Redirect;
        reply.location = "file:///etc/passwd";
    } else if (path == "/to-ftp") {
        reply.kind = HttpReply::Kind::Redirect;
        reply.location = "ftp://127.0.0.1/x";
    } else {
        reply.status = 404;
        reply.body = "missing";
    }
    return reply;
}

class CurlDownloaderTest : public testing::Test {
protected:
    TestHttpServer server{Serve};
    CurlDownloader downloader{QuickLimits()};
};

}  // namespace

TEST_F(CurlDownloaderTest, FetchesTheCurrentCopy) {
    const DownloadResult result = downloader.Download(server.Url("/version.txt"), 1000);
    ASSERT_TRUE(result.ok) << result.error;
    EXPECT_EQ(result.body, "<Program_Version>1.2</Program_Version>\r\n");
    EXPECT_FALSE(result.truncated);
    ASSERT_EQ(server.Requests().size(), 1u);
    // The raw request text the server recorded must carry the no-cache header line.
    EXPECT_NE(server.Requests()[0].find("\r\nCache-Control: no-cache"), std::string::npos);
}

TEST_F(CurlDownloaderTest, AnHttpErrorIsAFailure) {
    const DownloadResult result = downloader.Download(server.Url("/nothing"), 1000);
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.body, "");
    EXPECT_NE(result.error, "");
}

TEST_F(CurlDownloaderTest, AHugeFileIsCutAtTheCap) {
    // The cap passed to Download bounds the body: exactly kVersionFileMaxBytes come back, with ok
    // still true and truncated set.
    const DownloadResult result = downloader.Download(server.Url("/big"), kVersionFileMaxBytes);
    ASSERT_TRUE(result.ok) << result.error;
    EXPECT_TRUE(result.truncated);
    EXPECT_EQ(result.body.size(), kVersionFileMaxBytes);
}

TEST_F(CurlDownloaderTest, ServersThatHangOrTrickleEnd) {
    // Both servers keep their connection open until the test ends: only the limits end these.
    EXPECT_FALSE(downloader.Download(server.Url("/hang"), 1000).ok);
    CurlDownloader::Limits slowOnly = QuickLimits();
    // The total limit is raised to two minutes, so only the low-speed limit can end the trickle.
    slowOnly.totalTimeoutMs = 120000;
    CurlDownloader lowSpeed(slowOnly);
    const DownloadResult trickle = lowSpeed.Download(server.Url("/trickle"), 1000);
    EXPECT_FALSE(trickle.ok);
    EXPECT_NE(trickle.error, "");
}

TEST_F(CurlDownloaderTest, RedirectsAreLimitedToFiveWebHops) {
    // Five redirects are followed and a sixth fails; /loop redirects to itself and so fails by the
    // same count.
    EXPECT_EQ(downloader.Download(server.Url("/hops/5"), 1000).body, "arrived");
    EXPECT_FALSE(downloader.Download(server.Url("/hops/6"), 1000).ok);
    EXPECT_FALSE(downloader.Download(server.Url("/loop"), 1000).ok);
    for (const char* path : {"/to-file", "/to-ftp"}) {
        const DownloadResult result = downloader.Download(server.Url(path), 100000);
        EXPECT_FALSE(result.ok) << path;
        EXPECT_EQ(result.body.find("root:"), std::string::npos) << path;
    }
    EXPECT_FALSE(downloader.Download("file:///etc/passwd", 100000).ok);
}

TEST_F(CurlDownloaderTest, CancelEndsARunningDownload) {
    CurlDownloader patient;  // the real 30 s limit
    std::thread canceller([&] {
        // Waits so that Cancel lands while the hanging download is under way.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        patient.Cancel();
    });
    const DownloadResult result = patient.Download(server.Url("/hang"), 1000);
    canceller.join();
    EXPECT_FALSE(result.ok);
    // Once cancelled, nothing more is fetched.
    EXPECT_FALSE(patient.Download(server.Url("/version.txt"), 1000).ok);
    // Only the hanging request reached the server, so the download after Cancel failed without
    // connecting.
    EXPECT_EQ(server.Requests().size(), 1u);
}
