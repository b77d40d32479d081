#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QStringList>

namespace pgrelay {

// What a client sent over PostgreSQL's wire protocol: its round trips and its messages.
struct MessageCounts
{
    // Bursts of client bytes that followed an answer from the server: the client had waited for it.
    int roundTrips = 0;
    int simpleQueries = 0; // 'Q'
    int parses = 0;        // 'P'
    int binds = 0;         // 'B'
    int executes = 0;      // 'E'
    int syncs = 0;         // 'S'
    // Simple queries that only name a statement prepared in SQL: PREPARE and DEALLOCATE.
    int prepares = 0;
    int deallocates = 0;
    // The text of each simple query and each Parse, in order.
    QStringList texts;

    // Each simple query and each Execute: what the server runs.
    int statements() const { return simpleQueries + executes; }
    int statementsBesidesPreparing() const { return statements() - prepares - deallocates; }

    MessageCounts& operator+=(const MessageCounts& more);
};

// Follows one connection's two byte streams as they pass the relay, in the order each side sent them.
// Only the protocol's framing is read: the startup packets, then typed messages ([type][int32 length]).
// A server that agrees to encrypt ends the reading; bursts are then counted as round trips unread.
class Conversation
{
public:
    // Client bytes as they reach the relay; returns what they add to the counts.
    MessageCounts clientSent(QByteArrayView bytes);
    // Server bytes as they reach the relay; whether they hold any of an answer, which is anything but
    // a notification (which a server sends to an idle client unasked).
    bool serverSent(QByteArrayView bytes);
    // Server bytes that held an answer reached the client: its next message starts a round trip.
    void answerDelivered() { m_answered = true; }

private:
    void clientMessage(char type, QByteArrayView body, MessageCounts& counts);
    void startupPacket(QByteArrayView packet);

    bool m_answered = true;            // the client's first bytes start the first round trip
    bool m_opaque = false;             // encrypted, or not the protocol as read: bytes are no longer read
    bool m_clientStarted = false;      // past the startup packet: typed messages follow
    bool m_clientMessageBegun = false; // the first bytes of the pending message were counted
    QByteArray m_clientPending;        // an incomplete client message
    int m_singleByteAnswers = 0;       // owed for encryption requests, which the server answers untyped
    char m_serverType = 0;
    QByteArray m_serverHeader; // of the current server message, up to its five bytes
    qint64 m_serverRemaining = 0;
};

} // namespace pgrelay
