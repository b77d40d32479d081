#pragma once

#include <QSqlRecord>
#include <QStringList>
#include <QVariant>

class QSqlQuery;

namespace platform {

// Rows read forward once: next() steps to each in turn. A reader looks up each field it needs by name
// once (indexOf), then reads that position from every row.
class RowCursor
{
public:
    virtual ~RowCursor() = default;

    // Steps to the next row; false after the last. Raises DatabaseError when a row could not be read.
    virtual bool next() = 0;
    // The position of the field called name, without regard to case; -1 when the rows have none.
    virtual int indexOf(const QString& name) const = 0;
    // The current row's value at position; invalid for -1.
    virtual QVariant value(int position) const = 0;
    // Every field's name, in position order.
    virtual QStringList fieldNames() const = 0;
};

// The rows of an executed statement, held nowhere.
class QueryRowCursor final : public RowCursor
{
public:
    // Over the rows of query, before the first.
    explicit QueryRowCursor(QSqlQuery& query);

    bool next() override;
    int indexOf(const QString& name) const override { return m_fields.indexOf(name); }
    QVariant value(int position) const override;
    QStringList fieldNames() const override;

private:
    QSqlQuery& m_query;
    QSqlRecord m_fields; // names only, taken once
};

} // namespace platform
