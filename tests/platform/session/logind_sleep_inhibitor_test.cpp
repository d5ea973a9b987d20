// The logind sleep inhibitor against python-dbusmock's logind on a private system bus that each
// test starts and stops itself (prompt, late, or never answering), against a bus that never
// answers, and without any bus at all. The window's thread never waits on any of them.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <thread>

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QProcess>

#include "core/engine/stay_awake.h"
#include "platform/session/logind_sleep_inhibitor.h"
#include "support/qt_wait.h"
#include "support/source_paths.h"
#include "support/stall_detector.h"
#include "support/temp_dir.h"

namespace {

struct Inhibitor {
    QString what, who, why, mode;
};

// Stops a process started by a test: politely first, then for good.
void StopProcess(QProcess& process) {
    if (process.state() == QProcess::NotRunning) {
        return;
    }
    process.terminate();
    if (!process.waitForFinished(3000)) {
        process.kill();
        process.waitForFinished(3000);
    }
}

// A private bus (a session-style dbus-daemon on a socket in a temporary folder) that the code
// under test finds as the system bus through DBUS_SYSTEM_BUS_ADDRESS.
class PrivateSystemBusTest : public testing::Test {
protected:
    void SetUp() override {
        const char* previous = std::getenv("DBUS_SYSTEM_BUS_ADDRESS");
        hadAddress_ = previous != nullptr;
        previousAddress_ = hadAddress_ ? previous : "";
        address_ = QString::fromStdString("unix:path=" + dir_.file("system_bus_socket"));
        bus_.start("dbus-daemon", {"--session", "--nofork", "--nopidfile", "--address=" + address_,
                                   "--print-address=1"});
        ASSERT_TRUE(bus_.waitForStarted(5000)) << "dbus-daemon (package dbus-daemon) missing";
        ASSERT_TRUE(bus_.waitForReadyRead(10000)) << "the private bus did not start";
        setenv("DBUS_SYSTEM_BUS_ADDRESS", address_.toUtf8().constData(), 1);
    }

    void TearDown() override {
        StopProcess(logind_);
        QDBusConnection::disconnectFromBus("test-probe");
        StopProcess(bus_);
        if (hadAddress_) {
            setenv("DBUS_SYSTEM_BUS_ADDRESS", previousAddress_.c_str(), 1);
        } else {
            unsetenv("DBUS_SYSTEM_BUS_ADDRESS");
        }
    }

    // python-dbusmock's logind on the private bus, ready once its name is taken. With a delay,
    // Inhibit answers that much later (never when negative).
    void StartMockLogind(std::optional<int> delayMs = std::nullopt) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("DBUS_SYSTEM_BUS_ADDRESS", address_);
        logind_.setProcessEnvironment(environment);
        logind_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QStringList arguments{"-m", "dbusmock", "--system", "--template"};
        if (delayMs) {
            arguments << QString::fromStdString(SourceFile("tests/platform/session/slow_logind.py"))
                      << "-p" << QString("{\"delay_ms\": %1}").arg(*delayMs);
        } else {
            arguments << "logind";
        }
        // Debian's interpreter, where python3-dbusmock is installed.
        logind_.start("/usr/bin/python3", arguments);
        ASSERT_TRUE(logind_.waitForStarted(5000));
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!Probe().interface()->isServiceRegistered("org.freedesktop.login1")) {
            ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "mock logind did not start";
            ASSERT_NE(logind_.state(), QProcess::NotRunning) << "python3-dbusmock missing?";
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    }

    QDBusConnection Probe() { return QDBusConnection::connectToBus(address_, "test-probe"); }

    // The test's own calls to the bus wait; they are left out of what the detector counts.
    QDBusMessage Ask(const QString& method) {
        const QDBusMessage call =
            QDBusMessage::createMethodCall("org.freedesktop.login1", "/org/freedesktop/login1",
                                           "org.freedesktop.login1.Manager", method);
        return stalls_.Unwatched([&] { return Probe().call(call); });
    }

    // How many Inhibit calls the slow logind has received ("AskedInhibits") or answered
    // ("AnsweredInhibits").
    uint SlowLogindCount(const QString& which) {
        const QDBusMessage reply = Ask(which);
        return reply.type() == QDBusMessage::ReplyMessage ? reply.arguments().at(0).toUInt() : 0;
    }

