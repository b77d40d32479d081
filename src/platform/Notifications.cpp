/*
 * Sends notifications through pg_notify and keeps one channel's subscription on Qt's driver alive
 * across reconnects. sendNotification tries the connection's sendWithCommit first and runs an
 * ordinary query only when that returns false. NotificationListener records in listen() that it
 * wants to listen, then subscribes on the driver. On each state change of the connection it drops
 * the driver link when the session closes, subscribes again when it reopens, and reports the
 * outcome through listeningAgain.
 */
#include "Notifications.h"

#include "DatabaseError.h"
#include "Query.h"

#include <QSqlError>

namespace platform {

bool carriesNotifications(const Connection& connection)
{
    return connection.dialect() == Dialect::Postgres;
}

void sendNotification(Connection& connection, const QString& channel, const QString& payload)
{
    // Opened first because carriesNotifications reads the dialect, which is valid only once the
    // connection is open.
    connection.open();
    if (!carriesNotifications(connection))
        return;
    // pg_notify takes its channel as a value, where NOTIFY wants an identifier.
    if (connection.sendWithCommit({QStringLiteral("SELECT pg_notify($1, $2)"), {channel, payload}}))
        return;
    // Reached only when sendWithCommit returned false: the statement then runs at once as a query
    // with named parameters.
    Query notify(connection);
    notify.setText("SELECT pg_notify(:PChannel, :PPayload)");
    notify.setParam(QStringLiteral("PChannel"), channel, ParamType::Text);
    notify.setParam(QStringLiteral("PPayload"), payload, ParamType::Text);
    notify.execSQL();
}

NotificationListener::NotificationListener(Connection& connection, QString channel, QObject* parent)
    : QObject(parent), m_connection(connection), m_channel(std::move(channel))
{
    connect(&m_connection, &Connection::stateChanged, this, &NotificationListener::onStateChanged);
}

bool NotificationListener::listen()
{
    m_connection.open();
    // Set before subscribing, so that a later reopening subscribes again even when this attempt is
    // refused.
    m_wanted = true;
    return subscribe();
}

void NotificationListener::stop()
{
    m_wanted = false;
    if (m_driver) {
        disconnect(m_driver, nullptr, this, nullptr);
        m_driver->unsubscribeFromNotification(m_channel);
    }
    m_driver = nullptr;
}

bool NotificationListener::subscribe()
{
    // The old signal link is cut before a new one is made, so subscribing again on the same driver
    // never delivers each notification twice.
    if (m_driver)
        disconnect(m_driver, nullptr, this, nullptr);
    m_driver = nullptr;
    if (!carriesNotifications(m_connection)) {
        m_error = QStringLiteral("The database passes no notifications.");
        return false;
    }
    QSqlDriver* driver = m_connection.database().driver();
    if (!driver->subscribeToNotification(m_channel)) {
        m_error = sqlErrorText(driver->lastError());
        return false;
    }
    connect(driver, &QSqlDriver::notification, this, &NotificationListener::onNotification);
    m_driver = driver;
    m_error.clear();
    return true;
}

void NotificationListener::onNotification(const QString& name, QSqlDriver::NotificationSource source,
                                          const QVariant& payload)
{
    // The driver's signal carries every subscribed channel, so other channels are dropped here, as
    // are notifications this session sent itself.
    if (name == m_channel && source != QSqlDriver::SelfSource)
        emit notified(payload.toString());
}

void NotificationListener::onStateChanged(Connection::State state)
{
    if (state != Connection::State::Open) {
        // The session, and with it the subscription, is gone.
        if (m_driver)
            disconnect(m_driver, nullptr, this, nullptr);
        m_driver = nullptr;
        return;
    }
    if (m_wanted)
        emit listeningAgain(subscribe());
}

} // namespace platform
