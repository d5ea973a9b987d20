#include "gui/desktop/instance_channel.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>
#include <QTimer>
#include <QtEndian>

#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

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

// Runs a socket wait (one that takes milliseconds) in slices until it succeeds, the time is up, the
// connection is gone or the program is asked to end.
template <typename Wait>
bool WaitInSlices(const QLocalSocket& socket, int totalMs, Wait wait) {
    const QDeadlineTimer deadline(totalMs);
    while (!StopRequested() && socket.state() != QLocalSocket::UnconnectedState) {
        if (wait(kSliceMs)) {
            return true;
        }
        if (deadline.hasExpired()) {
            return false;
        }
    }
    return false;
}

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
bool PeerIsThisUser(qintptr descriptor) {
    struct ucred peer {};
    socklen_t length = sizeof(peer);
    return descriptor >= 0 &&
           getsockopt(static_cast<int>(descriptor), SOL_SOCKET, SO_PEERCRED, &peer, &length) == 0 &&
           peer.uid == geteuid();
}

}  // namespace

InstanceChannel::InstanceChannel(QString folder, QObject* parent)
    : QObject(parent), folder_(folder.isEmpty() ? DefaultFolder() : std::move(folder)) {}

InstanceChannel::~InstanceChannel() = default;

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
            folderLock_->WriteNote(server_ != nullptr && server_->isListening()
                                       ? QFile::encodeName(server_->fullServerName()) + "\n"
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
    server_ = new QLocalServer(this);
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    // This copy holds the lock, so a socket file there was left by a copy that was killed.
    QLocalServer::removeServer(SocketPath());
    if (!server_->listen(SocketPath())) {
        return false;
    }
    connect(server_, &QLocalServer::newConnection, this, &InstanceChannel::Accept);
    return true;
}

bool InstanceChannel::HandOver(const QStringList& args, const QString& socketPath) {
    if (!IsOwnSocket(socketPath)) {
        return false;
    }
    QLocalSocket socket;
    socket.connectToServer(socketPath);
    if (!WaitInSlices(socket, 1000, [&](int ms) { return socket.waitForConnected(ms); }) ||
        !PeerIsThisUser(socket.socketDescriptor())) {
        return false;
    }
    const QByteArray body = EncodeHandedOverArgs(args);
    QByteArray message(4, '\0');
    qToBigEndian<quint32>(static_cast<quint32>(body.size()), message.data());
    message.append(body);
    socket.write(message);
    while (socket.bytesToWrite() > 0) {
        if (!WaitInSlices(socket, 2000, [&](int ms) { return socket.waitForBytesWritten(ms); })) {
            return false;
        }
    }
    // The running copy answers once it holds the arguments; without the answer this copy tries
    // again rather than leave with its arguments lost.
    if (!WaitInSlices(socket, kReadDeadlineMs,
                      [&](int ms) { return socket.waitForReadyRead(ms); })) {
        return false;
    }
    return socket.read(1) == QByteArray(1, kAck);
}

void InstanceChannel::Accept() {
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        if (!PeerIsThisUser(socket->socketDescriptor())) {
            socket->abort();
            continue;
        }
        // A peer that connects and never finishes is dropped.
        QTimer::singleShot(kReadDeadlineMs, socket, [socket] { socket->abort(); });
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            if (socket->bytesAvailable() < 4) {
                return;
            }
            const quint32 length = qFromBigEndian<quint32>(socket->peek(4).constData());
            if (length > static_cast<quint32>(kMaxHandOverBytes)) {
                socket->abort();
                return;
            }
            if (socket->bytesAvailable() < 4 + static_cast<qint64>(length)) {
                return;
            }
            socket->read(4);
            const QStringList args = DecodeHandedOverArgs(socket->read(length));
            socket->write(QByteArray(1, kAck));
            socket->flush();
            socket->disconnectFromServer();
            emit ArgumentsReceived(args);
        });
    }
}
