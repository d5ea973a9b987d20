#pragma once

#include <memory>

#include <QObject>
#include <QString>
#include <QStringList>

class QLocalServer;
class QLocalSocket;
class QLockFile;

// The per-user meeting point of the program's copies: a lock file that the running copy holds and
// a local socket on which it listens, both named from the program name and the user id in a folder
// only the user can enter ($XDG_RUNTIME_DIR, else a private folder of its own in the temporary
// folder). A lock left by a killed copy is recovered (its process is gone); the socket beside it is
// then replaced. Peers of another user are refused on both ends.
class InstanceChannel : public QObject {
    Q_OBJECT

public:
    enum class Role {
        First,        // this copy holds the lock and listens
        HandedOver,   // another copy runs and has this copy's arguments
        NoAnswer,     // another copy holds the lock but did not take the arguments in time
        Unavailable,  // no private folder or lock could be had: the copy runs on its own
    };

    // folder empty: the default folder described above.
    explicit InstanceChannel(QString folder = {}, QObject* parent = nullptr);
    ~InstanceChannel() override;

    // Takes the lock and listens, or hands args (cut to 10 × 300 characters) to the copy that
    // holds it. Waits at most a few seconds for a copy that is still starting.
    Role Join(const QStringList& args);

    // The private folder for the lock and socket, made when needed; empty when there is none the
    // user alone owns.
    static QString DefaultFolder();
    QString SocketPath() const;
    QString LockPath() const;

signals:
    // A later copy's arguments, delivered on the thread of this object (the UI thread).
    void ArgumentsReceived(const QStringList& args);

private:
    bool Listen();
    bool HandOver(const QStringList& args);
    void Accept();

    QString folder_;
    std::unique_ptr<QLockFile> lock_;
    QLocalServer* server_ = nullptr;
};
