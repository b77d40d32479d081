#include "RowCursor.h"

#include "DatabaseError.h"

#include <QSqlError>
#include <QSqlQuery>

namespace platform {

RowCursor::RowCursor(QSqlQuery& query) : m_query(query), m_fields(query.record()) {}

bool RowCursor::next()
{
    if (m_query.next())
        return true;
    // A driver that fails part-way through says so only here: the rows read so far are not all.
    if (m_query.lastError().isValid())
        throw DatabaseError(sqlErrorText(m_query.lastError()));
    return false;
}

QVariant RowCursor::value(int position) const
{
    return position < 0 ? QVariant() : m_query.value(position);
}

} // namespace platform
