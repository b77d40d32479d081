#include "RowCursor.h"

#include "DatabaseError.h"

#include <QSqlError>
#include <QSqlQuery>

namespace platform {

QueryRowCursor::QueryRowCursor(QSqlQuery& query) : m_query(query), m_fields(query.record()) {}

bool QueryRowCursor::next()
{
    if (m_query.next())
        return true;
    // A driver that fails part-way through says so only here: the rows read so far are not all.
    if (m_query.lastError().isValid())
        throw DatabaseError(sqlErrorText(m_query.lastError()));
    return false;
}

QVariant QueryRowCursor::value(int position) const
{
    return position < 0 ? QVariant() : m_query.value(position);
}

QStringList QueryRowCursor::fieldNames() const
{
    QStringList names;
    for (int i = 0; i < m_fields.count(); ++i)
        names.append(m_fields.fieldName(i));
    return names;
}

} // namespace platform
