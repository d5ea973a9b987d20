#include "gui/desktop/instance_channel.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>
#include <QtEndian>

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>

#include "core/util/stop_request.h"
#include "gui/desktop/file_lock.h"
#include "gui/desktop/instance_args.h"

namespace {

// How long a later copy keeps trying to reach a copy that holds the lock but may still be
// starting (a flood of copies, a slow machine). Past it the later copy leaves anyway: two copies
// must never run.
constexpr int kJoinDeadlineMs = 10000;
// How long the running copy waits for a connected copy's message before dropping it.
constexpr int kReadDeadlineMs = 3000;
constexpr char kAck = '1';
// Waits on the socket are cut into slices this long, so a request to end is seen between them.
constexpr int kSliceMs = 50;
// The configuration folder's lock; it notes the socket of the copy that holds it.
constexpr char kFolderLockName[] = "/Somnicue.lock";

// Waits until the socket can be read (POLLIN) or written (POLLOUT), in slices so that a request to
// end is seen between them; false when the time is up, the program is asked to end, or the peer
// hung up without anything left to read.
bool WaitInSlices(int socket, short events, int totalMs) {
    const QDeadlineTimer deadline(totalMs);
    while (!StopRequested()) {
        pollfd wanted{socket, events, 0};
        const int ready = poll(&wanted, 1, kSliceMs);
        if (ready > 0) {
            return (wanted.revents & events) != 0;
        }
        if (ready < 0 && errno != EINTR) {
            return false;
        }
        if (deadline.hasExpired()) {
            return false;
        }
    }
    return false;
}

// The address of a socket file; false when the path does not fit.
bool SocketAddress(const QString& path, sockaddr_un& address) {
    const QByteArray name = QFile::encodeName(path);
    address = {};
    address.sun_family = AF_UNIX;
    if (name.isEmpty() || name.size() >= static_cast<qsizetype>(sizeof(address.sun_path))) {
        return false;
    }
    std::memcpy(address.sun_path, name.constData(), static_cast<size_t>(name.size()));
    return true;
}

// Closes a descriptor when it goes out of scope.
class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) {
            close(fd_);
        }
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

QString BaseName() {
    return QStringLiteral("Somnicue-%1").arg(geteuid());
}

// A folder (not a link) of this user that nobody else may enter.
bool IsPrivateFolder(const QString& path) {
    struct stat st {};
    return lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISDIR(st.st_mode) &&
           st.st_uid == geteuid() && (st.st_mode & 077) == 0;
}

// A socket file of this user.
bool IsOwnSocket(const QString& path) {
    struct stat st {};
    return lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISSOCK(st.st_mode) &&
           st.st_uid == geteuid();
}

// The peer's user, from the kernel: a name on disk can be faked, this cannot.
bool PeerIsThisUser(int descriptor) {
    struct ucred peer {};
    socklen_t length = sizeof(peer);
    return descriptor >= 0 &&
           getsockopt(descriptor, SOL_SOCKET, SO_PEERCRED, &peer, &length) == 0 &&
           peer.uid == geteuid();
}

}  // namespace

InstanceChannel::InstanceChannel(QString folder, QObject* parent)
    : QObject(parent), folder_(folder.isEmpty() ? DefaultFolder() : std::move(folder)) {}

InstanceChannel::~InstanceChannel() {
    if (server_ >= 0) {
        delete serverNotifier_;
        close(server_);
        // The socket file goes with the copy that listened on it.
        unlink(QFile::encodeName(SocketPath()).constData());
    }
}

QString InstanceChannel::DefaultFolder() {
    QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && IsPrivateFolder(runtime)) {
        return runtime;
    }
    // No runtime folder (a session without logind, a cron job): a private folder of our own in
    // the temporary folder. One made by someone else first is never used.
    const QString own = QDir::tempPath() + "/somnicue-" + QString::number(geteuid());
    mkdir(QFile::encodeName(own).constData(), 0700);
    return IsPrivateFolder(own) ? own : QString();
}

