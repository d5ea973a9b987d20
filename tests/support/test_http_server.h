#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// What the test server does with one request.
struct HttpReply {
    enum class Kind {
        Body,      // status line, Content-Length, the body
        Redirect,  // 302 to location
        Hang,      // accepts and reads the request, then never answers
        Trickle,   // announces the body, then sends one byte a second
        Endless,   // announces and streams endlessBytes bytes of 'x'
    };
    Kind kind = Kind::Body;
    int status = 200;
    std::string body;
    std::string location;
    size_t endlessBytes = 0;
};

// A tiny HTTP/1.1 server on 127.0.0.1 and a free port, one thread per connection, for tests of
// the downloader and the update check. Every connection is closed after one reply. Stop() (or the
// destructor) wakes hanging and trickling connections and joins every thread.
class TestHttpServer {
public:
    using Handler = std::function<HttpReply(const std::string& path)>;

    explicit TestHttpServer(Handler handler);
    ~TestHttpServer();
    TestHttpServer(const TestHttpServer&) = delete;
    TestHttpServer& operator=(const TestHttpServer&) = delete;

    void Stop();
    int Port() const { return port_; }
    // "http://127.0.0.1:<port>" + path.
    std::string Url(const std::string& path) const;
    // The request heads received so far (request line and headers).
    std::vector<std::string> Requests();

private:
    void AcceptLoop();
    void Serve(int client);
    // Waits up to timeoutMs for the client to close or the server to stop; true when either did.
    bool WaitForEnd(int client, int timeoutMs);
    bool SendAll(int client, const std::string& bytes);

    Handler handler_;
    int listener_ = -1;
    int wake_[2] = {-1, -1};
    int port_ = 0;
    std::atomic<bool> stopped_{false};
    std::thread acceptThread_;
    std::mutex mutex_;
    std::vector<std::thread> connections_;
    std::vector<std::string> requests_;
};
