/*
 * Serves canned HTTP replies on a loopback port: the constructor binds and starts an accept
 * thread, which spawns one thread per connection to read the request head, record it, ask the
 * handler for a reply and send it. A pipe written once by Stop() wakes every poll at once, since
 * the byte is never read. Stop() must join the accept thread before the connection threads, so no
 * new one appears while they are joined.
 */
#include "test_http_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

TestHttpServer::TestHttpServer(Handler handler) : handler_(std::move(handler)) {
    if (pipe(wake_) != 0) {
        throw std::runtime_error("pipe failed");
    }
    listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the kernel choose a free port; getsockname then reads back which one.
    address.sin_port = 0;
    socklen_t length = sizeof(address);
    if (listener_ < 0 || bind(listener_, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        listen(listener_, 16) != 0 ||
        getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        throw std::runtime_error("cannot listen on 127.0.0.1");
    }
    port_ = ntohs(address.sin_port);
    acceptThread_ = std::thread([this] { AcceptLoop(); });
}

TestHttpServer::~TestHttpServer() {
    Stop();
    close(wake_[0]);
    close(wake_[1]);
}

void TestHttpServer::Stop() {
    // exchange makes Stop() idempotent, so the destructor's call after an explicit Stop() returns
    // here.
    if (stopped_.exchange(true)) {
        return;
    }
    // The pipe stays readable, so every waiting thread wakes and sees the stop.
    const char byte = 0;
    [[maybe_unused]] const ssize_t written = write(wake_[1], &byte, 1);
    acceptThread_.join();
    // Closed only after the join, so the accept thread never polls a closed descriptor.
    close(listener_);
    std::vector<std::thread> connections;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Swapped out under the lock and joined outside it, because connection threads take mutex_
        // to record their requests.
        connections.swap(connections_);
    }
    for (std::thread& connection : connections) {
        connection.join();
    }
}

std::string TestHttpServer::Url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
}

std::vector<std::string> TestHttpServer::Requests() {
    std::lock_guard<std::mutex> lock(mutex_);
    return requests_;
}

void TestHttpServer::AcceptLoop() {
    for (;;) {
        pollfd fds[2] = {{listener_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
        // A poll error or a readable wake pipe ends the loop; a failed accept is just retried.
        if (poll(fds, 2, -1) < 0 || (fds[1].revents & POLLIN) != 0) {
            return;
        }
        const int client = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0) {
            continue;
        }
        std::lock_guard<std::mutex> lock(mutex_);
        connections_.emplace_back([this, client] {
            Serve(client);
            close(client);
        });
    }
}

bool TestHttpServer::WaitForEnd(int client, int timeoutMs) {
    pollfd fds[2] = {{client, POLLIN, 0}, {wake_[0], POLLIN, 0}};
    // A timeout returns false; received data is discarded and also returns false, while recv of 0
    // or an error means the client closed.
    if (poll(fds, 2, timeoutMs) <= 0) {
        return false;
    }
    if ((fds[1].revents & POLLIN) != 0) {
        return true;
    }
    char buffer[256];
    return recv(client, buffer, sizeof(buffer), 0) <= 0;
}

bool TestHttpServer::SendAll(int client, const std::string& bytes) {
    size_t sent = 0;
    while (sent < bytes.size()) {
        if (stopped_) {
            return false;
        }
        // MSG_NOSIGNAL turns a send to a closed peer into an error instead of SIGPIPE.
        const ssize_t n = send(client, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) {
            return false;
        }
        sent += static_cast<size_t>(n);
    }
    return true;
}

void TestHttpServer::Serve(int client) {
    std::string head;
    while (head.find("\r\n\r\n") == std::string::npos) {
        pollfd fds[2] = {{client, POLLIN, 0}, {wake_[0], POLLIN, 0}};
        // Each wait for more of the head is limited to 5 seconds; any body after the blank line is
        // ignored.
        if (poll(fds, 2, 5000) <= 0 || (fds[1].revents & POLLIN) != 0) {
            return;
        }
        char buffer[4096];
        const ssize_t n = recv(client, buffer, sizeof(buffer), 0);
        if (n <= 0) {
            return;
        }
        head.append(buffer, static_cast<size_t>(n));
    }
    {
        std::lock_guard<std::mutex> lock(mutex_);
        requests_.push_back(head.substr(0, head.find("\r\n\r\n")));
    }
    // For "GET /a HTTP/1.1", pathStart is 4 and the path runs to the next space, giving "/a".
    const size_t pathStart = head.find(' ') + 1;
    const std::string path = head.substr(pathStart, head.find(' ', pathStart) - pathStart);
    const HttpReply reply = handler_(path);

    const auto headers = [](int status, size_t length, const std::string& extra) {
        return "HTTP/1.1 " + std::to_string(status) +
               " Reply\r\nContent-Length: " + std::to_string(length) + "\r\nConnection: close\r\n" +
               extra + "\r\n";
    };
    switch (reply.kind) {
        case HttpReply::Kind::Body:
            SendAll(client, headers(reply.status, reply.body.size(), "") + reply.body);
            break;
        case HttpReply::Kind::Redirect:
            SendAll(client, headers(302, 0, "Location: " + reply.location + "\r\n"));
            break;
        case HttpReply::Kind::Hang:
            // Loops in 1-second waits until the client closes or the server stops.
            while (!WaitForEnd(client, 1000)) {
            }
            break;
        case HttpReply::Kind::Trickle:
            if (!SendAll(client, headers(200, reply.body.size(), ""))) {
                return;
            }
            for (const char byte : reply.body) {
                // Each byte is followed by a 1-second wait, ended early by a close or a stop.
                if (!SendAll(client, std::string(1, byte)) || WaitForEnd(client, 1000)) {
                    return;
                }
            }
            break;
        case HttpReply::Kind::Endless: {
            if (!SendAll(client, headers(200, reply.endlessBytes, ""))) {
                return;
            }
            const std::string chunk(64 * 1024, 'x');
            for (size_t sent = 0; sent < reply.endlessBytes; sent += chunk.size()) {
                // The last chunk is cut to what remains: for 100000 bytes, 65536 then 34464.
                if (!SendAll(client, chunk.substr(0, reply.endlessBytes - sent))) {
                    return;
                }
            }
            break;
        }
    }
}
