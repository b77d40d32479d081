/*
 * Owns the relay's thread and the state it shares with callers. The constructor builds the
 * RelayServer in the caller's thread and moves it to m_thread. start then runs that thread and
 * blocks until listen has run there. Delay and counts go through RelayState: the delay atomically
 * and the counts under its mutex.
 */
#include "Relay.h"

#include "RelayServer.h"

namespace pgrelay {

Relay::Relay(const QString& serverHost, quint16 serverPort)
    : m_state(std::make_shared<RelayState>()), m_server(new RelayServer(m_state))
{
    m_state->serverHost = serverHost;
    m_state->serverPort = serverPort;
    m_thread.setObjectName(QStringLiteral("pgrelay"));
    m_server->moveToThread(&m_thread);
    // The links and their sockets go with the server, in its own thread.
    QObject::connect(&m_thread, &QThread::finished, m_server, &QObject::deleteLater);
}

Relay::~Relay()
{
    // A thread that never ran never emits finished, so the server is deleted here.
    if (!m_thread.isRunning()) {
        delete m_server;
        return;
    }
    // Ending the thread emits finished, which schedules the server's deletion in that thread.
    m_thread.quit();
    m_thread.wait();
}

bool Relay::start(QString* error)
{
    m_thread.start();
    QString failure;
    QMetaObject::invokeMethod(
        m_server, [this, &failure] { m_port = m_server->listen(&failure); }, Qt::BlockingQueuedConnection);
    if (m_port == 0 && error)
        *error = failure;
    return m_port != 0;
}

void Relay::setDelay(std::chrono::milliseconds eachWay)
{
    m_state->delayMs = eachWay.count();
}

std::chrono::milliseconds Relay::delay() const
{
    return std::chrono::milliseconds(m_state->delayMs.load());
}

RelayCounts Relay::counts() const
{
    const std::lock_guard lock(m_state->mutex);
    // Copies the counts while the lock is held, so a reader never sees a half-applied add.
    return {m_state->total, QList<MessageCounts>(m_state->connections.cbegin(), m_state->connections.cend())};
}

void Relay::resetCounts()
{
    const std::lock_guard lock(m_state->mutex);
    m_state->total = {};
    for (MessageCounts& counts : m_state->connections)
        counts = {};
}

} // namespace pgrelay
