#pragma once

#include <memory>

#include <QObject>
#include <QString>
#include <QStringList>

class FileLock;
class QSocketNotifier;

// The per-user meeting point of the program's copies: a lock file that the running copy holds and
// a local socket on which it listens, both named from the program name and the user id in a folder
// only the user can enter ($XDG_RUNTIME_DIR, else a private folder of its own in the temporary
// folder). The lock is the kernel's (flock), so it dies with its process: a lock file left by a
// killed copy, or one that is empty or holds garbage, is taken over, and the socket beside it is
// then replaced. Peers of another user are refused on both ends. A second lock guards the
// configuration folder, so that copies with different runtime folders (two log-ins, or one
// without XDG_RUNTIME_DIR) do not both use one configuration. Plain Unix-domain sockets under Qt's
// socket notifiers: Qt's network module and the libraries it brings are not loaded for this.
class InstanceChannel : public QObject {
    Q_OBJECT

public:
    enum class Role {
        First,        // this copy holds the lock and listens
        HandedOver,   // another copy runs and has this copy's arguments
        NoAnswer,     // another copy holds the lock but did not take the arguments in time
        Unavailable,  // no private folder or lock could be had: the copy runs on its own
        Stopped,      // the program was asked to end while it waited
    };

    // folder empty: the default folder described above.
    explicit InstanceChannel(QString folder = {}, QObject* parent = nullptr);
    ~InstanceChannel() override;

    // Takes the lock and listens, or hands args (cut to 10 × 300 characters) to the copy that
    // holds it. Waits at most a few seconds for a copy that is still starting, and not at all
    // once the program is asked to end.
    Role Join(const QStringList& args);
    // Takes the lock of the configuration folder (without waiting) and notes in it where this
    // copy listens. When another copy holds it, args go to that copy's socket: First (this copy
    // holds it), HandedOver, NoAnswer (it runs but cannot be reached), Unavailable (no lock can
    // be made there: the copy runs anyway) or Stopped.
    Role GuardConfigurationFolder(const QString& folder, const QStringList& args);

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
    bool HandOver(const QStringList& args, const QString& socketPath);
    void Accept();
    // Reads one later copy's message on the connected socket, answers it and closes it.
    void Serve(int socket);

    QString folder_;
    std::unique_ptr<FileLock> lock_;
    std::unique_ptr<FileLock> folderLock_;
    int server_ = -1;
    QSocketNotifier* serverNotifier_ = nullptr;
};
