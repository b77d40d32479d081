#include "DataSet.h"

#include "Connection.h"
#include "DatabaseError.h"

namespace platform {

DataSet::DataSet(Connection& connection, QObject* parent) : QObject(parent), m_query(connection) {}

void DataSet::setUpdateTarget(const QString& table, const QStringList& keyFields)
{
    m_updateTable = table;
    m_keyFields = keyFields;
}

void DataSet::open()
{
    m_query.open();
    emit opened();
}

void DataSet::close()
{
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

HeldCondition heldCondition(const QString& field, const QString& placeholder, const QVariant& held)
{
    if (held.isNull()) {
        const QString isNull = QStringLiteral("%1 IS NULL").arg(field);
        return {isNull, isNull, isNull};
    }
    const QString equal = QStringLiteral("%1 = :%2").arg(field, placeholder);
    if (paramTypeOf(held) != ParamType::Text)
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

int DataSet::write(int row, const QList<FieldValue>& values, const QStringList& heldFields)
{
    if (m_updateTable.isEmpty() || m_keyFields.isEmpty())
        throw DatabaseError(QStringLiteral("The result set cannot be written back: it names no table."));
    if (row < 0 || row >= m_query.m_rows.size())
        throw DatabaseError(QStringLiteral("No such record."));
    QSqlRecord& held = m_query.m_rows[row];
    const auto indexOf = [&](const QString& field) {
        const int index = held.indexOf(field);
        if (index < 0)
            throw DatabaseError(QStringLiteral("Field %1 not found.").arg(field));
        return index;
    };

    QStringList assignments;
    for (qsizetype i = 0; i < values.size(); ++i)
        assignments.append(QStringLiteral("%1 = :PValue%2").arg(values.at(i).field).arg(i));
    QStringList keyConditions;
    for (qsizetype i = 0; i < m_keyFields.size(); ++i)
        keyConditions.append(QStringLiteral("%1 = :PKey%2").arg(m_keyFields.at(i)).arg(i));
    // The key matches on every engine alike; only the held fields' conditions differ.
    HeldCondition where{keyConditions.join(QLatin1String(" AND ")), {}, {}};
    where.sqlite = where.postgres = where.sqlServer;
    for (qsizetype i = 0; i < heldFields.size(); ++i) {
        const HeldCondition condition = heldCondition(heldFields.at(i), QStringLiteral("PHeld%1").arg(i),
                                                      held.value(indexOf(heldFields.at(i))));
        where.sqlServer += QStringLiteral(" AND ") + condition.sqlServer;
        where.sqlite += QStringLiteral(" AND ") + condition.sqlite;
        where.postgres += QStringLiteral(" AND ") + condition.postgres;
    }
    const QString update =
        QStringLiteral("UPDATE %1 SET %2 WHERE ").arg(m_updateTable, assignments.join(QLatin1String(", ")));
    Query statement(m_query.connection());
    statement.setText(Statement(update + where.sqlServer)
                          .onSqlite(update + where.sqlite)
                          .onPostgres(update + where.postgres));
    for (qsizetype i = 0; i < values.size(); ++i) {
        indexOf(values.at(i).field);
        statement.setParam(QStringLiteral("PValue%1").arg(i), values.at(i).value, values.at(i).type);
    }
    for (qsizetype i = 0; i < m_keyFields.size(); ++i)
        statement.setParam(QStringLiteral("PKey%1").arg(i), held.value(indexOf(m_keyFields.at(i))),
                           ParamType::Text);
    for (qsizetype i = 0; i < heldFields.size(); ++i) {
        const QVariant value = held.value(indexOf(heldFields.at(i)));
        if (!value.isNull())
            statement.setParam(QStringLiteral("PHeld%1").arg(i), value, paramTypeOf(value));
    }
    const int changed = statement.execSQL();
    if (changed == 0)
        return 0;
    for (const FieldValue& written : values)
        held.setValue(indexOf(written.field), written.value);
    emit recordChangeComplete();
    return changed;
}

int DataSet::findRow(const QString& field, const QString& value) const
{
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
