#include "platform/session/logind_sleep_inhibitor.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <mutex>
#include <thread>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusUnixFileDescriptor>
#include <QObject>

struct LogindSleepInhibitor::Mailbox {
    std::mutex mutex;
    QObject* receiver = nullptr;  // null once the inhibitor is gone
};

namespace {

// The system bus as libdbus finds it: DBUS_SYSTEM_BUS_ADDRESS, else the standard socket.
QString SystemBusAddress() {
    const QString address = qEnvironmentVariable("DBUS_SYSTEM_BUS_ADDRESS");
    return address.isEmpty() ? QStringLiteral("unix:path=/run/dbus/system_bus_socket") : address;
}

// The socket of the first address when it is a local one ("unix:path=" or "unix:abstract="):
// the path, with a leading NUL for an abstract name; empty for other transports.
std::string LocalSocketOf(const QString& address) {
    const QString first = address.section(';', 0, 0);
    if (!first.startsWith(QLatin1String("unix:"))) {
        return {};
    }
    for (const QString& pair : first.mid(5).split(',')) {
        const QString key = pair.section('=', 0, 0);
        const QByteArray value = QByteArray::fromPercentEncoding(pair.section('=', 1).toUtf8());
        if (key == QLatin1String("path")) {
            return value.toStdString();
        }
        if (key == QLatin1String("abstract")) {
            return std::string(1, '\0') + value.toStdString();
        }
    }
    return {};
}

// Whether the bus behind a local socket begins its handshake within the time-out. Qt's own
// connect waits far longer for a bus that accepts and never answers, and holds its D-Bus thread
// (and the program's end) meanwhile; this check gives such a bus up in time. Answers an empty
// text when the bus answered or the address is not a local socket, else what went wrong.
std::string SilentBus(const QString& address, int timeoutMs) {
    const std::string path = LocalSocketOf(address);
    sockaddr_un where{};
    if (path.empty() || path.size() >= sizeof(where.sun_path)) {
        return {};  // Qt's connect tells what is wrong with it
    }
    const int socketFd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (socketFd < 0) {
        return {};
    }
    where.sun_family = AF_UNIX;
    std::memcpy(where.sun_path, path.data(), path.size());
    const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + path.size() +
                                               (path[0] == '\0' ? 0 : 1));
    std::string problem;
    // A NUL byte, then the authentication request with the user id, as every client begins.
    std::string hello(1, '\0');
    hello += "AUTH EXTERNAL " +
             QByteArray::number(static_cast<qulonglong>(getuid())).toHex().toStdString() + "\r\n";
    if (connect(socketFd, reinterpret_cast<const sockaddr*>(&where), length) == 0 &&
        send(socketFd, hello.data(), hello.size(), MSG_NOSIGNAL) ==
            static_cast<ssize_t>(hello.size())) {
        pollfd answer{socketFd, POLLIN, 0};
        if (poll(&answer, 1, timeoutMs) <= 0) {
            problem = "the system bus did not answer within " + std::to_string(timeoutMs) + " ms";
        }
    }
    close(socketFd);
    return problem;  // a failed connect is told by Qt's connect, which says why
}

}  // namespace

LogindSleepInhibitor::LogindSleepInhibitor(int timeoutMs)
    : timeoutMs_(timeoutMs), context_(new QObject), mailbox_(std::make_shared<Mailbox>()) {
    mailbox_->receiver = context_.get();
}

LogindSleepInhibitor::~LogindSleepInhibitor() {
    Release();
    {
        const std::lock_guard<std::mutex> lock(mailbox_->mutex);
        mailbox_->receiver = nullptr;  // workers still running post nowhere
    }
    context_.reset();  // drops answers not yet delivered; their descriptors close with them
    for (const QString& connection : connections_) {
        QDBusConnection::disconnectFromBus(connection);
    }
}

void LogindSleepInhibitor::Take(const std::string& why, Refusal refused) {
    Release();
    request_ = ++lastRequest_;
    why_ = why;
    refused_ = std::move(refused);
    const QString address = SystemBusAddress();
    const QString connection = QStringLiteral("somnicue-logind-inhibit-%1").arg(request_);
    connections_.insert(connection);
    // Connecting can wait on the bus: it runs on a thread of its own, which tells this one.
    std::thread([self = this, mailbox = mailbox_, address, connection, request = request_,
                 timeoutMs = timeoutMs_] {
        std::string error = SilentBus(address, timeoutMs);
        if (error.empty()) {
            const QDBusConnection bus = QDBusConnection::connectToBus(address, connection);
            if (!bus.isConnected()) {
                error = "no system bus: " + bus.lastError().message().toStdString();
            }
        }
        // The receiver is the inhibitor's own object: while it lives, so does the inhibitor, and
        // what is posted to it is dropped when it goes.
        const std::lock_guard<std::mutex> lock(mailbox->mutex);
        if (mailbox->receiver != nullptr) {
            QMetaObject::invokeMethod(
                mailbox->receiver,
                [self, request, connection, error] { self->Connected(request, connection, error); },
                Qt::QueuedConnection);
        }
    }).detach();
}

void LogindSleepInhibitor::Connected(std::uint64_t request, const QString& connection,
                                     const std::string& error) {
    if (request != request_) {
        Disconnect(connection);  // released meanwhile
        return;
    }
    if (!error.empty()) {
        Disconnect(connection);
        Refuse(error);
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
        QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("Inhibit"));
    call << QStringLiteral("sleep") << QStringLiteral("Somnicue") << QString::fromStdString(why_)
         << QStringLiteral("block");
    // libdbus ends the call with an error when logind has not answered in time.
    auto* watcher = new QDBusPendingCallWatcher(
        QDBusConnection(connection).asyncCall(call, timeoutMs_), context_.get());
    QObject::connect(
        watcher, &QDBusPendingCallWatcher::finished, context_.get(),
        [this, request, connection, watcher] { Answered(request, connection, watcher); });
}

void LogindSleepInhibitor::Answered(std::uint64_t request, const QString& connection,
                                    QDBusPendingCallWatcher* watcher) {
    watcher->deleteLater();
    // The inhibitor lives in the descriptor, not in the connection: the bus is needed no more.
    const QDBusPendingReply<QDBusUnixFileDescriptor> reply = *watcher;
    Disconnect(connection);
    if (request != request_) {
        return;  // released meanwhile: the answer's descriptor closes with it
    }
    if (reply.isError()) {
        Refuse("logind refused: " + reply.error().message().toStdString());
        return;
    }
    const QDBusUnixFileDescriptor descriptor = reply.value();
    if (!descriptor.isValid()) {
        Refuse("logind answered no inhibitor");
        return;
    }
    // The answer closes its own copy; this one is held until Release.
    fd_ = fcntl(descriptor.fileDescriptor(), F_DUPFD_CLOEXEC, 0);
    if (fd_ < 0) {
        Refuse("the inhibitor could not be kept");
        return;
    }
    request_ = 0;
    refused_ = nullptr;
}

void LogindSleepInhibitor::Refuse(const std::string& error) {
    request_ = 0;
    const Refusal refused = std::move(refused_);
    refused_ = nullptr;
    if (refused) {
        refused(error);
    }
}

void LogindSleepInhibitor::Disconnect(const QString& connection) {
    if (connections_.erase(connection) > 0) {
        QDBusConnection::disconnectFromBus(connection);
    }
}

void LogindSleepInhibitor::Release() {
    request_ = 0;  // an answer still to come is let go when it comes
    refused_ = nullptr;
    if (fd_ >= 0) {
        close(fd_);
        fd_ = -1;
    }
}
