#pragma once

namespace platform {

class Connection;

// SQLite's count of the changes other connections, in this program or any other, have committed to
// the database file since this connection opened: equal numbers from one connection mean nothing
// changed in between. Reads no table. Raises DatabaseError on failure.
long long dataVersion(Connection& connection);

} // namespace platform
