#pragma once

#include <map>

namespace platform {
class Query;
}

namespace store {

// The open statistics statement's rows as each column number's task count, read to the end. A row
// without a column number belongs to no column.
std::map<int, int> readTaskCounts(platform::Query& statistics);

} // namespace store
