#pragma once

#include "Conversation.h"

#include <QList>
#include <QString>
#include <QThread>

#include <chrono>
#include <memory>

namespace pgrelay {

class RelayServer;
struct RelayState;

// What passed the relay since it started or was last reset.
struct RelayCounts
{
    MessageCounts total;
    // Each connection's own, in the order they were accepted (closed ones too).
    QList<MessageCounts> connections;
};

// A TCP relay on loopback in front of a PostgreSQL server, for measuring what a client sends over a slow
// link: each connection to it is forwarded to the server, each direction delayed by the same time with
// its bytes in order, and the client's round trips and messages are counted.
//
// The relay runs in a thread of its own with its own event loop, so a client that blocks its thread
// while it waits for the database is still served. Counts may be read and reset from any thread.
class Relay
{
public:
    Relay(const QString& serverHost, quint16 serverPort);
    ~Relay();
    Relay(const Relay&) = delete;
    Relay& operator=(const Relay&) = delete;

    // Listens on 127.0.0.1 at a free port; false with the reason when it cannot.
    bool start(QString* error = nullptr);
    // Where clients connect once started.
    quint16 port() const { return m_port; }

    // Bytes that reach the relay from then on are passed on this much later, in either direction.
    void setDelay(std::chrono::milliseconds eachWay);
    std::chrono::milliseconds delay() const;

    RelayCounts counts() const;
    void resetCounts();

private:
    std::shared_ptr<RelayState> m_state;
    QThread m_thread;
    RelayServer* m_server = nullptr; // lives in m_thread
    quint16 m_port = 0;
};

} // namespace pgrelay
