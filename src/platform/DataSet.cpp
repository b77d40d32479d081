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

int DataSet::writeFields(int row, const QList<FieldValue>& values)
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
    QStringList conditions;
    for (qsizetype i = 0; i < m_keyFields.size(); ++i)
        conditions.append(QStringLiteral("%1 = :PKey%2").arg(m_keyFields.at(i)).arg(i));
    Query update(m_query.connection());
    update.setText(QStringLiteral("UPDATE %1 SET %2 WHERE %3")
                       .arg(m_updateTable, assignments.join(QLatin1String(", ")),
                            conditions.join(QLatin1String(" AND "))));
    for (qsizetype i = 0; i < values.size(); ++i) {
        indexOf(values.at(i).field);
        update.setParam(QStringLiteral("PValue%1").arg(i), values.at(i).value, values.at(i).type);
    }
    for (qsizetype i = 0; i < m_keyFields.size(); ++i)
        update.setParam(QStringLiteral("PKey%1").arg(i), held.value(indexOf(m_keyFields.at(i))),
                        ParamType::Text);
    const int changed = update.execSQL();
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
