// The lock and socket the program's copies meet at, with a later copy in another thread.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>
#include <vector>

#include <QCoreApplication>
#include <QFile>
#include <QtEndian>

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>

#include "core/util/stop_request.h"
#include "gui/desktop/file_lock.h"
#include "gui/desktop/instance_channel.h"
#include "support/temp_dir.h"

namespace {

using namespace std::chrono_literals;
using Role = InstanceChannel::Role;

// A connection to the running copy's socket, made the way any local program could.
class RawClient {
public:
    explicit RawClient(const QString& path) : fd_(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray name = QFile::encodeName(path);
        std::memcpy(address.sun_path, name.constData(), static_cast<size_t>(name.size()));
        connected_ = fd_ >= 0 && connect(fd_, reinterpret_cast<const sockaddr*>(&address),
                                         sizeof(address)) == 0;
    }
    ~RawClient() { close(fd_); }
    RawClient(const RawClient&) = delete;
    RawClient& operator=(const RawClient&) = delete;

    bool connected() const { return connected_; }
    void Write(const QByteArray& data) {
        // The running copy may stop reading (and close) before all of it is taken.
        for (qsizetype at = 0; at < data.size();) {
            const ssize_t sent =
                send(fd_, data.constData() + at, static_cast<size_t>(data.size() - at),
                     MSG_NOSIGNAL | MSG_DONTWAIT);
            if (sent <= 0) {
                return;
            }
            at += sent;
        }
    }
    // True once the running copy has closed its end (after whatever it sent).
    bool ClosedByPeer() {
        pollfd wanted{fd_, POLLIN, 0};
        if (poll(&wanted, 1, 0) <= 0) {
            return false;
        }
        char buffer[256];
        const ssize_t got = recv(fd_, buffer, sizeof(buffer), MSG_DONTWAIT);
        return got == 0 || (got < 0 && errno != EAGAIN && errno != EINTR);
    }

private:
    int fd_;
    bool connected_ = false;
};

class InstanceChannelTest : public testing::Test {
protected:
    InstanceChannelTest() { mkdir(folder.toLocal8Bit().constData(), 0700); }

    // A later copy joins from another thread while this one serves the running copy.
    Role JoinFromLaterCopy(const QStringList& args) {
        auto later = std::async(std::launch::async, [&] {
            InstanceChannel channel(folder);
            return channel.Join(args);
        });
        while (later.wait_for(5ms) != std::future_status::ready) {
            QCoreApplication::processEvents();
        }
        return later.get();
    }

