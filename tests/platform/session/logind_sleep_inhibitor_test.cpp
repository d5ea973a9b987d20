// The logind sleep inhibitor against python-dbusmock's logind on a private system bus that each
// test starts and stops itself, and without any bus at all.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QProcess>

#include "core/engine/stay_awake.h"
#include "platform/session/logind_sleep_inhibitor.h"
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

    // python-dbusmock's logind on the private bus, ready once its name is taken.
    void StartMockLogind() {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("DBUS_SYSTEM_BUS_ADDRESS", address_);
        logind_.setProcessEnvironment(environment);
        logind_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // Debian's interpreter, where python3-dbusmock is installed.
        logind_.start("/usr/bin/python3", {"-m", "dbusmock", "--system", "--template", "logind"});
        ASSERT_TRUE(logind_.waitForStarted(5000));
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!Probe().interface()->isServiceRegistered("org.freedesktop.login1")) {
            ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "mock logind did not start";
            ASSERT_NE(logind_.state(), QProcess::NotRunning) << "python3-dbusmock missing?";
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    }

    QDBusConnection Probe() { return QDBusConnection::connectToBus(address_, "test-probe"); }

    // What logind lists as taken.
    std::vector<Inhibitor> ListInhibitors() {
        const QDBusMessage reply = Probe().call(
            QDBusMessage::createMethodCall("org.freedesktop.login1", "/org/freedesktop/login1",
                                           "org.freedesktop.login1.Manager", "ListInhibitors"));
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
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!ListInhibitors().empty()) {
            if (std::chrono::steady_clock::now() > deadline) {
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return true;
    }

    TempDir dir_;
    QString address_;
    QProcess bus_;
    QProcess logind_;
    bool hadAddress_ = false;
    std::string previousAddress_;
};

}  // namespace

TEST_F(PrivateSystemBusTest, SleepIsBlockedUntilReleasedOrTheInhibitorGoes) {
    StartMockLogind();
    {
        LogindSleepInhibitor inhibitor;
        std::string error;
        ASSERT_TRUE(inhibitor.Take(kStayAwakeReason, error)) << error;
        const std::vector<Inhibitor> taken = ListInhibitors();
        ASSERT_EQ(taken.size(), 1u);
        EXPECT_EQ(taken[0].what, "sleep");
        EXPECT_EQ(taken[0].who, "Somnicue");
        EXPECT_EQ(taken[0].why, kStayAwakeReason);
        EXPECT_EQ(taken[0].mode, "block");

        inhibitor.Release();
        EXPECT_TRUE(WaitUntilNoInhibitor());

        ASSERT_TRUE(inhibitor.Take(kStayAwakeReason, error)) << error;
        EXPECT_EQ(ListInhibitors().size(), 1u);
    }
    // Destroyed while held, as at the program's end.
    EXPECT_TRUE(WaitUntilNoInhibitor());
}

TEST_F(PrivateSystemBusTest, ABusWithoutLogindRefuses) {
    LogindSleepInhibitor inhibitor(2000);
    std::string error;
    EXPECT_FALSE(inhibitor.Take(kStayAwakeReason, error));
    EXPECT_EQ(error.rfind("logind refused: ", 0), 0u) << error;
}

TEST(LogindSleepInhibitor, NoSystemBusIsARefusalNotAHang) {
    TempDir dir;
    const char* previous = std::getenv("DBUS_SYSTEM_BUS_ADDRESS");
    const std::string saved = previous != nullptr ? previous : "";
    setenv("DBUS_SYSTEM_BUS_ADDRESS", ("unix:path=" + dir.file("no_bus_here")).c_str(), 1);
    LogindSleepInhibitor inhibitor;
    std::string error;
    EXPECT_FALSE(inhibitor.Take(kStayAwakeReason, error));
    EXPECT_EQ(error.rfind("no system bus", 0), 0u) << error;
    inhibitor.Release();  // nothing held: nothing happens
    if (previous != nullptr) {
        setenv("DBUS_SYSTEM_BUS_ADDRESS", saved.c_str(), 1);
    } else {
        unsetenv("DBUS_SYSTEM_BUS_ADDRESS");
    }
}
