#pragma once

#include "store/BoardDatabase.h"
#include "store/TaskFields.h"

#include <deque>
#include <optional>
#include <vector>

namespace board {

// One change the user made on the board, as it is taken back and made again.
struct UndoStep
{
    // The fields one task's change wrote: what they held before and what it left.
    struct TaskChange
    {
        store::TaskFields keys;
        store::TaskFields before;
        store::TaskFields after;
    };

    quint64 id = 0; // given by the history
    // What the change was, as the buttons and the status bar name it: "moving 'Call supplier' to Doing".
    QString what;
    std::vector<TaskChange> changes;
    // A task added: its whole row as stored, keys included; taking it back deletes it. Empty for other
    // changes.
    store::TaskFields added;

    QStringList keys() const;
    // The writes that take the changes back (undo) or make them again, each only while the task's fields
    // hold what the other way left.
    QList<store::CardWrite> writes(bool undo) const;
};

enum class UndoDirection
{
    Undo,
    Redo
};

// The board window's history of the user's own changes, for as long as it is open.
class UndoHistory
{
public:
    static constexpr std::size_t depth = 100; // steps kept; older ones are forgotten

    // A new change: the steps undone before it can no longer be redone.
    void record(UndoStep step);
    bool has(UndoDirection direction) const;
    // The step an undo or redo takes next; only while has(direction).
    const UndoStep& next(UndoDirection direction) const;
    // The step with id, taken from direction's side, was written: it moves to the other side.
    void taken(UndoDirection direction, quint64 id);
    // It could not be written for keys: it leaves, and with it every step on its side that touches one of
    // those tasks, which would meet the same change.
    void drop(UndoDirection direction, quint64 id, const QStringList& keys);
    // The task is gone for good (deleted): no step of it can be written any more.
    void forget(const QString& key);

private:
    std::deque<UndoStep>& side(UndoDirection direction)
    {
        return direction == UndoDirection::Undo ? m_undo : m_redo;
    }
    const std::deque<UndoStep>& side(UndoDirection direction) const
    {
        return direction == UndoDirection::Undo ? m_undo : m_redo;
    }

    std::deque<UndoStep> m_undo; // the next one last
    std::deque<UndoStep> m_redo; // the next one last
    quint64 m_nextId = 1;
};

// The step of card writes that were stored: cards moved by a drop (isDrop) or a title edited in place. Each
// write's asRead gives the task's keys and its fields as they were, its values what they became; fields
// written unchanged are left out. No step when nothing changed.
std::optional<UndoStep> cardStep(const QList<store::CardWrite>& stored, bool isDrop);
// The step of a save in the editor: the fields it changed from the task as read for editing.
std::optional<UndoStep> savedStep(const CurrentTask& saved, const QString& company,
                                  const platform::RowBatch& asRead);
// The task as read for editing, made what saved stored.
void takeSaved(platform::RowBatch& asRead, const CurrentTask& saved);
// The step of a task added through the editor.
UndoStep addedStep(const CurrentTask& added, const QString& company);

} // namespace board
