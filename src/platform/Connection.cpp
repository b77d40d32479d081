#include "Connection.h"

#include "DatabaseError.h"
#include "DatabaseWait.h"
#include "DataLink.h"

#include <QAtomicInt>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>

#include <utility>

namespace platform {

namespace {

QString uniqueConnectionName()
{
    static QAtomicInt counter;
    return QStringLiteral("velora-%1").arg(counter.fetchAndAddRelaxed(1));
}

// The servers' way of bounding the wait for another session's lock, in milliseconds; SQLite's is the busy
// handler the connection's interrupt installs.
QString lockTimeoutStatement(Dialect dialect, std::chrono::milliseconds timeout)
{
    const QString ms = QString::number(timeout.count());
    return dialect == Dialect::Postgres ? QStringLiteral("SET lock_timeout = ") + ms
                                        : QStringLiteral("SET LOCK_TIMEOUT ") + ms;
}

} // namespace

Connection::Connection(QObject* parent) : QObject(parent), m_name(uniqueConnectionName()) {}

Connection::~Connection()
{
    if (QSqlDatabase::contains(m_name)) {
        QSqlDatabase::database(m_name, false).close();
        QSqlDatabase::removeDatabase(m_name);
    }
}

void Connection::setConnectionString(const QString& connectionString)
{
    close();
    m_connectionString = connectionString;
}

void Connection::open()
{
    if (isOpen())
        return;
    // The driver saw the session end before an exchange failed (a listening connection reads the
    // server's goodbye at once): it is lost until it opens again.
    if (m_state == State::Open)
        setState(State::Lost);
    const DatabaseWait wait;
    QString error;
    const auto target = resolveConnectionString(m_connectionString, &error);
    if (!target)
        throw DatabaseError(error);
    if (!QSqlDatabase::isDriverAvailable(target->qtDriver))
        throw DatabaseError(QStringLiteral("The database driver %1 is not installed.").arg(target->qtDriver));
    // Qt would quietly create an empty database in place of a missing file.
    if (target->dialect == Dialect::Sqlite && !QFileInfo::exists(target->databaseName))
        throw DatabaseError(QStringLiteral("The database file %1 does not exist.").arg(target->databaseName));
    if (QSqlDatabase::contains(m_name))
        QSqlDatabase::removeDatabase(m_name);
    QSqlDatabase db = QSqlDatabase::addDatabase(target->qtDriver, m_name);
    db.setDatabaseName(target->databaseName);
    if (!target->host.isEmpty())
        db.setHostName(target->host);
    if (target->port > 0)
        db.setPort(target->port);
    db.setUserName(target->userName);
    db.setPassword(target->password);
    db.setConnectOptions(target->connectOptions);
    m_dialect = target->dialect;
    QSqlError refusal;
    if (!db.open() || !applySessionSettings(db, refusal)) {
        const QString text = sqlErrorText(db.isOpen() ? refusal : db.lastError());
        db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_name);
        throw DatabaseError(text);
    }
    forgetTransaction();
    setState(State::Open);
}

void Connection::close()
{
    m_interrupt.detach();
    if (QSqlDatabase::contains(m_name))
        QSqlDatabase::database(m_name, false).close();
    forgetTransaction();
    setState(State::Closed);
}

void Connection::forgetTransaction()
{
    m_inTransaction = false;
    m_beginPending = false;
    m_withCommit.clear();
}

bool Connection::isOpen() const
{
    return QSqlDatabase::contains(m_name) && QSqlDatabase::database(m_name, false).isOpen();
}

QSqlDatabase Connection::database() const
{
    if (!isOpen())
        throw DatabaseError(QStringLiteral("The connection is not open."));
    return QSqlDatabase::database(m_name, false);
}

bool Connection::applySessionSettings(QSqlDatabase& db, QSqlError& error)
{
    if (!m_interrupt.attach(db, m_lockTimeout)) {
        error = QSqlError(QStringLiteral("The lock timeout could not be set."), QString(),
                          QSqlError::ConnectionError);
        return false;
    }
    if (m_dialect == Dialect::Sqlite)
        return true;
    QSqlQuery setting(db);
    if (setting.exec(lockTimeoutStatement(m_dialect, m_lockTimeout)))
        return true;
    error = setting.lastError();
    return false;
}

void Connection::send(const Exchange& exchange, IfLost ifLost)
{
    const DatabaseWait wait;
    open();
    if (m_beginPending)
        sendBegin();
    QSqlDatabase db = database();
    QSqlError error;
    if (exchange(db, error))
        return;
    // Inside a transaction the rollback that follows finds out whether the connection is lost.
    if (m_inTransaction || answers() || !reopen() || ifLost == IfLost::Report)
        throw DatabaseError(sqlErrorText(error));
    db = database();
    error = QSqlError();
    if (!exchange(db, error))
        throw DatabaseError(sqlErrorText(error));
}

