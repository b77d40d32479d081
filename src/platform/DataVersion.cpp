#include "DataVersion.h"

#include "Query.h"

namespace platform {

long long dataVersion(Connection& connection)
{
    Query pragma(connection);
    pragma.setText("PRAGMA data_version");
    pragma.open();
    return pragma.fieldByName(QStringLiteral("data_version")).toLongLong();
}

} // namespace platform
