/*
 * Walks the statistics rows to the end, mapping column number to task count; a later row for the
 * same column overwrites an earlier one.
 */
#include "TaskCounts.h"

#include "platform/Query.h"

namespace store {

std::map<int, int> readTaskCounts(platform::Query& statistics)
{
    std::map<int, int> counts;
    for (; !statistics.eof(); statistics.next()) {
        const QVariant columnNo = statistics.fieldByName(QStringLiteral("KbColumnNo"));
        if (!columnNo.isNull())
            counts[columnNo.toInt()] = statistics.fieldByName(QStringLiteral("TaskCount")).toInt();
    }
    return counts;
}

} // namespace store
