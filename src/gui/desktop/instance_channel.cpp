#include "gui/desktop/instance_channel.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QThread>
#include <QTimer>
#include <QtEndian>

#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include "gui/desktop/instance_args.h"

namespace {

// How long a later copy keeps trying to reach a copy that holds the lock but may still be
// starting (a flood of copies, a slow machine). Past it the later copy leaves anyway: two copies
// must never run.
constexpr int kJoinDeadlineMs = 10000;
// How long the running copy waits for a connected copy's message before dropping it.
constexpr int kReadDeadlineMs = 3000;
constexpr char kAck = '1';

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
    lock_ = std::make_unique<QLockFile>(LockPath());
    // The running copy holds the lock all night: only a lock whose process is gone is stale,
    // never one that is merely old.
    lock_->setStaleLockTime(0);
    const QDeadlineTimer deadline(kJoinDeadlineMs);
    for (;;) {
        if (lock_->tryLock(0)) {
            if (!Listen()) {
                qWarning("Somnicue: cannot listen on %s; later copies cannot reach this one",
                         qPrintable(SocketPath()));
            }
            return Role::First;
        }
        if (lock_->error() != QLockFile::LockFailedError) {
            return Role::Unavailable;
        }
        if (HandOver(args)) {
            return Role::HandedOver;
        }
        if (deadline.hasExpired()) {
            return Role::NoAnswer;
        }
        QThread::msleep(50);
    }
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

bool InstanceChannel::HandOver(const QStringList& args) {
    const QString path = SocketPath();
    if (!IsOwnSocket(path)) {
        return false;
    }
    QLocalSocket socket;
    socket.connectToServer(path);
    if (!socket.waitForConnected(1000) || !PeerIsThisUser(socket.socketDescriptor())) {
        return false;
    }
    const QByteArray body = EncodeHandedOverArgs(args);
    QByteArray message(4, '\0');
    qToBigEndian<quint32>(static_cast<quint32>(body.size()), message.data());
    message.append(body);
    socket.write(message);
    while (socket.bytesToWrite() > 0) {
        if (!socket.waitForBytesWritten(2000)) {
            return false;
        }
    }
    // The running copy answers once it holds the arguments; without the answer this copy tries
    // again rather than leave with its arguments lost.
    if (!socket.waitForReadyRead(kReadDeadlineMs)) {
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
