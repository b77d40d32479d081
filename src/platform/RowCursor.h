#pragma once

#include <QSqlRecord>
#include <QVariant>

class QSqlQuery;

namespace platform {

// The rows of an executed statement, read forward once and held nowhere: next() steps to each in turn.
// A reader looks up each field it needs by name once (indexOf), then reads that position from every row.
class RowCursor
{
public:
    // Over the rows of query, before the first.
    explicit RowCursor(QSqlQuery& query);

    // Steps to the next row; false after the last. Raises DatabaseError when a row could not be read.
    bool next();
    // The position of the field called name, without regard to case; -1 when the rows have none.
    int indexOf(const QString& name) const { return m_fields.indexOf(name); }
    // The current row's value at position; invalid for -1.
    QVariant value(int position) const;

private:
    QSqlQuery& m_query;
    QSqlRecord m_fields; // names only, taken once
};

} // namespace platform