bool Connection::answers()
{
    // A driver that saw the connection go has closed it already.
    QSqlDatabase db = QSqlDatabase::database(m_name, false);
    return db.isOpen() && QSqlQuery(db).exec(QStringLiteral("SELECT 1"));
}

void Connection::sendCarrying(const CarryingExchange& exchange, IfLost ifLost)
{
    const DatabaseWait wait;
    open();
    if (m_beginPending) {
        QSqlDatabase db = database();
        // A session the server ended while the connection was idle is found without a round trip: the begin
        // goes on a new one, as a begin that meets a lost connection does.
        if (!postgres::sessionStands(db) && !reopen())
            throw DatabaseError(sqlErrorText(QSqlDatabase::database(m_name, false).lastError()));
        db = database();
        m_beginPending = false;
        m_inTransaction = true;
        QSqlError error;
        if (!exchange(db, true, error))
            throw DatabaseError(sqlErrorText(error)); // the rollback that follows finds out the rest
        return;
    }
    send([&](QSqlDatabase& db, QSqlError& error) { return exchange(db, false, error); }, ifLost);
}

bool Connection::sendWithCommit(const postgres::BoundStatement& statement)
{
    if (!m_inTransaction || m_dialect != Dialect::Postgres)
        return false;
    m_withCommit.append(statement);
    return true;
}

bool Connection::reopen()
{
    forgetTransaction();
    setState(State::Lost);
    m_interrupt.detach();
    QSqlDatabase db = QSqlDatabase::database(m_name, false);
    db.close();
    QSqlError refusal;
    if (!db.open() || !applySessionSettings(db, refusal)) {
        db.close();
        return false;
    }
    setState(State::Open);
    return true;
}

void Connection::setState(State state)
{
    if (m_state == state)
        return;
    m_state = state;
    emit stateChanged(state);
}

void Connection::beginTrans()
{
    open();
    if (m_dialect == Dialect::Postgres) {
        m_beginPending = true;
        m_inTransaction = true;
        return;
    }
    sendBegin();
}

void Connection::sendBegin()
{
    m_beginPending = false;
    m_inTransaction = false;
    send(
        [](QSqlDatabase& db, QSqlError& error) {
            if (db.transaction())
                return true;
            error = db.lastError();
            return false;
        },
        IfLost::SendAgain);
    m_inTransaction = true;
}

void Connection::commitTrans()
{
    const DatabaseWait wait;
    if (m_beginPending || !m_withCommit.isEmpty()) {
        commitWithStatements();
        return;
    }
    QSqlDatabase db = database();
    if (!db.commit())
        throw DatabaseError(sqlErrorText(db.lastError()));
    m_inTransaction = false;
}

void Connection::commitWithStatements()
{
    if (m_withCommit.isEmpty()) { // begun, and nothing sent: the server never heard of the transaction
        forgetTransaction();
        return;
    }
    QList<postgres::BoundStatement> statements;
    if (std::exchange(m_beginPending, false))
        statements.append({QStringLiteral("BEGIN"), {}});
    statements += std::exchange(m_withCommit, {});
    statements.append({QStringLiteral("COMMIT"), {}});
    QSqlDatabase db = database();
    QList<postgres::Answer> answers;
    QSqlError error;
    if (!postgres::exchange(db, statements, answers, error))
        throw DatabaseError(sqlErrorText(error));
    // A transaction that had failed answers its commit with a rollback.
    if (answers.last().commandStatus != QLatin1String("COMMIT"))
        throw DatabaseError(QStringLiteral("Could not commit transaction"));
    m_inTransaction = false;
}

void Connection::rollbackTrans()
{
    const DatabaseWait wait;
    m_withCommit.clear();
    if (std::exchange(m_beginPending, false)) { // nothing was sent
        m_inTransaction = false;
        return;
    }
    m_inTransaction = false;
    QSqlDatabase db = QSqlDatabase::database(m_name, false);
    if (db.isOpen() && db.rollback())
        return;
    const QString text =
        db.isOpen() ? sqlErrorText(db.lastError()) : QStringLiteral("The connection is not open.");
    // A server that still answers takes a rollback; one that does not ended the transaction with the
    // connection, which is opened again for the next action.
    if (!answers())
        reopen();
    throw DatabaseError(text);
}

QString connectionStatusText(Connection::State state, const QString& dataLinkPath)
{
    switch (state) {
    case Connection::State::Open:
        return QStringLiteral("DB connection OK - ") + dataLinkPath;
    case Connection::State::Lost:
        return QStringLiteral("DB connection lost - it is opened again at the next action - ") + dataLinkPath;
    case Connection::State::Closed:
        break;
    }
    return QString();
}

} // namespace platform