QString InstanceChannel::SocketPath() const {
    return folder_ + "/" + BaseName() + ".socket";
}

QString InstanceChannel::LockPath() const {
    return folder_ + "/" + BaseName() + ".lock";
}

InstanceChannel::Role InstanceChannel::Join(const QStringList& args) {
    if (folder_.isEmpty() || !IsPrivateFolder(folder_)) {
        return Role::Unavailable;
    }
    lock_ = std::make_unique<FileLock>(LockPath());
    const QDeadlineTimer deadline(kJoinDeadlineMs);
    for (;;) {
        if (StopRequested()) {
            return Role::Stopped;
        }
        // Held by a live copy only: the kernel drops the lock of a process that ended.
        switch (lock_->TryLock()) {
            case FileLock::Result::Taken:
                lock_->WriteNote(QByteArray::number(getpid()) + "\n");
                if (!Listen()) {
                    qWarning("Somnicue: cannot listen on %s; later copies cannot reach this one",
                             qPrintable(SocketPath()));
                }
                return Role::First;
            case FileLock::Result::Failed:
                return Role::Unavailable;
            case FileLock::Result::HeldElsewhere:
                break;
        }
        if (HandOver(args, SocketPath())) {
            return Role::HandedOver;
        }
        if (StopRequested()) {
            return Role::Stopped;
        }
        if (deadline.hasExpired()) {
            return Role::NoAnswer;
        }
        QThread::msleep(kSliceMs);
    }
}

InstanceChannel::Role InstanceChannel::GuardConfigurationFolder(const QString& folder,
                                                                const QStringList& args) {
    QString path = folder;
    while (path.size() > 1 && path.endsWith('/')) {
        path.chop(1);
    }
    folderLock_ = std::make_unique<FileLock>(path + kFolderLockName);
    switch (folderLock_->TryLock()) {
        case FileLock::Result::Taken:
            // Where a copy that meets this folder from another runtime folder finds this one.
            folderLock_->WriteNote(server_ >= 0 ? QFile::encodeName(SocketPath()) + "\n"
                                                : QByteArray("\n"));
            return Role::First;
        case FileLock::Result::Failed:
            folderLock_.reset();
            return Role::Unavailable;
        case FileLock::Result::HeldElsewhere:
            break;
    }
    folderLock_.reset();
    const QString socketPath =
        QFile::decodeName(FileLock(path + kFolderLockName).ReadNote()).section('\n', 0, 0);
    // The holder's socket, unless it is this copy's own (a copy does not talk to itself).
    if (!socketPath.isEmpty() && socketPath != SocketPath() && HandOver(args, socketPath)) {
        return Role::HandedOver;
    }
    return StopRequested() ? Role::Stopped : Role::NoAnswer;
}

