#pragma once

#include "RowCursor.h"

#include <QList>
#include <QMetaType>
#include <QStringList>
#include <QVariantList>

namespace platform {

// Rows as plain values, which may cross from the thread that read them to another: the fields' names
// once, then each row's values in that order.
struct RowBatch
{
    QStringList fields;
    QList<QVariantList> rows;

    bool isEmpty() const { return rows.isEmpty(); }
    // The position of the field called name, without regard to case; -1 when there is none.
    int indexOf(const QString& name) const;
    // The value of row's field called name; invalid when there is no such row or field.
    QVariant value(qsizetype row, const QString& name) const;
};

// Reads the rows of a batch as a cursor over the database's rows would.
class RowBatchCursor final : public RowCursor
{
public:
    explicit RowBatchCursor(const RowBatch& batch) : m_batch(batch) {}

    bool next() override { return ++m_row < m_batch.rows.size(); }
    int indexOf(const QString& name) const override { return m_batch.indexOf(name); }
    QVariant value(int position) const override;
    QStringList fieldNames() const override { return m_batch.fields; }

private:
    const RowBatch& m_batch;
    qsizetype m_row = -1;
};

// Takes up to limit rows from cursor into a batch of its fields (every row left when limit is 0).
RowBatch takeRows(RowCursor& cursor, qsizetype limit = 0);
// Rows a query or result set holds, as plain values.
RowBatch batchOf(const QVector<QSqlRecord>& records);

} // namespace platform

Q_DECLARE_METATYPE(platform::RowBatch)
