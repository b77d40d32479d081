/*
 * Keeps the rows a Query read and writes changes back to one table under an optimistic check. Each
 * UPDATE or DELETE matches the row by its key fields and, for the fields given as held, by the
 * values first read, so a row changed elsewhere is left alone and 0 comes back. rowCondition
 * builds that WHERE clause once per engine, conditionalStatement binds it and sendWrite runs it,
 * inside a transaction with the write companion when one is set. setUpdateTarget must be called
 * before any write, and recordChangeComplete follows only writes that changed rows.
 */
#include "DataSet.h"

#include "Connection.h"
#include "DatabaseError.h"

#include <algorithm>
#include <exception>
#include <utility>

namespace platform {

DataSet::DataSet(Connection& connection, QObject* parent) : QObject(parent), m_query(connection) {}

void DataSet::setUpdateTarget(const QString& table, const QStringList& keyFields)
{
    m_updateTable = table;
    m_keyFields = keyFields;
}

void DataSet::open()
{
    // With a row reader set, the rows go to it through Query::read instead of open; opened is
    // emitted either way.
    if (m_rowReader)
        m_query.read([this](RowCursor& rows) { m_rowReader->readRows(rows); });
    else
        m_query.open();
    emit opened();
}

void DataSet::close()
{
    // closed is emitted only when a result was open, so closing twice signals once.
    const bool wasOpen = m_query.isOpen();
    m_query.close();
    if (wasOpen)
        emit closed();
}

void DataSet::reopen()
{
    close();
    open();
}

namespace {

ParamType paramTypeOf(const QVariant& value)
{
    // Only bool, the four integer types and QDateTime get their own types; everything else,
    // doubles included, is bound as Text.
    switch (value.metaType().id()) {
    case QMetaType::Bool:
        return ParamType::Boolean;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return ParamType::Integer;
    case QMetaType::QDateTime:
        return ParamType::DateTime;
    default:
        return ParamType::Text;
    }
}

// "field still holds the value bound to placeholder", for each engine. Our databases compare text
// without regard to case, so text is compared as its exact characters instead.
struct HeldCondition
{
    QString sqlServer;
    QString sqlite;
    QString postgres;
};

// A null held value becomes IS NULL with no placeholder, since "= NULL" never matches, and
// conditionalStatement binds nothing for it. Example: Name, PHeld0, "ab" gives "Name = :PHeld0
// COLLATE Latin1_General_BIN2", "Name = :PHeld0 COLLATE BINARY" and "CAST(Name AS TEXT) =
// :PHeld0".
HeldCondition heldCondition(const QString& field, const QString& placeholder, const QVariant& held,
                            ParamType type)
{
    if (held.isNull()) {
        const QString isNull = QStringLiteral("%1 IS NULL").arg(field);
        return {isNull, isNull, isNull};
    }
    const QString equal = QStringLiteral("%1 = :%2").arg(field, placeholder);
    if (type != ParamType::Text)
        return {equal, equal, equal};
    return {equal + QStringLiteral(" COLLATE Latin1_General_BIN2"), equal + QStringLiteral(" COLLATE BINARY"),
            QStringLiteral("CAST(%1 AS TEXT) = :%2").arg(field, placeholder)};
}

} // namespace

int DataSet::writeFields(int row, const QList<FieldValue>& values)
{
    return write(row, values, {});
}

int DataSet::writeFieldsIfUnchanged(int row, const QList<FieldValue>& values, const QStringList& heldFields)
{
    return write(row, values, heldFields);
}

// Works from values the caller kept, so no cached row is updated.
int DataSet::writeFieldsIfUnchanged(const QList<FieldValue>& asRead, const QList<FieldValue>& values)
{
    const int changed = writeWhere(asRead, values);
    if (changed > 0)
        emit recordChangeComplete();
    return changed;
}

int DataSet::write(int row, const QList<FieldValue>& values, const QStringList& heldFields)
{
    // Every written field is checked before the statement is sent, so an unknown name throws with
    // nothing written. Keys are bound as Text, and held fields with the type of the value they
    // hold.
    if (row < 0 || row >= m_query.m_rows.size())
        throw DatabaseError(QStringLiteral("No such record."));
    QSqlRecord& held = m_query.m_rows[row];
    const auto indexOf = [&](const QString& field) {
        const int index = held.indexOf(field);
        if (index < 0)
            throw DatabaseError(QStringLiteral("Field %1 not found.").arg(field));
        return index;
    };
    for (const FieldValue& written : values)
        indexOf(written.field);
    QList<FieldValue> asRead;
    for (const QString& key : std::as_const(m_keyFields))
        asRead.append({key, held.value(indexOf(key)), ParamType::Text});
    for (const QString& field : heldFields) {
        const QVariant value = held.value(indexOf(field));
        asRead.append({field, value, paramTypeOf(value)});
    }
    const int changed = writeWhere(asRead, values);
    // 0 means the row no longer matched because it was changed or deleted elsewhere; the cached
    // row then stays as read.
    if (changed == 0)
        return 0;
    for (const FieldValue& written : values)
        held.setValue(indexOf(written.field), written.value);
    emit recordChangeComplete();
    return changed;
}

DataSet::RowCondition DataSet::rowCondition(const QList<FieldValue>& asRead) const
{
    // Keys come in m_keyFields order, and each must be in asRead, matched without regard to case;
    // every other field of asRead becomes a held condition. Example: keys {ID} and asRead {ID=7,
    // Name="ab"} give "ID = :PKey0 AND Name = :PHeld0" with each engine's collation.
    if (m_updateTable.isEmpty() || m_keyFields.isEmpty())
        throw DatabaseError(QStringLiteral("The result set cannot be written back: it names no table."));
    const auto isKey = [this](const QString& field) {
        return m_keyFields.contains(field, Qt::CaseInsensitive);
    };
    RowCondition condition;
    // The key matches on every engine alike; only the held fields' conditions differ.
    for (const QString& key : std::as_const(m_keyFields)) {
        const auto given = std::find_if(asRead.cbegin(), asRead.cend(), [&](const FieldValue& value) {
            return value.field.compare(key, Qt::CaseInsensitive) == 0;
        });
        if (given == asRead.cend())
            throw DatabaseError(QStringLiteral("Field %1 not found.").arg(key));
        condition.keys.append(*given);
    }
    QStringList keyConditions;
    for (qsizetype i = 0; i < condition.keys.size(); ++i)
        keyConditions.append(QStringLiteral("%1 = :PKey%2").arg(condition.keys.at(i).field).arg(i));
    condition.sqlServer = keyConditions.join(QLatin1String(" AND "));
    condition.sqlite = condition.postgres = condition.sqlServer;
    for (const FieldValue& value : asRead) {
        if (!isKey(value.field))
            condition.held.append(value);
    }
    for (qsizetype i = 0; i < condition.held.size(); ++i) {
        const FieldValue& held = condition.held.at(i);
        const HeldCondition matches =
            heldCondition(held.field, QStringLiteral("PHeld%1").arg(i), held.value, held.type);
        condition.sqlServer += QStringLiteral(" AND ") + matches.sqlServer;
        condition.sqlite += QStringLiteral(" AND ") + matches.sqlite;
        condition.postgres += QStringLiteral(" AND ") + matches.postgres;
    }
    return condition;
}

Query DataSet::conditionalStatement(const QString& head, const RowCondition& condition)
{
    // Keys and non-null held values are bound under the same PKey and PHeld numbering that
    // rowCondition used; the separate prefixes keep them apart from PValue.
    Query statement(m_query.connection());
    statement.setText(Statement(head + condition.sqlServer)
                          .onSqlite(head + condition.sqlite)
                          .onPostgres(head + condition.postgres));
    for (qsizetype i = 0; i < condition.keys.size(); ++i)
        statement.setParam(QStringLiteral("PKey%1").arg(i), condition.keys.at(i).value,
                           condition.keys.at(i).type);
    for (qsizetype i = 0; i < condition.held.size(); ++i) {
        if (!condition.held.at(i).value.isNull())
            statement.setParam(QStringLiteral("PHeld%1").arg(i), condition.held.at(i).value,
                               condition.held.at(i).type);
    }
    return statement;
}

int DataSet::writeWhere(const QList<FieldValue>& asRead, const QList<FieldValue>& values)
{
    const RowCondition condition = rowCondition(asRead);
    QStringList assignments;
    // The SET placeholders are PValue0, PValue1 and so on, in the order of values.
    for (qsizetype i = 0; i < values.size(); ++i)
        assignments.append(QStringLiteral("%1 = :PValue%2").arg(values.at(i).field).arg(i));
    Query statement = conditionalStatement(
        QStringLiteral("UPDATE %1 SET %2 WHERE ").arg(m_updateTable, assignments.join(QLatin1String(", "))),
        condition);
    for (qsizetype i = 0; i < values.size(); ++i)
        statement.setParam(QStringLiteral("PValue%1").arg(i), values.at(i).value, values.at(i).type);
    return sendWrite(statement, condition.keys);
}

int DataSet::deleteIfUnchanged(const QList<FieldValue>& asRead)
{
    const RowCondition condition = rowCondition(asRead);
    Query statement =
        conditionalStatement(QStringLiteral("DELETE FROM %1 WHERE ").arg(m_updateTable), condition);
    const int deleted = sendWrite(statement, condition.keys);
    if (deleted > 0)
        emit recordChangeComplete();
    return deleted;
}

int DataSet::insertRow(const QList<FieldValue>& values)
{
    // The key fields are looked up as a condition would name them.
    const QList<FieldValue> keys = rowCondition(values).keys;
    // The INSERT uses one text for every engine; the rowCondition call above only requires a named
    // table and every key among values, and throws otherwise.
    QStringList fields;
    QStringList placeholders;
    for (qsizetype i = 0; i < values.size(); ++i) {
        fields.append(values.at(i).field);
        placeholders.append(QStringLiteral(":PValue%1").arg(i));
    }
    Query statement(m_query.connection());
    statement.setText(Statement(
        QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
            .arg(m_updateTable, fields.join(QLatin1String(", ")), placeholders.join(QLatin1String(", ")))));
    for (qsizetype i = 0; i < values.size(); ++i)
        statement.setParam(QStringLiteral("PValue%1").arg(i), values.at(i).value, values.at(i).type);
    const int inserted = sendWrite(statement, keys);
    if (inserted > 0)
        emit recordChangeComplete();
    return inserted;
}

int DataSet::sendWrite(Query& statement, const QList<FieldValue>& keys)
{
    // Without a companion the statement runs on its own. With one, both run in a single
    // transaction, so the companion's work and the change commit or roll back together.
    if (!m_writeCompanion)
        return statement.execSQL();
    Connection& connection = m_query.connection();
    connection.beginTrans();
    try {
        const int changed = statement.execSQL();
        // The companion is called only when rows changed, and it gets the keys of the written row.
        if (changed > 0)
            m_writeCompanion(keys);
        connection.commitTrans();
        return changed;
    } catch (const std::exception&) {
        // The caught error is rethrown whatever happens to the rollback.
        try {
            if (connection.inTransaction())
                connection.rollbackTrans();
        } catch (const std::exception&) {
            // The server has already ended the transaction (a lost connection); nothing is left to undo.
        }
        throw;
    }
}

int DataSet::findRow(const QString& field, const QString& value) const
{
    // The field's position comes from the first row. Values are compared as exact strings, case
    // included, and the first match wins; the result is -1 for no rows, an unknown field or no
    // match.
    const auto& rows = m_query.m_rows;
    if (rows.isEmpty())
        return -1;
    const int index = rows.first().indexOf(field);
    if (index < 0)
        return -1;
    for (qsizetype row = 0; row < rows.size(); ++row) {
        if (rows.at(row).value(index).toString() == value)
            return int(row);
    }
    return -1;
}

} // namespace platform
