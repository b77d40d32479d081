/*
 * Runs a named-parameter statement on a Connection, either through Qt's SQL driver or, on
 * PostgreSQL with parameters, as one bound exchange. setText collects the distinct parameter names
 * and sizes the bindings to match, and setParam fills them. execSQL, open and read each close
 * first, then ask goesBound, which opens the connection, to pick the path. Both paths turn the
 * placeholders into an ordered value list through boundValues, converting each value to what the
 * dialect takes. open copies every row into m_rows for fieldByName to walk; read hands the rows to
 * a reader and keeps none.
 */
#include "Query.h"

#include "Connection.h"
#include "DatabaseError.h"
#include "DatabaseWait.h"
#include "Placeholders.h"
#include "PostgresLink.h"

#include <QDateTime>
#include <QSqlError>

#include <memory>
#include <optional>

namespace platform {

namespace {

// Gives the type that a null value of a ParamType carries; Text falls through to QString.
QMetaType metaTypeOf(ParamType type)
{
    switch (type) {
    case ParamType::Integer:
        return QMetaType(QMetaType::Int);
    case ParamType::Boolean:
        return QMetaType(QMetaType::Bool);
    case ParamType::DateTime:
        return QMetaType(QMetaType::QDateTime);
    case ParamType::Text:
        break;
    }
    return QMetaType(QMetaType::QString);
}

QVariant typedValue(const QVariant& value, ParamType type, Dialect dialect)
{
    // An unset value becomes a null of the parameter's own type, so a NULL still carries that
    // type.
    if (!value.isValid())
        return QVariant(metaTypeOf(type));
    switch (type) {
    case ParamType::Text: {
        const QString text = value.toString();
        // A null string is sent as an empty one, so a Text parameter given a valid value never
        // binds as NULL.
        return text.isNull() ? QString(QLatin1String("")) : text;
    }
    case ParamType::Integer:
        return QVariant(value.toInt());
    case ParamType::Boolean:
        return QVariant(value.toBool());
    case ParamType::DateTime: {
        const QDateTime local = value.toDateTime().toLocalTime();
        // The drivers for these two would send the moment in UTC; the column holds local time.
        if (dialect != Dialect::SqlServer)
            return local.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
        return local;
    }
    }
    return value;
}

} // namespace

Query::Query(Connection& connection) : m_connection(connection) {}

void Query::clear()
{
    close();
    m_statement = Statement(QString());
    m_parameterNames.clear();
    m_bindings.clear();
}

void Query::setText(const Statement& statement)
{
    // Clearing first drops held rows and every earlier binding, so no binding outlives the text it
    // was set for.
    clear();
    m_statement = statement;
    // Names come from the SQL Server text, each kept once with its first spelling: ":Id = :ID or
    // :Name" gives Id and Name, with two bindings, both unbound.
    for (const QString& name : toPositional(statement.textFor(Dialect::SqlServer)).placeholders) {
        const bool known =
            std::any_of(m_parameterNames.cbegin(), m_parameterNames.cend(),
                        [&](const QString& n) { return n.compare(name, Qt::CaseInsensitive) == 0; });
        if (!known)
            m_parameterNames.append(name);
    }
    m_bindings.resize(m_parameterNames.size());
}

QString Query::text() const
{
    return m_statement.textFor(m_connection.isOpen() ? m_connection.dialect() : Dialect::SqlServer);
}

void Query::setParam(const QString& name, const QVariant& value, ParamType type)
{
    for (qsizetype i = 0; i < m_parameterNames.size(); ++i) {
        if (m_parameterNames.at(i).compare(name, Qt::CaseInsensitive) == 0) {
            // Setting a name again replaces its earlier value and type.
            m_bindings[i] = Binding{value, type, true};
            return;
        }
    }
    throw DatabaseError(QStringLiteral("Parameter %1 not found.").arg(name));
}

QVariantList Query::boundValues(const QStringList& placeholders, Dialect dialect) const
{
    QVariantList values;
    // One value per placeholder, in the order the converted text lists them; a repeated name is
    // looked up again, so [Id, Name, Id] yields three values.
    for (const QString& name : placeholders) {
        qsizetype index = -1;
        for (qsizetype i = 0; i < m_parameterNames.size() && index < 0; ++i) {
            if (m_parameterNames.at(i).compare(name, Qt::CaseInsensitive) == 0)
                index = i;
        }
        // A placeholder that is not among the names, or was never given a value, stops the run
        // before anything is sent.
        if (index < 0 || !m_bindings.at(index).bound)
            throw DatabaseError(QStringLiteral("No value given for parameter %1.").arg(name));
        const Binding& binding = m_bindings.at(index);
        values.append(typedValue(binding.value, binding.type, dialect));
    }
    return values;
}

bool Query::goesBound()
{
    // The connection is opened before its dialect is read; a statement without parameters always
    // takes Qt's driver, even on PostgreSQL.
    m_connection.open();
    return m_connection.dialect() == Dialect::Postgres && !m_parameterNames.isEmpty();
}

postgres::BoundStatement Query::boundStatement() const
{
    const PositionalStatement numbered =
        toPositional(m_statement.textFor(Dialect::Postgres), Markers::Numbered);
    return {numbered.text, boundValues(numbered.placeholders, Dialect::Postgres)};
}

postgres::Answer Query::runBound(Connection::IfLost ifLost)
{
    const postgres::BoundStatement statement = boundStatement();
    QList<postgres::Answer> answers;
    m_connection.sendCarrying(
        [&](QSqlDatabase& db, bool beginFirst, QSqlError& error) {
            QList<postgres::BoundStatement> statements;
            // When the connection asks for a transaction to be begun first, BEGIN travels in the
            // same exchange ahead of the statement.
            if (beginFirst)
                statements.append({QStringLiteral("BEGIN"), {}});
            statements.append(statement);
            return postgres::exchange(db, statements, answers, error);
        },
        ifLost);
    // answers gets one answer per statement sent, so the last is the statement's own, after any
    // BEGIN.
    return answers.last();
}

QSqlQuery Query::run(Connection::IfLost ifLost)
{
    std::optional<QSqlQuery> result;
    m_connection.send(
        [&](QSqlDatabase& db, QSqlError& error) {
            // The dialect is read inside the callback, from the connection as it is when the
            // statement is sent.
            const Dialect dialect = m_connection.dialect();
            const PositionalStatement positional = toPositional(m_statement.textFor(dialect));
            QSqlQuery query(db);
            query.setForwardOnly(true);
            bool ok = false;
            if (positional.placeholders.isEmpty()) {
                // Schema statements cannot be prepared on every server, so plain text goes as it is.
                ok = query.exec(positional.text);
            } else {
                // Values are converted before prepare, so a missing parameter raises before a
                // query is built.
                const QVariantList values = boundValues(positional.placeholders, dialect);
                ok = query.prepare(positional.text);
                for (const QVariant& value : values)
                    query.addBindValue(value);
                ok = ok && query.exec();
            }
            // On failure the driver's error goes back to the connection, which acts on it with
            // ifLost; result is set only on success.
            if (!ok) {
                error = query.lastError();
                return false;
            }
            result.emplace(std::move(query));
            return true;
        },
        ifLost);
    return std::move(*result);
}

int Query::execSQL()
{
    const DatabaseWait wait;
    close();
    if (goesBound())
        return runBound(Connection::IfLost::Report).rowsAffected;
    QSqlQuery query = run(Connection::IfLost::Report);
    // The count is read before finish() releases the query's result.
    const int affected = query.numRowsAffected();
    query.finish();
    return affected;
}

void Query::open()
{
    const DatabaseWait wait;
    close();
    if (goesBound()) {
        m_rows = runBound(Connection::IfLost::SendAgain).rows;
    } else {
        QSqlQuery query = run(Connection::IfLost::SendAgain);
        while (query.next())
            m_rows.append(query.record());
        // Holding no cursor keeps SQLite from locking tables that later statements change.
        query.finish();
    }
    // With zero rows, m_current 0 already equals the size, so eof() holds at once.
    m_current = 0;
    m_open = true;
}

void Query::read(const std::function<void(RowCursor& rows)>& reader)
{
    const DatabaseWait wait;
    close();
    if (goesBound()) {
        const postgres::BoundStatement statement = boundStatement();
        std::unique_ptr<postgres::StreamedRows> rows;
        m_connection.send(
            [&](QSqlDatabase& db, QSqlError& error) {
                rows = postgres::StreamedRows::start(db, statement, error);
                // No stream started counts as a failed exchange, so the connection sees error and
                // may send again.
                return rows != nullptr;
            },
            Connection::IfLost::SendAgain);
        // reader reads straight from the server's stream; the unique_ptr ends it when read returns
        // or raises.
        reader(*rows);
    } else {
        QSqlQuery query = run(Connection::IfLost::SendAgain);
        QueryRowCursor rows(query);
        reader(rows);
        query.finish();
    }
    // Reached only when reader returned; m_rows stays empty, so eof() is true and fieldByName
    // raises.
    m_open = true;
}

void Query::close()
{
    m_rows.clear();
    m_current = 0;
    m_open = false;
}

QVariant Query::fieldByName(const QString& name) const
{
    // After read() nothing is held, so this raises there too, as it does once next() passes the
    // last row.
    if (!m_open || eof())
        throw DatabaseError(QStringLiteral("No current record."));
    const QSqlRecord& record = m_rows.at(m_current);
    const int index = record.indexOf(name);
    if (index < 0)
        throw DatabaseError(QStringLiteral("Field %1 not found.").arg(name));
    return record.value(index);
}

} // namespace platform
