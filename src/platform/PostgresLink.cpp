/*
 * Talks to PostgreSQL through libpq on the PGconn held inside Qt's driver, so a statement runs
 * with its bound values in one round trip. Parameters turns QVariants into libpq's value, length
 * and format arrays. exchange runs one statement with PQexecParams, or several in a pipeline
 * closed by one synchronisation; answerOf and valueOf turn the results into QSqlRecords typed as
 * Qt's driver types them. StreamedRows uses single-row mode and drains the connection when done,
 * and after each exchange the driver is asked to look for queued notifications.
 */
#include "PostgresLink.h"

#include "DatabaseError.h"

#include <QDateTime>
#include <QMetaObject>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlField>

#include <libpq-fe.h>
#include <poll.h>

#include <limits>
#include <vector>

namespace platform::postgres {

namespace {

// The type numbers of PostgreSQL's built-in types that Qt's driver reads as something other than text.
enum BuiltInType : Oid
{
    BoolType = 16,
    ByteaType = 17,
    Int8Type = 20,
    Int2Type = 21,
    Int4Type = 23,
    RegprocType = 24,
    OidType = 26,
    XidType = 28,
    CidType = 29,
    Float4Type = 700,
    Float8Type = 701,
    DateType = 1082,
    TimeType = 1083,
    TimestampType = 1114,
    TimestampTzType = 1184,
    TimeTzType = 1266,
    NumericType = 1700,
};

// How many times an idle connection's socket is read before a statement: enough for a goodbye, not so many
// that a stream of notifications could hold the statement back.
constexpr int maxIdleReads = 16;

// Gives nothing when db has no driver or its handle is not libpq's connection; isPostgres rests on
// exactly this test.
PGconn* connectionOf(const QSqlDatabase& db)
{
    if (!db.driver())
        return nullptr;
    const QVariant handle = db.driver()->handle();
    if (qstrcmp(handle.typeName(), "pg_conn*") != 0) // Qt's name for PGconn*
        return nullptr;
    return *static_cast<PGconn* const*>(handle.data());
}

// The values of one statement as libpq takes them: text, or raw bytes for a byte array.
class Parameters
{
public:
    // m_bytes owns the bytes that m_values points into, so a Parameters must stay alive until
    // libpq has read the statement; the four vectors gain one entry per value and so index alike.
    explicit Parameters(const QVariantList& values)
    {
        m_bytes.reserve(std::size_t(values.size()));
        for (const QVariant& value : values) {
            const bool isNull = !value.isValid() || value.isNull();
            const bool isBytes = value.metaType().id() == QMetaType::QByteArray;
            if (isNull)
                m_bytes.emplace_back();
            else if (isBytes)
                m_bytes.push_back(value.toByteArray());
            else if (value.metaType().id() == QMetaType::Bool)
                m_bytes.emplace_back(value.toBool() ? "true" : "false");
            else
                m_bytes.push_back(value.toString().toUtf8());
            m_values.push_back(isNull ? nullptr : m_bytes.back().constData());
            m_lengths.push_back(isNull ? 0 : int(m_bytes.back().size()));
            // Byte arrays go in binary format (1), so their bytes need no escaping; every other
            // value goes as UTF-8 text (0) for the server to parse.
            m_formats.push_back(isBytes ? 1 : 0);
        }
    }

