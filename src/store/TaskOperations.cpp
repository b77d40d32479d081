/*
 * Carries out the board's task writes and single-task reads on the Kanban connection. FetchItems
 * reopens the cards' set on every task of the company and marks it as holding all of them. Insert,
 * update and delete bind the current task's values on VLQuery and run inside runInTransaction,
 * sending the change notice from the same lambda as the write. The update returns the changed-row
 * count, or nothing when the transaction fails. The selected-task reads and the drag-target check
 * leave their rows on VLQuery2.
 */
#include "KanbanStatements.h"
#include "KBDataModule.h"
#include "TaskNotices.h"

#include "platform/DatabaseWait.h"
#include "platform/Transactions.h"

namespace statements = store::statements;
using platform::ParamType;

bool TKBDataModule::FetchItems()
{
    // The set is closed before the work runs, so a failure leaves it closed rather than still open
    // on the old rows.
    ADOKBDataSet.close();
    return platform::runReportingFailure(
        QStringLiteral("FetchItems - Failed, Check Image in Agents,  Details: "), [this] {
            const platform::DatabaseWait wait;
            ADOKBDataSet.command().setText(statements::fetchItems());
            // This is set before itemSourceReset, so receivers see a set that holds every task.
            // TaskWatch checks HoldsAllTasks before it chooses to reread changes by key.
            m_holdsAllTasks = true;
            emit itemSourceReset();
            ADOKBDataSet.command().setParam(QStringLiteral("PCoId"), m_workContext.CompanyCode,
                                            ParamType::Text);
            ADOKBDataSet.open();
        });
}

bool TKBDataModule::DoInsertKBItem()
{
    const CurrentTask& task = m_currentTask;
    VLQuery.setText(statements::insertKBItem());
    // NewGuidKey is used here rather than SelectedGuidKey, and the notice after the insert names
    // the same key.
    VLQuery.setParam(QStringLiteral("PKBGuidKey"), task.NewGuidKey, ParamType::Text);
    VLQuery.setParam(QStringLiteral("PKBCoID"), m_workContext.CompanyCode, ParamType::Text);
    VLQuery.setParam(QStringLiteral("PKBColumnNo"), task.ColumnNo, ParamType::Integer);
    VLQuery.setParam(QStringLiteral("PKBTitle"), task.Title, ParamType::Text);
    VLQuery.setParam(QStringLiteral("PKBText"), task.Text, ParamType::Text);
    VLQuery.setParam(QStringLiteral("PKBTextBGColor"), task.TextBGColor, ParamType::Integer);
    VLQuery.setParam(QStringLiteral("PKBPriority"), task.Priority, ParamType::Text);
    VLQuery.setParam(QStringLiteral("PKBBitmap"), task.Bitmap, ParamType::Text);
    VLQuery.setParam(QStringLiteral("PKBBitmapName"), task.BitmapName, ParamType::Text);
    VLQuery.setParam(QStringLiteral("PKBAgentID"), task.AgentID, ParamType::Text);
    VLQuery.setParam(QStringLiteral("PKBConsultName"), task.ConsultName, ParamType::Text);
    VLQuery.setParam(QStringLiteral("PKBAdhocName"), task.AdhocName, ParamType::Text);
    VLQuery.setParam(QStringLiteral("PKBPersonType"), task.PersonType, ParamType::Text);
    VLQuery.setParam(QStringLiteral("PKBItemExpanded"), task.ItemExpanded, ParamType::Boolean);
    VLQuery.setParam(QStringLiteral("PKBItemExpandable"), task.ItemExpandable, ParamType::Boolean);
    VLQuery.setParam(QStringLiteral("PKBMarkerColor"), task.MarkerColor, ParamType::Integer);
    VLQuery.setParam(QStringLiteral("PKBMarkerSize"), task.MarkerSize, ParamType::Integer);
    VLQuery.setParam(QStringLiteral("PKBTitleColor"), task.TitleColor, ParamType::Integer);
    VLQuery.setParam(QStringLiteral("PKBMarkerTop"), task.MarkerTop, ParamType::Integer);
    VLQuery.setParam(QStringLiteral("PKBTitleBackup"), task.TitleBackup, ParamType::Text);
    VLQuery.setParam(QStringLiteral("PKBSortKey"), task.SortKey, ParamType::Integer);
    return platform::runInTransaction(
        ADOKbConnect, QStringLiteral("Problem inserting KB TASK : Details\r"), [this] {
            VLQuery.execSQL();
            // The notice is sent after the write, inside the same transaction.
            store::noticeTaskChange(ADOKbConnect, m_workContext.CompanyCode, m_currentTask.NewGuidKey);
        });
}