bool InstanceChannel::Listen() {
    sockaddr_un address{};
    if (!SocketAddress(SocketPath(), address)) {
        return false;
    }
    const int server = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (server < 0) {
        return false;
    }
    // This copy holds the lock, so a socket file there was left by a copy that was killed.
    unlink(address.sun_path);
    // Only this user may connect (the folder is private as well).
    if (bind(server, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0 ||
        chmod(address.sun_path, 0600) != 0 || listen(server, SOMAXCONN) != 0) {
        close(server);
        return false;
    }
    server_ = server;
    serverNotifier_ = new QSocketNotifier(server_, QSocketNotifier::Read, this);
    connect(serverNotifier_, &QSocketNotifier::activated, this, &InstanceChannel::Accept);
    return true;
}

bool InstanceChannel::HandOver(const QStringList& args, const QString& socketPath) {
    sockaddr_un address{};
    if (!IsOwnSocket(socketPath) || !SocketAddress(socketPath, address)) {
        return false;
    }
    const Descriptor socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (socket.get() < 0) {
        return false;
    }
    // A local connection is made or refused at once; refused also while the running copy's queue
    // is full (EAGAIN), and the caller tries again.
    if (::connect(socket.get(), reinterpret_cast<const sockaddr*>(&address), sizeof(address)) !=
        0) {
        if (errno != EINPROGRESS || !WaitInSlices(socket.get(), POLLOUT, 1000)) {
            return false;
        }
        int error = 0;
        socklen_t length = sizeof(error);
        if (getsockopt(socket.get(), SOL_SOCKET, SO_ERROR, &error, &length) != 0 || error != 0) {
            return false;
        }
    }
    if (!PeerIsThisUser(socket.get())) {
        return false;
    }
    const QByteArray body = EncodeHandedOverArgs(args);
    QByteArray message(4, '\0');
    qToBigEndian<quint32>(static_cast<quint32>(body.size()), message.data());
    message.append(body);
    qsizetype sent = 0;
    while (sent < message.size()) {
        const ssize_t written = send(socket.get(), message.constData() + sent,
                                     static_cast<size_t>(message.size() - sent), MSG_NOSIGNAL);
        if (written > 0) {
            sent += written;
            continue;
        }
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written < 0 && errno != EAGAIN) {
            return false;
        }
        if (!WaitInSlices(socket.get(), POLLOUT, 2000)) {
            return false;
        }
    }
    // The running copy answers once it holds the arguments; without the answer this copy tries
    // again rather than leave with its arguments lost.
    if (!WaitInSlices(socket.get(), POLLIN, kReadDeadlineMs)) {
        return false;
    }
    char answer = 0;
    ssize_t got = 0;
    do {
        got = recv(socket.get(), &answer, 1, 0);
    } while (got < 0 && errno == EINTR);
    return got == 1 && answer == kAck;
}

void InstanceChannel::Accept() {
    for (;;) {
        const int socket = accept4(server_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (socket < 0) {
            if (errno == EINTR || errno == ECONNABORTED) {
                continue;
            }
            return;  // none left (EAGAIN), or out of descriptors for now
        }
        if (!PeerIsThisUser(socket)) {
            close(socket);
            continue;
        }
        Serve(socket);
    }
}

void InstanceChannel::Serve(int socket) {
    struct Peer {
        int socket = -1;
        QByteArray received;
        bool closed = false;
    };
    auto peer = std::make_shared<Peer>();
    peer->socket = socket;
    auto* notifier = new QSocketNotifier(socket, QSocketNotifier::Read, this);
    const auto end = [peer, notifier] {
        if (!peer->closed) {
            peer->closed = true;
            notifier->setEnabled(false);
            notifier->deleteLater();
            close(peer->socket);
        }
    };
    // A peer that connects and never finishes is dropped.
    QTimer::singleShot(kReadDeadlineMs, notifier, end);
    connect(notifier, &QSocketNotifier::activated, this, [this, peer, end] {
        char buffer[4096];
        for (;;) {
            const ssize_t got = recv(peer->socket, buffer, sizeof(buffer), 0);
            if (got > 0) {
                peer->received.append(buffer, got);
                if (peer->received.size() > 4 + kMaxHandOverBytes ||
                    (peer->received.size() >= 4 &&
                     qFromBigEndian<quint32>(peer->received.constData()) >
                         static_cast<quint32>(kMaxHandOverBytes))) {
                    end();  // more than any copy sends
                    return;
                }
                continue;
            }
            if (got < 0 && errno == EINTR) {
                continue;
            }
            if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
                break;
            }
            end();  // the peer left before its message was whole, or the socket failed
            return;
        }
        if (peer->received.size() < 4) {
            return;
        }
        const quint32 length = qFromBigEndian<quint32>(peer->received.constData());
        if (peer->received.size() < 4 + static_cast<qsizetype>(length)) {
            return;
        }
        const QStringList args = DecodeHandedOverArgs(peer->received.mid(4, length));
        send(peer->socket, &kAck, 1, MSG_NOSIGNAL | MSG_DONTWAIT);
        end();
        emit ArgumentsReceived(args);
    });
}
