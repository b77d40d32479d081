/*
 * Builds one-row RowBatch records of the task table from a CurrentTask. rowOf pairs the values, in
 * order, with the field names in taskFields. taskRow makes the row for a new task from its own key
 * and column. changedTaskRow takes the company and the expanded flags from the selected card as
 * shown on the board.
 */
#include "TaskRow.h"

#include "widgets/KanbanModel.h"

namespace board {

namespace {

// These 19 names must stay in the same order as the 19 values in rowOf.
const QStringList taskFields{
    QStringLiteral("KBGuidKey"),      QStringLiteral("KBCoId"),           QStringLiteral("KBColumnNo"),
    QStringLiteral("KBTitle"),        QStringLiteral("KBText"),           QStringLiteral("KBTextBGColor"),
    QStringLiteral("KBItemExpanded"), QStringLiteral("KBItemExpandable"), QStringLiteral("KBBitMapName"),
    QStringLiteral("KBMarkerColor"),  QStringLiteral("KBMarkerSize"),     QStringLiteral("KBTitleColor"),
    QStringLiteral("KBMarkerTop"),    QStringLiteral("KBConsultName"),    QStringLiteral("KBAdhocName"),
    QStringLiteral("KBBitmap"),       QStringLiteral("KBPriority"),       QStringLiteral("KBTitleBackup"),
    QStringLiteral("KBSortKey")};

platform::RowBatch rowOf(const QString& key, const QVariant& company, int column, const CurrentTask& task,
                         bool expanded, bool expandable)
{
    return {taskFields,
            {{key, company, column, task.Title, task.Text, task.TextBGColor, expanded, expandable,
              task.BitmapName, task.MarkerColor, task.MarkerSize, task.TitleColor, task.MarkerTop,
              task.ConsultName, task.AdhocName, task.Bitmap, task.Priority, task.TitleBackup, task.SortKey}}};
}

} // namespace

platform::RowBatch taskRow(const CurrentTask& task, const QString& company)
{
    return rowOf(task.NewGuidKey, company, task.ColumnNo, task, task.ItemExpanded, task.ItemExpandable);
}

platform::RowBatch changedTaskRow(const widgets::KanbanModel& cards, const CurrentTask& task)
{
    // The first column holding the selected key wins, and its index is written as the column
    // number.
    for (int column = 0; column < cards.boardColumnCount(); ++column) {
        const int index = cards.indexOfKey(column, task.SelectedGuidKey);
        if (index < 0)
            continue;
        const widgets::KanbanCard& card = cards.columnCards(column)[index];
        // The company is the card's first other key. A card with none gives an empty QVariant.
        return rowOf(task.SelectedGuidKey, card.otherKeys.value(0), column, task, card.expanded,
                     card.expandable);
    }
    // When the key is on no column, the batch has the field names but no row.
    return {taskFields, {}};
}

} // namespace board
