#pragma once

#include "Connection.h"

#include <QObject>
#include <QPointer>
#include <QSqlDriver>
#include <QString>

namespace platform {

// Whether the connection's server passes notifications between sessions (PostgreSQL's NOTIFY and
// LISTEN); valid once the connection is open.
bool carriesNotifications(const Connection& connection);

// Tells every session listening on channel, with payload. Sent inside the caller's transaction, it
// reaches them only once that commits, and not at all when it is rolled back; it then goes with the commit,
// in its round trip, and its failure fails the commit. Raises DatabaseError on failure; on a server without
// notifications it sends nothing.
void sendNotification(Connection& connection, const QString& channel, const QString& payload);

// Listens on one channel for other sessions' notifications. A subscription ends with its session: each
// time the connection opens again it is made anew, and listeningAgain() says that whatever was sent in
// between was missed.
class NotificationListener : public QObject
{
    Q_OBJECT
public:
    NotificationListener(Connection& connection, QString channel, QObject* parent = nullptr);

    QString channel() const { return m_channel; }

    // Subscribes on the connection, opening it first (raising DatabaseError when it cannot); false when
    // the server refused, with its text in errorText(). Until stop(), each later opening of the
    // connection subscribes again.
    bool listen();
    void stop();
    bool isListening() const { return m_driver != nullptr; }
    // Whether the session listened in has ended (the server went away) without the connection having
    // found out yet: no notification comes until it is opened again.
    bool sessionEnded() const { return m_driver && !m_driver->isOpen(); }
    QString errorText() const { return m_error; }

signals:
    // Another session's notification on the channel; the program's own are not passed on.
    void notified(const QString& payload);
    // The connection opened again and the subscription was made anew (listening) or refused (not).
    void listeningAgain(bool listening);

private:
    bool subscribe();
    void onNotification(const QString& name, QSqlDriver::NotificationSource source, const QVariant& payload);
    void onStateChanged(Connection::State state);

    Connection& m_connection;
    const QString m_channel;
    QPointer<QSqlDriver> m_driver; // the driver subscribed on, while it is
    bool m_wanted = false;
    QString m_error;
};

} // namespace platform
