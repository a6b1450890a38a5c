// A desktop's tray and notification server on the D-Bus session bus, for tests: the
// StatusNotifierWatcher a tray host offers (so Qt shows its tray icon as a
// StatusNotifierItem and its messages as notifications) and org.freedesktop.Notifications,
// which writes the summary and body of every notification it is sent to the file named
// by its one argument, a line each ("summary\tbody", line breaks in the body as "\n").
// It creates "<file>.ready" once both names are on the bus.
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QFile>
#include <QVariantMap>
#include <cstdio>

namespace {

const QString WATCHER = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString NOTIFICATIONS = QStringLiteral("org.freedesktop.Notifications");
const QString PROPERTIES = QStringLiteral("org.freedesktop.DBus.Properties");
const QString INTROSPECTABLE = QStringLiteral("org.freedesktop.DBus.Introspectable");

// Plays the tray host. Property reads get fixed values; other calls, the two Register methods
// among them, get an empty reply and leave no trace, so the item list stays empty however many
// icons register.
class Watcher : public QDBusVirtualObject {
public:
    QString introspect(const QString&) const override {
        return QStringLiteral(
            "<interface name=\"org.kde.StatusNotifierWatcher\">"
            "<method name=\"RegisterStatusNotifierItem\"><arg type=\"s\" "
            "direction=\"in\"/></method>"
            "<method name=\"RegisterStatusNotifierHost\"><arg type=\"s\" "
            "direction=\"in\"/></method>"
            "<property name=\"IsStatusNotifierHostRegistered\" type=\"b\" access=\"read\"/>"
            "<property name=\"RegisteredStatusNotifierItems\" type=\"as\" access=\"read\"/>"
            "<property name=\"ProtocolVersion\" type=\"i\" access=\"read\"/>"
            "</interface>");
    }
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& bus) override {
        if (message.interface() == INTROSPECTABLE)
            return false; // QtDBus answers from introspect()
        // The true host flag is what Qt looks for before it treats a tray as present. Names and
        // types must agree with the XML in introspect().
        const QVariantMap properties{
            {QStringLiteral("IsStatusNotifierHostRegistered"), true},
            {QStringLiteral("RegisteredStatusNotifierItems"), QStringList()},
            {QStringLiteral("ProtocolVersion"), 0}};
        if (message.interface() == PROPERTIES && message.member() == QLatin1String("Get")) {
            // Get carries the interface name first and the property name second, hence index 1.
            const QString name = message.arguments().value(1).toString();
            // The reply to Get has the signature v, so the value is wrapped in QDBusVariant;
            // unwrapped, true would go out as a plain b.
            bus.send(
                message.createReply(QVariant::fromValue(QDBusVariant(properties.value(name)))));
        } else if (message.interface() == PROPERTIES &&
                   message.member() == QLatin1String("GetAll")) {
            bus.send(message.createReply(properties));
        } else {
            // Even a call with nothing to return gets a reply, or a blocking caller would wait for
            // its timeout.
            bus.send(message.createReply());
        }
        return true;
    }
};

class Notifications : public QDBusVirtualObject {
public:
    explicit Notifications(QString log) : _log(std::move(log)) {}

    QString introspect(const QString&) const override {
        return QStringLiteral(
            "<interface name=\"org.freedesktop.Notifications\">"
            "<method name=\"Notify\"><arg type=\"s\" direction=\"in\"/><arg type=\"u\" "
            "direction=\"in\"/>"
            "<arg type=\"s\" direction=\"in\"/><arg type=\"s\" direction=\"in\"/>"
            "<arg type=\"s\" direction=\"in\"/><arg type=\"as\" direction=\"in\"/>"
            "<arg type=\"a{sv}\" direction=\"in\"/><arg type=\"i\" direction=\"in\"/>"
            "<arg type=\"u\" direction=\"out\"/></method>"
            "<method name=\"GetCapabilities\"><arg type=\"as\" direction=\"out\"/></method>"
            "<method name=\"CloseNotification\"><arg type=\"u\" direction=\"in\"/></method>"
            "<method name=\"GetServerInformation\"><arg type=\"s\" direction=\"out\"/>"
            "<arg type=\"s\" direction=\"out\"/><arg type=\"s\" direction=\"out\"/>"
            "<arg type=\"s\" direction=\"out\"/></method>"
            "</interface>");
    }
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& bus) override {
        if (message.interface() == INTROSPECTABLE)
            return false;
        // Dispatch is by member name alone, so a property read on this object ends in the last
        // branch with an empty reply.
        const QString member = message.member();
        // The arguments run: application, replaced id, icon, summary (3), body (4), actions,
        // hints, timeout. With any other count the call falls to the last branch and is answered
        // but not logged.
        if (member == QLatin1String("Notify") && message.arguments().size() == 8) {
            QString body = message.arguments().at(4).toString();
            // Keeps a body from spreading over several log lines: two lines become one with a
            // backslash and an n between them, so a reader can count notifications by lines.
            body.replace(QLatin1Char('\n'), QStringLiteral("\\n"));
            QFile log(_log);
            if (log.open(QIODevice::Append)) {
                log.write((message.arguments().at(3).toString() + QLatin1Char('\t') + body +
                           QLatin1Char('\n'))
                              .toUtf8());
            }
            // Counts before replying, so the first id is 1; the notification specification does
            // not allow 0 as an id. The replaced id is ignored, so an update gets a new line and a
            // new id.
            bus.send(message.createReply(static_cast<uint>(++_count)));
        } else if (member == QLatin1String("GetCapabilities")) {
            bus.send(message.createReply(
                QStringList{QStringLiteral("body"), QStringLiteral("actions")}));
        } else if (member == QLatin1String("GetServerInformation")) {
            // A QVariantList is spread into separate arguments, here the four strings of the
            // signature, while the QStringList above travels as one array argument.
            bus.send(
                message.createReply(QVariantList{QStringLiteral("test"), QStringLiteral("pindrel"),
                                                 QStringLiteral("1"), QStringLiteral("1.2")}));
        } else {
            bus.send(message.createReply());
        }
        return true;
    }

private:
    QString _log;
    unsigned _count = 0;
};

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s LOG\n", argv[0]);
        return 2;
    }
    const QString log = QString::fromLocal8Bit(argv[1]);
    QDBusConnection bus = QDBusConnection::sessionBus();
    Watcher watcher;
    Notifications notifications(log);
    // The objects go on the connection before the names are claimed, so a client that sees a name
    // can already reach its object. The chain stops at the first failure, and claiming a name that
    // another process holds is one.
    if (!bus.isConnected() ||
        !bus.registerVirtualObject(QStringLiteral("/StatusNotifierWatcher"), &watcher) ||
        !bus.registerVirtualObject(QStringLiteral("/org/freedesktop/Notifications"),
                                   &notifications) ||
        !bus.registerService(WATCHER) || !bus.registerService(NOTIFICATIONS)) {
        std::fprintf(stderr, "cannot serve on the session bus\n");
        return 1;
    }
    // Opening for writing creates the file, empty. It must come after the names are claimed,
    // because the test waits for it before it starts the program.
    QFile ready(log + QStringLiteral(".ready"));
    if (!ready.open(QIODevice::WriteOnly))
        return 1;
    ready.close();
    return app.exec();
}