    TempDir dir;
    const QString folder = QString::fromStdString(dir.file("run"));
};

TEST_F(InstanceChannelTest, ALaterCopyHandsOverTenArgumentsCutToThreeHundredCharacters) {
    InstanceChannel first(folder);
    ASSERT_EQ(first.Join({}), Role::First);
    std::vector<QStringList> received;
    QObject::connect(&first, &InstanceChannel::ArgumentsReceived,
                     [&](const QStringList& args) { received.push_back(args); });

    QStringList args = {"-show", QString(1024 * 1024, 'x')};
    for (int i = 0; i < 998; ++i) {
        args << "-minimize";
    }
    // Only this user may connect.
    struct stat socketFile {};
    ASSERT_EQ(stat(QFile::encodeName(first.SocketPath()).constData(), &socketFile), 0);
    EXPECT_EQ(socketFile.st_mode & 0777, 0600u);

    ASSERT_EQ(JoinFromLaterCopy(args), Role::HandedOver);
    ASSERT_EQ(received.size(), 1u);
    const QStringList got = received.front();
    ASSERT_EQ(got.size(), 10);
    EXPECT_EQ(got[0], "-show");
    EXPECT_EQ(got[1], QString(300, 'x'));

    // No argument at all is a hand-over too.
    ASSERT_EQ(JoinFromLaterCopy({}), Role::HandedOver);
    ASSERT_EQ(received.size(), 2u);
    EXPECT_TRUE(received.back().isEmpty());
}

TEST_F(InstanceChannelTest, AnOversizedOrUnfinishedMessageIsDroppedAndTheNextCopyServed) {
    InstanceChannel first(folder);
    ASSERT_EQ(first.Join({}), Role::First);
    std::vector<QStringList> received;
    QObject::connect(&first, &InstanceChannel::ArgumentsReceived,
                     [&](const QStringList& args) { received.push_back(args); });

    // A length larger than any copy sends, then data that never ends.
    RawClient flood(first.SocketPath());
    ASSERT_TRUE(flood.connected());
    QByteArray header(4, '\0');
    qToBigEndian<quint32>(1024 * 1024, header.data());
    flood.Write(header + QByteArray(64 * 1024, 'z'));
    // Half a header, then silence.
    RawClient silent(first.SocketPath());
    ASSERT_TRUE(silent.connected());
    silent.Write(QByteArray(2, '\0'));

    bool floodClosed = false;
    bool silentClosed = false;
    const auto end = std::chrono::steady_clock::now() + 10s;
    while (!(floodClosed && silentClosed) && std::chrono::steady_clock::now() < end) {
        QCoreApplication::processEvents();
        std::this_thread::sleep_for(5ms);
        floodClosed = floodClosed || flood.ClosedByPeer();
        silentClosed = silentClosed || silent.ClosedByPeer();
    }
    EXPECT_TRUE(floodClosed);
    EXPECT_TRUE(silentClosed);
    EXPECT_TRUE(received.empty());

    ASSERT_EQ(JoinFromLaterCopy({"-show"}), Role::HandedOver);
    EXPECT_EQ(received.size(), 1u);
}

// A running copy that takes the connection but never answers: a later copy that is asked to end
// while it waits for the answer leaves as asked, without handing over.
TEST_F(InstanceChannelTest, ALaterCopyAskedToEndWhileItWaitsForAnAnswerStops) {
    InstanceChannel probe(folder);
    FileLock held(probe.LockPath());
    ASSERT_EQ(held.TryLock(), FileLock::Result::Taken);
    const int server = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray name = QFile::encodeName(probe.SocketPath());
    std::memcpy(address.sun_path, name.constData(), static_cast<size_t>(name.size()));
    ASSERT_EQ(bind(server, reinterpret_cast<const sockaddr*>(&address), sizeof(address)), 0);
    ASSERT_EQ(listen(server, 4), 0);

    auto later = std::async(std::launch::async, [&] {
        InstanceChannel channel(folder);
        return channel.Join({"-show"});
    });
    // Once the later copy has connected, the program is asked to end.
    pollfd pending{server, POLLIN, 0};
    ASSERT_EQ(poll(&pending, 1, 20000), 1);
    RequestStop();
    EXPECT_EQ(later.get(), Role::Stopped);
    ClearStopRequest();
    close(server);
}

TEST_F(InstanceChannelTest, AFolderOthersCanEnterOrAnotherUserOwnsIsNeverUsed) {
    const QString open = QString::fromStdString(dir.file("open"));
    mkdir(open.toLocal8Bit().constData(), 0755);
    const QString link = QString::fromStdString(dir.file("link"));
    ASSERT_EQ(symlink(folder.toLocal8Bit().constData(), link.toLocal8Bit().constData()), 0);
    QStringList folders = {open, link};
    if (geteuid() == 0) {
        const QString foreign = QString::fromStdString(dir.file("foreign"));
        mkdir(foreign.toLocal8Bit().constData(), 0700);
        ASSERT_EQ(chown(foreign.toLocal8Bit().constData(), 65534, 65534), 0);
        folders << foreign;
    }
    for (const QString& f : folders) {
        SCOPED_TRACE(f.toStdString());
        InstanceChannel channel(f);
        EXPECT_EQ(channel.Join({"-show"}), Role::Unavailable);
    }
}

TEST_F(InstanceChannelTest, TheTemporaryFolderFallbackIsPrivateToTheUser) {
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    const QByteArray tmp = qgetenv("TMPDIR");
    qunsetenv("XDG_RUNTIME_DIR");
    qputenv("TMPDIR", QByteArray::fromStdString(dir.path()));
    const QString chosen = InstanceChannel::DefaultFolder();
    EXPECT_EQ(chosen, QString::fromStdString(dir.file("somnicue-")) + QString::number(geteuid()));
    struct stat st {};
    ASSERT_EQ(stat(chosen.toLocal8Bit().constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    // Taken by someone else first (made open to all here): not used.
    chmod(chosen.toLocal8Bit().constData(), 0777);
    EXPECT_TRUE(InstanceChannel::DefaultFolder().isEmpty());
    qputenv("XDG_RUNTIME_DIR", runtime);
    tmp.isNull() ? qunsetenv("TMPDIR") : qputenv("TMPDIR", tmp);
}

}  // namespace
