#pragma once

#include "store/CurrentTask.h"

#include "platform/RowBatch.h"

namespace widgets {
class KanbanModel;
}

namespace board {

// A task's row as the board's load reads it, made from what the editor is about to store, so that its card
// shows the change at once: a new task in company, in "To Do".
platform::RowBatch taskRow(const CurrentTask& task, const QString& company);
// The row of the task the editor changes, with what the change leaves as it is taken from its card; no
// row when the board shows no such card.
platform::RowBatch changedTaskRow(const widgets::KanbanModel& cards, const CurrentTask& task);

} // namespace board
