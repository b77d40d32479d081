#pragma once

#include "ConnectionInterrupt.h"
#include "Dialect.h"
#include "LockTimeout.h"
#include "PostgresLink.h"

#include <QObject>
#include <QSqlDatabase>
#include <QString>

#include <chrono>
#include <functional>

class QSqlError;

namespace platform {

// The one database connection of a program. Its connection string is either
// "File Name=<data-link file>" or an OLE DB initialisation string. Never prompts for a log-on.
// A connection the server has dropped (a restart, a terminated session) is found when an exchange
// fails, and opened again at once; whoever shows the connection's state follows stateChanged.
class Connection : public QObject
{
    Q_OBJECT
public:
    // Closed: not opened yet, or closed by the program. Open: in use. Lost: the server stopped
    // answering and the connection could not be opened again yet; the next exchange tries.
    enum class State
    {
        Closed,
        Open,
        Lost
    };
    Q_ENUM(State)

    // What becomes of an exchange that met a lost connection once it is open again.
    enum class IfLost
    {
        SendAgain, // it began no transaction and changed nothing: it goes again on the new connection
        Report,    // its fate is unknown: it is never sent twice, its failure is raised
    };

    explicit Connection(QObject* parent = nullptr);
    ~Connection() override;

    void setConnectionString(const QString& connectionString); // closes first
    QString connectionString() const { return m_connectionString; }

    // How long one statement waits for a lock another session holds; set on the server each time
    // the connection opens.
    void setLockTimeout(std::chrono::milliseconds timeout) { m_lockTimeout = timeout; }
    std::chrono::milliseconds lockTimeout() const { return m_lockTimeout; }

    // Connects if not connected; raises DatabaseError with the driver's text on failure.
    void open();
    // From any thread: stops the statement running now and every later wait for a lock, which fail. For
    // a program that ends and waits for no read.
    void interruptFromAnyThread() { m_interrupt.interrupt(); }
    void close();
    bool isOpen() const;
    State state() const { return m_state; }

    void setKeepConnection(bool keep) { m_keepConnection = keep; }
    bool keepConnection() const { return m_keepConnection; }

    // Valid once opened.
    Dialect dialect() const { return m_dialect; }

    // Raise DatabaseError on failure. Schema statements inside a transaction are covered too.
    // A begin that met a lost connection goes again on the reopened one. On PostgreSQL the begin goes in the
    // round trip of the transaction's first statement, and a transaction that sent none sends nothing.
    void beginTrans();
    void commitTrans();
    void rollbackTrans();
    bool inTransaction() const { return m_inTransaction; }

    QSqlDatabase database() const;

    // One exchange with the server, on the connection opened first: exchange returns false and fills
    // error when it fails. When the connection turns out to be lost it is opened again once; outside a
    // transaction an exchange of IfLost::SendAgain is then sent again. Any failure left is raised as
    // DatabaseError with the database's text.
    using Exchange = std::function<bool(QSqlDatabase& database, QSqlError& error)>;
    void send(const Exchange& exchange, IfLost ifLost);
    // As send, for an exchange that can also send a begin left for it by beginTrans, in its own round trip:
    // it is told whether to begin first.
    using CarryingExchange = std::function<bool(QSqlDatabase& database, bool beginFirst, QSqlError& error)>;
    void sendCarrying(const CarryingExchange& exchange, IfLost ifLost);
    // Inside a transaction on PostgreSQL, statement goes in the commit's round trip, just before it: for a
    // statement whose answer no one reads (a notification, which takes effect at the commit anyway).
    // Elsewhere it returns false and the caller sends the statement itself.
    bool sendWithCommit(const postgres::BoundStatement& statement);

signals:
    void stateChanged(platform::Connection::State state);

private:
    // The session's settings, sent after each connect; false when the server refuses them.
    bool applySessionSettings(QSqlDatabase& db, QSqlError& error);
    // Whether the server still takes a statement on this connection.
    bool answers();
    // Closes the lost connection and connects again; false when the server cannot be reached.
    bool reopen();
    void setState(State state);
    // Sends the begin that beginTrans left for later, as an exchange of its own.
    void sendBegin();
    // The commit, with what waits for it, in one round trip.
    void commitWithStatements();
    void forgetTransaction();

    QString m_name;
    QString m_connectionString;
    Dialect m_dialect = Dialect::SqlServer;
    std::chrono::milliseconds m_lockTimeout{defaultLockTimeout};
    State m_state = State::Closed;
    bool m_keepConnection = false;
    bool m_inTransaction = false;
    bool m_beginPending = false; // begun, but the server has not been told yet
    QList<postgres::BoundStatement> m_withCommit;
    ConnectionInterrupt m_interrupt;
};

// The status-bar text of both programs for a connection through dataLinkPath: "DB connection OK - "
// and the path while it is open, a text saying it is lost while it is lost, empty when closed.
QString connectionStatusText(Connection::State state, const QString& dataLinkPath);

} // namespace platform
