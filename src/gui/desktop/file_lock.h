#pragma once

#include <QByteArray>
#include <QString>

// An advisory lock on a file (flock), taken without blocking and held until this object goes or
// the process ends. The kernel lets go of it when its process dies, so a lock is never stale,
// whatever the file holds: empty, garbage, or the number of a process long gone. The file stays
// when the lock is let go (removing it would let two copies lock two different files).
class FileLock {
public:
    enum class Result {
        Taken,          // this object holds the lock
        HeldElsewhere,  // a live process holds it
        Failed,         // the file cannot be opened or locked (a read-only folder, a folder there)
    };

    explicit FileLock(QString path) : path_(std::move(path)) {}
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    Result TryLock();
    // Replaces what the file holds while this object holds the lock; false when it cannot.
    bool WriteNote(const QByteArray& note);
    // What the lock file holds now (at most a few kilobytes); empty when it cannot be read.
    QByteArray ReadNote() const;
    const QString& Path() const { return path_; }

private:
    QString path_;
    int fd_ = -1;
};