    // What logind lists as taken.
    std::vector<Inhibitor> ListInhibitors() {
        const QDBusMessage reply = Ask("ListInhibitors");
        std::vector<Inhibitor> list;
        if (reply.type() != QDBusMessage::ReplyMessage) {
            ADD_FAILURE() << reply.errorMessage().toStdString();
            return list;
        }
        const auto array = reply.arguments().at(0).value<QDBusArgument>();
        array.beginArray();
        while (!array.atEnd()) {
            Inhibitor item;
            uint uid = 0;
            uint pid = 0;
            array.beginStructure();
            array >> item.what >> item.who >> item.why >> item.mode >> uid >> pid;
            array.endStructure();
            list.push_back(item);
        }
        array.endArray();
        return list;
    }

    // The mock drops an inhibitor when it sees its descriptor closed, a moment later.
    bool WaitUntilNoInhibitor() {
        return WaitUntil([this] { return ListInhibitors().empty(); }, std::chrono::seconds(5));
    }

    StallDetector stalls_;  // made with the test: the window's thread is watched throughout
    TempDir dir_;
    QString address_;
    QProcess bus_;
    QProcess logind_;
    bool hadAddress_ = false;
    std::string previousAddress_;
};

}  // namespace

// Takes the inhibitor and keeps what it is told.
struct Request {
    void Take(LogindSleepInhibitor& inhibitor) {
        inhibitor.Take(kStayAwakeReason, [this](const std::string& error) {
            refusal = error;
            ++refusals;
        });
    }
    std::string refusal;
    int refusals = 0;
};

TEST_F(PrivateSystemBusTest, SleepIsBlockedUntilReleasedOrTheInhibitorGoes) {
    StartMockLogind();
    {
        LogindSleepInhibitor inhibitor;
        Request request;
        request.Take(inhibitor);
        ASSERT_TRUE(WaitUntil([&] { return inhibitor.IsHeld() || request.refusals > 0; }));
        ASSERT_TRUE(inhibitor.IsHeld()) << request.refusal;
        const std::vector<Inhibitor> taken = ListInhibitors();
        ASSERT_EQ(taken.size(), 1u);
        EXPECT_EQ(taken[0].what, "sleep");
        EXPECT_EQ(taken[0].who, "Somnicue");
        EXPECT_EQ(taken[0].why, kStayAwakeReason);
        EXPECT_EQ(taken[0].mode, "block");

        inhibitor.Release();
        EXPECT_FALSE(inhibitor.IsHeld());
        EXPECT_TRUE(WaitUntilNoInhibitor());

        request.Take(inhibitor);
        ASSERT_TRUE(WaitUntil([&] { return inhibitor.IsHeld(); })) << request.refusal;
        EXPECT_EQ(ListInhibitors().size(), 1u);
        EXPECT_EQ(request.refusals, 0);
    }
    // Destroyed while held, as at the program's end.
    EXPECT_TRUE(WaitUntilNoInhibitor());
}

// A logind that takes 1.5 s to answer: the inhibitor is held once it does, and the window's
// thread went on all along.
TEST_F(PrivateSystemBusTest, ALateAnswerIsAwaitedOffTheWindowsThread) {
    StartMockLogind(1500);
    stalls_.Reset();
    LogindSleepInhibitor inhibitor;
    Request request;
    request.Take(inhibitor);
    EXPECT_FALSE(inhibitor.IsHeld());
    ASSERT_TRUE(WaitUntil([&] { return inhibitor.IsHeld() || request.refusals > 0; }));
    EXPECT_TRUE(inhibitor.IsHeld()) << request.refusal;
    EXPECT_EQ(ListInhibitors().size(), 1u);
    EXPECT_LT(stalls_.Longest(), kNeverWaitsBound);
}

// Disengaged before logind answers: the answer's inhibitor is let go as soon as it comes, and
// no refusal is told for a night that no longer wants it.
TEST_F(PrivateSystemBusTest, AnAnswerAfterReleaseLetsTheInhibitorGo) {
    StartMockLogind(1000);
    stalls_.Reset();
    LogindSleepInhibitor inhibitor;
    Request request;
    request.Take(inhibitor);
    ASSERT_TRUE(WaitUntil([&] { return SlowLogindCount("AskedInhibits") == 1; }));
    inhibitor.Release();
    ASSERT_TRUE(WaitUntil([&] { return SlowLogindCount("AnsweredInhibits") == 1; }));
    EXPECT_TRUE(WaitUntilNoInhibitor());
    EXPECT_FALSE(inhibitor.IsHeld());
    EXPECT_EQ(request.refusals, 0);
    EXPECT_LT(stalls_.Longest(), kNeverWaitsBound);
}

