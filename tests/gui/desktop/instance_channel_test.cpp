// The lock and socket the program's copies meet at, with a later copy in another thread.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <vector>

#include <QCoreApplication>
#include <QLocalSocket>
#include <QtEndian>

#include <sys/stat.h>
#include <unistd.h>

#include "gui/desktop/instance_channel.h"
#include "support/temp_dir.h"

namespace {

using namespace std::chrono_literals;
using Role = InstanceChannel::Role;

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

    QLocalSocket flood;
    flood.connectToServer(first.SocketPath());
    ASSERT_TRUE(flood.waitForConnected(1000));
    QByteArray header(4, '\0');
    qToBigEndian<quint32>(1024 * 1024, header.data());
    flood.write(header + QByteArray(64 * 1024, 'z'));
    QLocalSocket silent;
    silent.connectToServer(first.SocketPath());
    ASSERT_TRUE(silent.waitForConnected(1000));
    silent.write(QByteArray(2, '\0'));

    const auto end = std::chrono::steady_clock::now() + 10s;
    while ((flood.state() != QLocalSocket::UnconnectedState ||
            silent.state() != QLocalSocket::UnconnectedState) &&
           std::chrono::steady_clock::now() < end) {
        QCoreApplication::processEvents();
        flood.waitForDisconnected(5);
        silent.waitForDisconnected(5);
    }
    EXPECT_EQ(flood.state(), QLocalSocket::UnconnectedState);
    EXPECT_EQ(silent.state(), QLocalSocket::UnconnectedState);
    EXPECT_TRUE(received.empty());

    ASSERT_EQ(JoinFromLaterCopy({"-show"}), Role::HandedOver);
    EXPECT_EQ(received.size(), 1u);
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