    int count() const { return int(m_values.size()); }
    const char* const* values() const { return m_values.data(); }
    const int* lengths() const { return m_lengths.data(); }
    const int* formats() const { return m_formats.data(); }

private:
    std::vector<QByteArray> m_bytes;
    std::vector<const char*> m_values;
    std::vector<int> m_lengths;
    std::vector<int> m_formats;
};

// The types Qt's driver reads specially map to their Qt type; every other type number, text
// included, reads as QString.
QMetaType qtTypeOf(Oid type)
{
    switch (type) {
    case BoolType:
        return QMetaType(QMetaType::Bool);
    case Int8Type:
        return QMetaType(QMetaType::LongLong);
    case Int2Type:
    case Int4Type:
        return QMetaType(QMetaType::Int);
    case RegprocType:
    case OidType:
    case XidType:
    case CidType:
        return QMetaType(QMetaType::UInt);
    case Float4Type:
    case Float8Type:
    case NumericType:
        return QMetaType(QMetaType::Double);
    case DateType:
        return QMetaType(QMetaType::QDate);
    case TimeType:
    case TimeTzType:
        return QMetaType(QMetaType::QTime);
    case TimestampType:
    case TimestampTzType:
        return QMetaType(QMetaType::QDateTime);
    case ByteaType:
        return QMetaType(QMetaType::QByteArray);
    default:
        return QMetaType(QMetaType::QString);
    }
}

// The server writes non-finite floats as these words, so they are matched by name before the
// general parse, which gives 0 for text it cannot read.
double doubleOf(const QByteArray& text)
{
    if (text == "NaN")
        return std::numeric_limits<double>::quiet_NaN();
    if (text == "Infinity")
        return std::numeric_limits<double>::infinity();
    if (text == "-Infinity")
        return -std::numeric_limits<double>::infinity();
    return text.toDouble();
}

QVariant valueOf(const PGresult* result, int row, int column)
{
    // The type is looked up before the null check, so that a NULL comes back as a null QVariant of
    // the column's type, as Qt's driver gives it.
    const QMetaType type = qtTypeOf(PQftype(result, column));
    if (PQgetisnull(result, row, column))
        return QVariant(type);
    const char* value = PQgetvalue(result, row, column);
    // fromRawData wraps libpq's buffer without copying; every branch below builds an owned value
    // from it, so nothing outlives the result.
    const QByteArray text = QByteArray::fromRawData(value, PQgetlength(result, row, column));
    switch (type.id()) {
    case QMetaType::Bool:
        return QVariant(text.startsWith('t'));
    case QMetaType::LongLong:
        return QVariant(text.toLongLong());
    case QMetaType::Int:
        return QVariant(text.toInt());
    case QMetaType::UInt:
        return QVariant(text.toUInt());
    case QMetaType::Double:
        return QVariant(doubleOf(text));
    case QMetaType::QDate:
        return QVariant(QDate::fromString(QString::fromLatin1(text), Qt::ISODate));
    case QMetaType::QTime:
        return QVariant(QTime::fromString(QString::fromLatin1(text), Qt::ISODate));
    case QMetaType::QDateTime:
        return QVariant(QDateTime::fromString(QString::fromLatin1(text), Qt::ISODate));
    case QMetaType::QByteArray: {
        std::size_t length = 0;
        // Results come as text, so bytea arrives escaped; it is unescaped from the raw value and
        // copied into a QByteArray before libpq's buffer is freed.
        unsigned char* bytes = PQunescapeBytea(reinterpret_cast<const unsigned char*>(value), &length);
        const QByteArray unescaped(reinterpret_cast<const char*>(bytes), qsizetype(length));
        PQfreemem(bytes);
        return QVariant(unescaped);
    }
    default:
        return QVariant(QString::fromUtf8(text));
    }
}

// One field per column, named and typed as valueOf will give its values; answerOf copies this
// record for each row, and StreamedRows keeps it for its names.
QSqlRecord fieldsOf(const PGresult* result)
{
    QSqlRecord fields;
    for (int column = 0; column < PQnfields(result); ++column)
        fields.append(
            QSqlField(QString::fromUtf8(PQfname(result, column)), qtTypeOf(PQftype(result, column))));
    return fields;
}

// As Qt's driver words a statement that failed.
QSqlError errorOf(const QString& message, const char* state)
{
    return QSqlError(QStringLiteral("Unable to create query"), message, QSqlError::StatementError,
                     QString::fromLatin1(state));
}

QSqlError errorOf(const PGresult* result)
{
    return errorOf(QString::fromUtf8(PQresultErrorMessage(result)),
                   PQresultErrorField(result, PG_DIAG_SQLSTATE));
}

QSqlError errorOf(PGconn* connection)
{
    return errorOf(QString::fromUtf8(PQerrorMessage(connection)), "");
}

// A command without rows and a query with rows both count; any other status, such as an empty
// query or an error, is a failure.
bool succeeded(const PGresult* result)
{
    const ExecStatusType status = PQresultStatus(result);
    return status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK;
}

Answer answerOf(const PGresult* result)
{
    Answer answer;
    const QSqlRecord fields = fieldsOf(result);
    const int rows = PQntuples(result);
    answer.rows.reserve(rows);
    for (int row = 0; row < rows; ++row) {
        QSqlRecord record = fields;
        for (int column = 0; column < fields.count(); ++column)
            record.setValue(column, valueOf(result, row, column));
        answer.rows.append(record);
    }
    // For a command status such as "UPDATE 3" the count text is "3"; count text that is not a
    // number gives 0.
    answer.rowsAffected = QByteArray(PQcmdTuples(const_cast<PGresult*>(result))).toInt();
    answer.commandStatus = QString::fromLatin1(PQcmdStatus(const_cast<PGresult*>(result)));
    return answer;
}

// Qt's driver looks for notifications in libpq's queue after each statement of its own, and when the
// connection's socket has more to read. An exchange here may have queued some, and read the socket dry:
// the driver is asked to look.
void passNotificationsOn(const QSqlDatabase& db)
{
    QSqlDriver* driver = db.driver();
    // This runs only when a channel is subscribed. The queued call makes the driver look once
    // control is back in the event loop, after this exchange is done with the connection.
    if (driver && !driver->subscribedToNotifications().isEmpty())
        QMetaObject::invokeMethod(driver, "_q_handleNotification", Qt::QueuedConnection);
}

// Queues the statement without waiting for an answer; the null type array leaves each parameter's
// type to the server, and the final 0 asks for text results, which valueOf expects.
bool send(PGconn* connection, const BoundStatement& statement)
{
    const Parameters parameters(statement.values);
    return PQsendQueryParams(connection, statement.text.toUtf8().constData(), parameters.count(), nullptr,
                             parameters.values(), parameters.lengths(), parameters.formats(), 0) == 1;
}

// Several statements, then one synchronisation, sent together; each answer read in turn.
bool pipeline(PGconn* connection, const QList<BoundStatement>& statements, QList<Answer>& answers,
              QSqlError& error)
{
    if (PQenterPipelineMode(connection) != 1) {
        error = errorOf(connection);
        return false;
    }
    bool sent = true;
    for (const BoundStatement& statement : statements)
        sent = sent && send(connection, statement);
    sent = sent && PQpipelineSync(connection) == 1;
    bool ok = sent;
    if (!sent)
        error = errorOf(connection);
    // Every result up to the synchronisation is read, so that the connection leaves pipeline mode clean.
    for (qsizetype i = 0; sent && i < statements.size() && PQstatus(connection) == CONNECTION_OK; ++i) {
        bool first = true;
        while (PGresult* result = PQgetResult(connection)) {
            if (first && ok && succeeded(result)) {
                answers.append(answerOf(result));
            } else if (first && ok) {
                ok = false;
                error = errorOf(result);
            }
            first = false;
            PQclear(result);
        }
    }
    // The synchronisation's own result is then sought; a second null result ends the search, so
    // the loop cannot run forever when no sync result comes.
    for (int nothing = 0; sent && nothing < 2 && PQstatus(connection) == CONNECTION_OK;) {
        PGresult* result = PQgetResult(connection);
        if (!result) {
            ++nothing;
            continue;
        }
        const bool synchronised = PQresultStatus(result) == PGRES_PIPELINE_SYNC;
        PQclear(result);
        if (synchronised)
            break;
    }
    if (ok && PQstatus(connection) != CONNECTION_OK) {
        ok = false;
        error = errorOf(connection);
    }
    PQexitPipelineMode(connection);
    return ok;
}

} // namespace

bool isPostgres(const QSqlDatabase& db)
{
    return connectionOf(db) != nullptr;
}

bool sessionStands(QSqlDatabase& db)
{
    PGconn* connection = connectionOf(db);
    if (!connection)
        return db.isOpen();
    // The server's goodbye is a message, then the end of the stream: each read takes what has arrived, so
    // reading goes on while the socket has more.
    bool stands = PQstatus(connection) == CONNECTION_OK;
    for (int reads = 0; stands && reads < maxIdleReads; ++reads) {
        stands = PQconsumeInput(connection) == 1 && PQstatus(connection) == CONNECTION_OK;
        // A zero timeout makes poll only ask whether more has already arrived; when nothing is
        // waiting the reads end at once.
        pollfd socket{PQsocket(connection), POLLIN, 0};
        if (::poll(&socket, 1, 0) <= 0)
            break;
    }
    // Reading the socket may have queued notifications that the driver, which watches the socket,
    // would otherwise not see until more data arrives.
    passNotificationsOn(db);
    return stands;
}

bool exchange(QSqlDatabase& db, const QList<BoundStatement>& statements, QList<Answer>& answers,
              QSqlError& error)
{
    // Emptied first, so that on failure answers holds only what came before the failing statement.
    answers.clear();
    PGconn* connection = connectionOf(db);
    if (!connection) {
        error = errorOf(QStringLiteral("Not a PostgreSQL connection."), "");
        return false;
    }
    bool ok = false;
    // One statement needs no pipeline: PQexecParams sends it and waits for its result in one call.
    // Any other count, zero included, goes through pipeline.
    if (statements.size() == 1) {
        const BoundStatement& statement = statements.first();
        const Parameters parameters(statement.values);
        PGresult* result =
            PQexecParams(connection, statement.text.toUtf8().constData(), parameters.count(), nullptr,
                         parameters.values(), parameters.lengths(), parameters.formats(), 0);
        if (!result) {
            error = errorOf(connection);
        } else if (succeeded(result)) {
            answers.append(answerOf(result));
            ok = true;
        } else {
            error = errorOf(result);
        }
        PQclear(result);
    } else {
        ok = pipeline(connection, statements, answers, error);
    }
    passNotificationsOn(db);
    return ok;
}

StreamedRows::StreamedRows(const QSqlDatabase& db, void* connection) : m_db(db), m_connection(connection) {}

std::unique_ptr<StreamedRows> StreamedRows::start(QSqlDatabase& db, const BoundStatement& statement,
                                                  QSqlError& error)
{
    PGconn* connection = connectionOf(db);
    if (!connection || !send(connection, statement)) {
        error =
            connection ? errorOf(connection) : errorOf(QStringLiteral("Not a PostgreSQL connection."), "");
        return nullptr;
    }
    // Set after the send and before the first PQgetResult, as libpq requires; each row then comes
    // as its own single-tuple result.
    PQsetSingleRowMode(connection);
    std::unique_ptr<StreamedRows> rows(new StreamedRows(db, connection));
    // A statement that fails, fails before its first row: the caller may still send it again.
    const int first = rows->read(error);
    if (first < 0)
        return nullptr;
    // read left the first row in m_current; it is moved to m_ahead so that the caller's first
    // next() hands it out without reading again.
    if (first > 0)
        std::swap(rows->m_ahead, rows->m_current);
    return rows;
}

// An unfinished stream is drained so that the connection can take its next statement; finish also
// passes queued notifications on.
StreamedRows::~StreamedRows()
{
    PQclear(static_cast<PGresult*>(m_current));
    PQclear(static_cast<PGresult*>(m_ahead));
    if (!m_done)
        finish();
}

bool StreamedRows::next()
{
    PQclear(static_cast<PGresult*>(m_current));
    m_current = nullptr;
    if (m_ahead) {
        std::swap(m_ahead, m_current);
        return true;
    }
    return take();
}

bool StreamedRows::take()
{
    QSqlError error;
    const int taken = read(error);
    // next() has no way to return an error, so a failure mid-stream is raised; read has already
    // drained the connection.
    if (taken < 0)
        throw DatabaseError(sqlErrorText(error));
    return taken > 0;
}

int StreamedRows::read(QSqlError& error)
{
    if (m_done)
        return 0;
    PGresult* result = PQgetResult(static_cast<PGconn*>(m_connection));
    if (!result) {
        finish();
        return 0;
    }
    // The fields come from the first result seen, which is the first row or, when there are no
    // rows, the closing result.
    if (m_fields.isEmpty())
        m_fields = fieldsOf(result);
    switch (PQresultStatus(result)) {
    case PGRES_SINGLE_TUPLE:
        m_current = result;
        return 1;
    case PGRES_TUPLES_OK: // the end, with no row of its own
        PQclear(result);
        finish();
        return 0;
    default:
        error = errorOf(result);
        PQclear(result);
        finish();
        return -1;
    }
}

void StreamedRows::finish()
{
    m_done = true;
    while (PGresult* result = PQgetResult(static_cast<PGconn*>(m_connection)))
        PQclear(result);
    passNotificationsOn(m_db);
}

QVariant StreamedRows::value(int position) const
{
    // Each single-row result holds its row at index 0. With no current row, whether before the
    // first next() or after the end, an invalid QVariant comes back.
    if (position < 0 || !m_current)
        return QVariant();
    return valueOf(static_cast<const PGresult*>(m_current), 0, position);
}

QStringList StreamedRows::fieldNames() const
{
    QStringList names;
    for (int i = 0; i < m_fields.count(); ++i)
        names.append(m_fields.fieldName(i));
    return names;
}

} // namespace platform::postgres