std::optional<int> TKBDataModule::DoUpdateKanbanItem()
{
    const CurrentTask& task = m_currentTask;
    VLQuery.setText(statements::updateKanbanItem());
    VLQuery.setParam(QStringLiteral("PKBGuidKey"), task.SelectedGuidKey, ParamType::Text);
    VLQuery.setParam(QStringLiteral("PKBCoID"), m_workContext.CompanyCode, ParamType::Text);
    VLQuery.setParam(QStringLiteral("PKBBitmap"), task.Bitmap, ParamType::Text);
    VLQuery.setParam(QStringLiteral("PKBBitmapName"), task.BitmapName, ParamType::Text);
    VLQuery.setParam(QStringLiteral("PKBAgentID"), task.AgentID, ParamType::Text);
    VLQuery.setParam(QStringLiteral("PKBPersonType"), task.PersonType, ParamType::Text);
    VLQuery.setParam(QStringLiteral("PKBConsultName"), task.ConsultName, ParamType::Text);
    VLQuery.setParam(QStringLiteral("PKBAdhocName"), task.AdhocName, ParamType::Text);
    VLQuery.setParam(QStringLiteral("PKBTitle"), task.Title, ParamType::Text);
    VLQuery.setParam(QStringLiteral("PKBText"), task.Text, ParamType::Text);
    VLQuery.setParam(QStringLiteral("PKBTextBGColor"), task.TextBGColor, ParamType::Integer);
    VLQuery.setParam(QStringLiteral("PKBPriority"), task.Priority, ParamType::Text);
    VLQuery.setParam(QStringLiteral("PKBMarkerColor"), task.MarkerColor, ParamType::Integer);
    VLQuery.setParam(QStringLiteral("PKBTitleColor"), task.TitleColor, ParamType::Integer);
    VLQuery.setParam(QStringLiteral("PKBTitleBackup"), task.TitleBackup, ParamType::Text);
    VLQuery.setParam(QStringLiteral("PKBSortKey"), task.SortKey, ParamType::Integer);
    // This stays 0 if the lambda never reaches execSQL, but in that case nullopt is returned
    // instead.
    int changed = 0;
    if (!platform::runInTransaction(
            ADOKbConnect, QStringLiteral("DoUpdateKanbanItem: Problem updating - KB TASK : Details\r"), [&] {
                changed = VLQuery.execSQL();
                // When execSQL reports no changed row, no notice is sent and 0 comes back. The
                // caller can tell this from a failure, which returns an empty optional.
                if (changed > 0)
                    store::noticeTaskChange(ADOKbConnect, m_workContext.CompanyCode, task.SelectedGuidKey);
            }))
        return std::nullopt;
    return changed;
}

bool TKBDataModule::DoDeleteKBItem()
{
    VLQuery.setText(statements::deleteKBItem());
    VLQuery.setParam(QStringLiteral("PKBGuidKey"), m_currentTask.SelectedGuidKey, ParamType::Text);
    VLQuery.setParam(QStringLiteral("PKBCoID"), m_workContext.CompanyCode, ParamType::Text);
    return platform::runInTransaction(
        ADOKbConnect, QStringLiteral("DoDeleteKBItem: Problem deleting KB TASK : Details\r"), [this] {
            // A delete that changes no row sends no notice, yet it still returns true when the
            // transaction succeeds.
            if (VLQuery.execSQL() > 0)
                store::noticeTaskChange(ADOKbConnect, m_workContext.CompanyCode,
                                        m_currentTask.SelectedGuidKey);
        });
}

// The reads below hold their rows in VLQuery2 once they succeed; the board reads them from there. One
// statement each, they need no transaction of their own.

bool TKBDataModule::DoFetchSelectedKBItem()
{
    // The two selected-task reads differ only in their statement; the parameters and failure text
    // are shared in fetchSelectedTask.
    return fetchSelectedTask(statements::fetchSelectedKBItem());
}

bool TKBDataModule::DoFetchSelectedKBItemWithAgent()
{
    return fetchSelectedTask(statements::fetchSelectedKBItemWithAgent());
}

bool TKBDataModule::fetchSelectedTask(const platform::Statement& statement)
{
    VLQuery2.setText(statement);
    // The lookup is keyed on SelectedGuidKey and the company, so the task must be set as selected
    // before either fetch.
    VLQuery2.setParam(QStringLiteral("PKBGuidKey"), m_currentTask.SelectedGuidKey, ParamType::Text);
    VLQuery2.setParam(QStringLiteral("PKBCoID"), m_workContext.CompanyCode, ParamType::Text);
    return platform::runReading(
        ADOKbConnect,
        QStringLiteral("DoFetchSelectedKBItem: Problem fetching for edit - KB TASK : Details\r"),
        [this] { VLQuery2.open(); });
}

bool TKBDataModule::CheckIfTargetExist()
{
    VLQuery2.setText(statements::checkIfTargetExist());
    VLQuery2.setParam(QStringLiteral("PKBGuidKey"), m_currentTask.SelectedGuidKey, ParamType::Text);
    VLQuery2.setParam(QStringLiteral("PKBCoID"), m_workContext.CompanyCode, ParamType::Text);
    // TargetColumnNo is bound with the key, so the result depends on the column the card is
    // dragged to.
    VLQuery2.setParam(QStringLiteral("PKBTargetCol"), m_currentTask.TargetColumnNo, ParamType::Integer);
    return platform::runReading(ADOKbConnect,
                                QStringLiteral("CheckIfTargetExist  - Drag KB TASK : Details\r"),
                                [this] { VLQuery2.open(); });
}
