/*
 * Opens the board's cards on a search and runs single-statement lookups for the board. The three
 * searches each close ADOKBDataSet first and then go through openKanbanSearch, which sets the
 * statement, marks the set as not holding every task, emits itemSourceReset, and binds the company
 * and pattern before opening. When the ad hoc or consultant criterion is empty, the statement for
 * all of them is used and a marker word is stored in SearchCriterion. The priority search always
 * appends a percent sign, so an empty criterion becomes the pattern "%" alone. FetchConsultants
 * reloads the consultant set in the same order, with the agent indicator fixed to IN.
 */
#include "KanbanStatements.h"
#include "KBDataModule.h"

#include "platform/DatabaseWait.h"
#include "platform/Transactions.h"

namespace statements = store::statements;
using platform::ParamType;

bool TKBDataModule::DoKBAdHocQuery()
{
    const QString failure = QStringLiteral("DoKBAdHocQuery - Failed,  Detils: ");
    ADOKBDataSet.close();
    // A criterion such as "Sm" is bound as the pattern "Sm%".
    if (!SearchCriterion.isEmpty())
        return openKanbanSearch(failure, statements::adHocByName(), SearchCriterion + QLatin1Char('%'));
    // The marker is written back before it is bound, so SearchCriterion still holds "Adhoc" after
    // the call.
    SearchCriterion = QStringLiteral("Adhoc");
    return openKanbanSearch(failure, statements::adHocAll(), SearchCriterion);
}

bool TKBDataModule::DoKBConsultantQuery()
{
    const QString failure = QStringLiteral("DoKBConsultantQuery: -  Failed,  Detils: ");
    ADOKBDataSet.close();
    if (!SearchCriterion.isEmpty())
        return openKanbanSearch(failure, statements::consultantByName(), SearchCriterion + QLatin1Char('%'));
    // As in the ad hoc search, "Cons" is both stored and bound when the criterion is empty.
    SearchCriterion = QStringLiteral("Cons");
    return openKanbanSearch(failure, statements::consultantAll(), SearchCriterion);
}

bool TKBDataModule::DoKBPriorityQuery()
{
    ADOKBDataSet.close();
    return openKanbanSearch(QStringLiteral("DoKBPriorityQuery; -  Failed,  Detils: "),
                            statements::priorityByPrefix(), SearchCriterion + QLatin1Char('%'));
}

// The criterion goes into the match unchanged, so its pattern characters act as patterns.
bool TKBDataModule::openKanbanSearch(const QString& failureMessage, const platform::Statement& statement,
                                     const QString& searchPattern)
{
    return platform::runReportingFailure(failureMessage, [&] {
        const platform::DatabaseWait wait;
        ADOKBDataSet.command().setText(statement);
        // This is cleared before the reset signal, so receivers of itemSourceReset already see a
        // search's rows. TaskWatch checks HoldsAllTasks before it rereads changes by key, and a
        // read by key could bring in a task that the search leaves out.
        m_holdsAllTasks = false;
        emit itemSourceReset();
        ADOKBDataSet.command().setParam(QStringLiteral("PCoId"), m_workContext.CompanyCode, ParamType::Text);
        ADOKBDataSet.command().setParam(QStringLiteral("PSearchCrit"), searchPattern, ParamType::Text);
        ADOKBDataSet.open();
    });
}

void TKBDataModule::FetchConsultants()
{
    ADOAgentsInternDataSet.close();
    // The signal comes after close and before the new statement opens, the same order that
    // openKanbanSearch keeps.
    emit consultantSourceReset();
    ADOAgentsInternDataSet.command().setText(statements::consultants());
    ADOAgentsInternDataSet.command().setParam(QStringLiteral("PCoId"), m_workContext.CompanyCode,
                                              ParamType::Text);
    // Only the IN indicator is bound, so this set's rows are the ones the statement selects for
    // that value.
    ADOAgentsInternDataSet.command().setParam(QStringLiteral("PAgentind"), QStringLiteral("IN"),
                                              ParamType::Text);
    ADOAgentsInternDataSet.open();
}

// The reads below hold their rows in VLQuery once they succeed; the board reads them from there. One
// statement each, they need no transaction of their own.

bool TKBDataModule::DoFetchAgent()
{
    VLQuery.setText(statements::fetchAgent());
    VLQuery.setParam(QStringLiteral("PCoId"), m_workContext.CompanyCode, ParamType::Text);
    VLQuery.setParam(QStringLiteral("PAgId"), m_currentTask.AgentID, ParamType::Text);
    return platform::runReading(ADOKbConnect, QStringLiteral("Problem while fetching agent : Details\r"),
                                [this] { VLQuery.open(); });
}

bool TKBDataModule::GetTaskStatistics()
{
    VLQuery.setText(statements::taskStatistics());
    VLQuery.setParam(QStringLiteral("PCoId"), m_workContext.CompanyCode, ParamType::Text);
    return platform::runReading(ADOKbConnect,
                                QStringLiteral("GetTaskStatistics:  Problem while KB Task Stats : Details\r"),
                                [this] { VLQuery.open(); });
}
