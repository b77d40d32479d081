/*
 * Accepts clients and relays each one through its own RelayLink, which also opens a socket to the
 * server. Bytes read from either socket are first read by the link's Conversation. They then join
 * that direction's queue, due at arrival plus the delay. pump writes every chunk that is due and
 * arms a single-shot timer for the next one. Counts go into RelayState under its mutex, at the
 * index the connection got when it was made. When one side disconnects, the queue toward the other
 * side is drained before that side is closed. The link deletes itself once both directions are
 * closed and empty.
 */
#include "RelayServer.h"

#include <QTcpServer>
#include <QTcpSocket>

namespace pgrelay {

int RelayState::addConnection()
{
    const std::lock_guard lock(mutex);
    connections.emplace_back();
    // Entries are only appended or zeroed, so this index stays valid for the link's whole life.
    return int(connections.size()) - 1;
}

void RelayState::add(int connection, const MessageCounts& counts)
{
    const std::lock_guard lock(mutex);
    total += counts;
    connections.at(connection) += counts;
}

RelayLink::RelayLink(QTcpSocket* client, RelayState& state, QObject* parent)
    : QObject(parent), m_state(state), m_number(state.addConnection()), m_client(client),
      m_server(new QTcpSocket(this))
{
    // The link now owns the client socket, so both sockets go when the link is deleted.
    m_client->setParent(this);
    // Each message goes as it comes, as the client and the server send it.
    m_client->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    m_toServer.to = m_server;
    m_toClient.to = m_client;
    for (Direction* direction : {&m_toServer, &m_toClient}) {
        direction->timer.setSingleShot(true);
        // A precise timer keeps each chunk close to its due time.
        direction->timer.setTimerType(Qt::PreciseTimer);
        connect(&direction->timer, &QTimer::timeout, this, [this, direction] { pump(*direction); });
    }
    connect(m_client, &QTcpSocket::readyRead, this, &RelayLink::fromClient);
    connect(m_server, &QTcpSocket::readyRead, this, &RelayLink::fromServer);
    connect(m_server, &QTcpSocket::connected, this, [this] {
        m_server->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        pump(m_toServer);
    });
    connect(m_client, &QTcpSocket::disconnected, this, [this] {
        // Bytes still unread are passed on before the direction is marked closed.
        fromClient();
        sourceClosed(m_toServer);
    });
    connect(m_server, &QTcpSocket::disconnected, this, [this] {
        fromServer();
        sourceClosed(m_toClient);
    });
    // A server that cannot be reached closes the client's connection.
    connect(m_server, &QTcpSocket::errorOccurred, this, [this] {
        // Client bytes that can no longer reach the server are dropped.
        if (m_server->state() == QAbstractSocket::UnconnectedState) {
            m_toServer.chunks.clear();
            sourceClosed(m_toClient);
        }
    });
    m_server->connectToHost(m_state.serverHost, m_state.serverPort);
    // Client bytes that arrived before readyRead was connected are read now.
    fromClient();
}

void RelayLink::fromClient()
{
    const QByteArray bytes = m_client->readAll();
    if (bytes.isEmpty())
        return;
    // Counted on arrival, before the delay.
    m_state.add(m_number, m_conversation.clientSent(bytes));
    pass(bytes, false, m_toServer);
}

void RelayLink::fromServer()
{
    const QByteArray bytes = m_server->readAll();
    if (bytes.isEmpty())
        return;
    const bool answer = m_conversation.serverSent(bytes);
    pass(bytes, answer, m_toClient);
}

void RelayLink::pass(QByteArray bytes, bool answer, Direction& direction)
{
    const auto delay = std::chrono::milliseconds(m_state.delayMs.load());
    direction.chunks.push_back({std::move(bytes), Clock::now() + delay, answer});
    // Later chunks wait behind the first, so the order is kept even if the delay is shortened
    // meanwhile.
    if (direction.chunks.size() == 1)
        pump(direction);
}

void RelayLink::pump(Direction& direction)
{
    // Before the server's connection is made, what the client sent waits for it.
    if (direction.to->state() != QAbstractSocket::ConnectedState) {
        if (direction.to == m_client) {
            direction.chunks.clear();
            finishWhenBothClosed();
        }
        return;
    }
    const Clock::time_point now = Clock::now();
    while (!direction.chunks.empty() && direction.chunks.front().due <= now) {
        Chunk& chunk = direction.chunks.front();
        direction.to->write(chunk.bytes);
        // Marked only when written, so the next round trip starts from when the client could have
        // seen the answer.
        if (chunk.answer)
            m_conversation.answerDelivered();
        direction.chunks.pop_front();
    }
    if (!direction.chunks.empty()) {
        // Rounded up so the timer never fires early: 2.3 ms left gives 3 ms.
        const auto wait = std::chrono::ceil<std::chrono::milliseconds>(direction.chunks.front().due - now);
        direction.timer.start(wait);
    } else if (direction.sourceGone) {
        direction.to->disconnectFromHost();
        finishWhenBothClosed();
    }
}

void RelayLink::sourceClosed(Direction& direction)
{
    direction.sourceGone = true;
    if (direction.chunks.empty())
        direction.to->disconnectFromHost();
    finishWhenBothClosed();
}

void RelayLink::finishWhenBothClosed()
{
    if (m_toServer.sourceGone && m_toClient.sourceGone && m_toServer.chunks.empty() &&
        m_toClient.chunks.empty())
        deleteLater();
}

RelayServer::RelayServer(std::shared_ptr<RelayState> state) : m_state(std::move(state)) {}

quint16 RelayServer::listen(QString* error)
{
    m_listener = new QTcpServer(this);
    connect(m_listener, &QTcpServer::newConnection, this, &RelayServer::accept);
    // Port 0 lets the system choose a free port.
    if (m_listener->listen(QHostAddress::LocalHost, 0))
        return m_listener->serverPort();
    *error = m_listener->errorString();
    return 0;
}

void RelayServer::accept()
{
    // Takes every pending connection at once; each link is a child of the server.
    while (QTcpSocket* client = m_listener->nextPendingConnection())
        new RelayLink(client, *m_state, this);
}

} // namespace pgrelay
