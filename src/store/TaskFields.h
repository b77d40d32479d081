#pragma once

#include "CurrentTask.h"

#include "platform/DataSet.h"
#include "platform/RowBatch.h"

namespace store {

using TaskFields = QList<platform::DataSet::FieldValue>;

// The row that adding task stores for company: every field, key and company first, each value as the insert
// binds it (a null text as an empty one).
TaskFields addedTaskFields(const CurrentTask& task, const QString& company);
// The fields a save in the editor writes, with the values it binds for task.
TaskFields savedTaskFields(const CurrentTask& task);
// The same fields with the values of row's first row as it was read, NULL as no value.
TaskFields fieldsAsRead(const TaskFields& fields, const platform::RowBatch& row);

} // namespace store
