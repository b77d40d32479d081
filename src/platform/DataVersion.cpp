#include "DataVersion.h"

#include "Connection.h"

#include <QSqlError>
#include <QSqlQuery>

namespace platform {

long long dataVersion(Connection& connection)
{
    long long version = 0;
    connection.send(
        [&](QSqlDatabase& db, QSqlError& error) {
            QSqlQuery pragma(db);
            if (pragma.exec(QStringLiteral("PRAGMA data_version")) && pragma.next()) {
                version = pragma.value(0).toLongLong();
                return true;
            }
            error = pragma.lastError();
            return false;
        },
        Connection::IfLost::SendAgain);
    return version;
}

} // namespace platform
