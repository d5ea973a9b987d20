/*
 * Holds an exclusive flock on a file for the object's lifetime. While holding it, the object can
 * write a short note into the file, and ReadNote can read a note without taking the lock. TryLock
 * must succeed before WriteNote does anything. The destructor closes the descriptor, which
 * releases the lock.
 */
#include "gui/desktop/file_lock.h"

#include <QFile>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

FileLock::~FileLock() {
    if (fd_ >= 0) {
        close(fd_);  // lets go of the lock
    }
}

FileLock::Result FileLock::TryLock() {
    // A second call while the lock is held answers Taken again.
    if (fd_ >= 0) {
        return Result::Taken;
    }
    // Not through a link: a link planted there must not make this copy write elsewhere.
    const int fd = open(QFile::encodeName(path_).constData(),
                        O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
    // O_NONBLOCK keeps the open from waiting on a FIFO found at the path. Mode 0600 applies only
    // when the file is created.
    if (fd < 0) {
        return Result::Failed;
    }
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // errno is saved before close, which may change it. EWOULDBLOCK means another descriptor
        // holds the lock; any other error is Failed.
        const int error = errno;
        close(fd);
        return error == EWOULDBLOCK ? Result::HeldElsewhere : Result::Failed;
    }
    fd_ = fd;
    return Result::Taken;
}

bool FileLock::WriteNote(const QByteArray& note) {
    // Truncating first means a shorter note leaves no tail of an older one.
    if (fd_ < 0 || ftruncate(fd_, 0) != 0) {
        return false;
    }
    qsizetype written = 0;
    while (written < note.size()) {
        const ssize_t got = pwrite(fd_, note.constData() + written,
                                   static_cast<size_t>(note.size() - written), written);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        // A write of 0 bytes counts as failure, so the loop cannot spin forever.
        if (got <= 0) {
            return false;
        }
        written += got;
    }
    return true;
}

QByteArray FileLock::ReadNote() const {
    // A separate read-only descriptor lets a process that does not hold the lock read the note.
    const int fd =
        open(QFile::encodeName(path_).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) {
        return {};
    }
    QByteArray note(4096, '\0');
    const ssize_t got = pread(fd, note.data(), static_cast<size_t>(note.size()), 0);
    close(fd);
    // At most 4096 bytes are read in one pread. An error or an empty file gives an empty array.
    note.resize(got > 0 ? got : 0);
    return note;
}
