#pragma once

#include "Conversation.h"

#include <QObject>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

class QTcpServer;
class QTcpSocket;

// The relay's inside, all of it in the relay's own thread except RelayState.
namespace pgrelay {

// What the relay's thread and its users share.
struct RelayState
{
    QString serverHost;
    quint16 serverPort = 0;
    std::atomic<long long> delayMs{0};

    std::mutex mutex; // guards what follows
    MessageCounts total;
    std::vector<MessageCounts> connections;

    int addConnection();
    void add(int connection, const MessageCounts& counts);
};

// One client's connection and its own to the server.
class RelayLink : public QObject
{
public:
    RelayLink(QTcpSocket* client, RelayState& state, QObject* parent);

private:
    using Clock = std::chrono::steady_clock;

    struct Chunk
    {
        QByteArray bytes;
        Clock::time_point due;
        bool answer = false;
    };

    // Bytes on their way to one side, held until due.
    struct Direction
    {
        QTcpSocket* to = nullptr;
        std::deque<Chunk> chunks;
        QTimer timer;
        bool sourceGone = false; // once the rest is passed on, the other side is closed too
    };

    void fromClient();
    void fromServer();
    void pass(QByteArray bytes, bool answer, Direction& direction);
    void pump(Direction& direction);
    void sourceClosed(Direction& direction);
    void finishWhenBothClosed();

    RelayState& m_state;
    const int m_number;
    QTcpSocket* m_client;
    QTcpSocket* m_server;
    Conversation m_conversation;
    Direction m_toServer;
    Direction m_toClient;
};

// Accepts the clients; made in the user's thread, then moved to the relay's.
class RelayServer : public QObject
{
public:
    explicit RelayServer(std::shared_ptr<RelayState> state);

    // In the relay's thread: listens on loopback; the port, or 0 with the reason.
    quint16 listen(QString* error);

private:
    void accept();

    std::shared_ptr<RelayState> m_state;
    QTcpServer* m_listener = nullptr;
};

} // namespace pgrelay
