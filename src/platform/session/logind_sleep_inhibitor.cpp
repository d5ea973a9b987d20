#include "platform/session/logind_sleep_inhibitor.h"

#include <fcntl.h>
#include <unistd.h>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusUnixFileDescriptor>
#include <QString>

namespace {

// The system bus as libdbus finds it: DBUS_SYSTEM_BUS_ADDRESS, else the standard socket.
QString SystemBusAddress() {
    const QString address = qEnvironmentVariable("DBUS_SYSTEM_BUS_ADDRESS");
    return address.isEmpty() ? QStringLiteral("unix:path=/run/dbus/system_bus_socket") : address;
}

// A connection of its own for one call, closed again once the answer is in: the inhibitor lives
// in the descriptor, not in the connection, and the night needs the bus only at engage.
class OneCallConnection {
public:
    OneCallConnection()
        : name_(QStringLiteral("somnicue-logind-inhibit")),
          bus_(QDBusConnection::connectToBus(SystemBusAddress(), name_)) {}
    ~OneCallConnection() { QDBusConnection::disconnectFromBus(name_); }
    OneCallConnection(const OneCallConnection&) = delete;
    OneCallConnection& operator=(const OneCallConnection&) = delete;

    QDBusConnection& bus() { return bus_; }

private:
    QString name_;
    QDBusConnection bus_;
};

}  // namespace

LogindSleepInhibitor::~LogindSleepInhibitor() {
    Release();
}

bool LogindSleepInhibitor::Take(const std::string& why, std::string& error) {
    Release();
    OneCallConnection connection;
    if (!connection.bus().isConnected()) {
        error = "no system bus: " + connection.bus().lastError().message().toStdString();
        return false;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
        QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("Inhibit"));
    call << QStringLiteral("sleep") << QStringLiteral("Somnicue") << QString::fromStdString(why)
         << QStringLiteral("block");
    const QDBusMessage reply = connection.bus().call(call, QDBus::Block, timeoutMs_);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        error = "logind refused: " + reply.errorMessage().toStdString();
        return false;
    }
    const auto descriptor = reply.arguments().constFirst().value<QDBusUnixFileDescriptor>();
    if (!descriptor.isValid()) {
        error = "logind answered no inhibitor";
        return false;
    }
    // The answer closes its own copy; this one is held until Release.
    fd_ = fcntl(descriptor.fileDescriptor(), F_DUPFD_CLOEXEC, 0);
    if (fd_ < 0) {
        error = "the inhibitor could not be kept";
        return false;
    }
    return true;
}

void LogindSleepInhibitor::Release() {
    if (fd_ >= 0) {
        close(fd_);
        fd_ = -1;
    }
}