// A logind that never answers, and a bus that accepts and never answers at all: each is a
// refusal once the time-out has passed, told once, and the window's thread never waits.
TEST_F(PrivateSystemBusTest, ALogindThatNeverAnswersIsARefusalAfterTheTimeOut) {
    StartMockLogind(-1);
    stalls_.Reset();
    LogindSleepInhibitor inhibitor(1000);
    Request request;
    request.Take(inhibitor);
    ASSERT_TRUE(WaitUntil([&] { return request.refusals > 0; }));
    EXPECT_EQ(request.refusal.rfind("logind refused: ", 0), 0u) << request.refusal;
    EXPECT_FALSE(inhibitor.IsHeld());
    EXPECT_LT(stalls_.Longest(), kNeverWaitsBound);
    QCoreApplication::processEvents();
    EXPECT_EQ(request.refusals, 1);
}

TEST(LogindSleepInhibitor, ABusThatNeverAnswersIsARefusalAfterTheTimeOut) {
    TempDir dir;
    // Listens, so that connections are accepted by the system, and never reads or says a thing.
    const int silentBus = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un where{};
    where.sun_family = AF_UNIX;
    const std::string path = dir.file("silent_bus");
    ASSERT_LT(path.size(), sizeof(where.sun_path));
    path.copy(where.sun_path, path.size());
    ASSERT_EQ(bind(silentBus, reinterpret_cast<const sockaddr*>(&where), sizeof(where)), 0);
    ASSERT_EQ(listen(silentBus, 8), 0);
    const char* previous = std::getenv("DBUS_SYSTEM_BUS_ADDRESS");
    const std::string saved = previous != nullptr ? previous : "";
    setenv("DBUS_SYSTEM_BUS_ADDRESS", ("unix:path=" + dir.file("silent_bus")).c_str(), 1);
    {
        StallDetector stalls;
        LogindSleepInhibitor inhibitor(1000);
        Request request;
        request.Take(inhibitor);
        EXPECT_TRUE(WaitUntil([&] { return request.refusals > 0; }));
        EXPECT_EQ(request.refusal, "the system bus did not answer within 1000 ms");
        EXPECT_LT(stalls.Longest(), kNeverWaitsBound);
    }
    close(silentBus);
    if (previous != nullptr) {
        setenv("DBUS_SYSTEM_BUS_ADDRESS", saved.c_str(), 1);
    } else {
        unsetenv("DBUS_SYSTEM_BUS_ADDRESS");
    }
}

TEST_F(PrivateSystemBusTest, ABusWithoutLogindRefuses) {
    LogindSleepInhibitor inhibitor(2000);
    Request request;
    request.Take(inhibitor);
    ASSERT_TRUE(WaitUntil([&] { return request.refusals > 0; }));
    EXPECT_EQ(request.refusal.rfind("logind refused: ", 0), 0u) << request.refusal;
}

TEST(LogindSleepInhibitor, NoSystemBusIsARefusalNotAHang) {
    TempDir dir;
    const char* previous = std::getenv("DBUS_SYSTEM_BUS_ADDRESS");
    const std::string saved = previous != nullptr ? previous : "";
    setenv("DBUS_SYSTEM_BUS_ADDRESS", ("unix:path=" + dir.file("no_bus_here")).c_str(), 1);
    LogindSleepInhibitor inhibitor;
    Request request;
    request.Take(inhibitor);
    ASSERT_TRUE(WaitUntil([&] { return request.refusals > 0; }));
    EXPECT_EQ(request.refusal.rfind("no system bus", 0), 0u) << request.refusal;
    inhibitor.Release();  // nothing held: nothing happens
    if (previous != nullptr) {
        setenv("DBUS_SYSTEM_BUS_ADDRESS", saved.c_str(), 1);
    } else {
        unsetenv("DBUS_SYSTEM_BUS_ADDRESS");
    }
}
