/*
 * Holds rows as plain value lists under one list of field names and reads them back by name or
 * through a cursor. takeRows fills a batch from any RowCursor and batchOf from records a query
 * already holds; RowBatchCursor then replays a batch as though it came from the database.
 */
#include "RowBatch.h"

namespace platform {

int RowBatch::indexOf(const QString& name) const
{
    for (qsizetype i = 0; i < fields.size(); ++i) {
        if (fields.at(i).compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    }
    return -1;
}

QVariant RowBatch::value(qsizetype row, const QString& name) const
{
    const int position = indexOf(name);
    if (row < 0 || row >= rows.size() || position < 0)
        return {};
    return rows.at(row).value(position);
}

QVariant RowBatchCursor::value(int position) const
{
    if (position < 0 || m_row < 0 || m_row >= m_batch.rows.size())
        return {};
    return m_batch.rows.at(m_row).value(position);
}

RowBatch takeRows(RowCursor& cursor, qsizetype limit)
{
    RowBatch batch{cursor.fieldNames(), {}};
    const int fieldCount = int(batch.fields.size());
    // The limit is checked before next(), so with limit 2 a third row is never stepped onto and
    // stays for the next call.
    while ((limit == 0 || batch.rows.size() < limit) && cursor.next()) {
        QVariantList row;
        row.reserve(fieldCount);
        for (int i = 0; i < fieldCount; ++i)
            row.append(cursor.value(i));
        batch.rows.append(std::move(row));
    }
    return batch;
}

RowBatch batchOf(const QVector<QSqlRecord>& records)
{
    RowBatch batch;
    // No records gives no fields either; otherwise the names come from the first record alone.
    if (records.isEmpty())
        return batch;
    const QSqlRecord& first = records.first();
    for (int i = 0; i < first.count(); ++i)
        batch.fields.append(first.fieldName(i));
    batch.rows.reserve(records.size());
    for (const QSqlRecord& record : records) {
        QVariantList row;
        row.reserve(record.count());
        for (int i = 0; i < record.count(); ++i)
            row.append(record.value(i));
        batch.rows.append(std::move(row));
    }
    return batch;
}

} // namespace platform
