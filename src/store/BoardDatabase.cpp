/*
 * Runs the board's database operations against one TKBDataModule that this object owns, and hands
 * loaded rows on through m_shown to the handover callbacks. Most operations first store their
 * argument in m_task, which the module was given at construction, then call one module routine,
 * copy the resulting query's rows into a RowBatch and close the query, so no query stays open
 * between calls. Live updating is a TaskWatch that is created once after a connection exists and
 * deleted with this object. Conditional writes through the dataset are reduced to a WriteResult by
 * resultOf.
 */
#include "BoardDatabase.h"

#include "KBDataModule.h"
#include "TaskCounts.h"
#include "TaskWatch.h"

#include "platform/DatabaseError.h"
#include "platform/TextTrim.h"
#include "platform/UncaughtErrors.h"

namespace store {

namespace {

const QString taskKeyField = QStringLiteral("KBGuidKey");

} // namespace

// Declaration order matters here: m_handover, m_work and m_task are built before the module that
// receives m_work and m_task, and m_handover exists before m_shown is given its callbacks.
BoardDatabase::BoardDatabase(QString programFolder, Handover handover, QObject* parent)
    : QObject(parent), m_handover(std::move(handover)),
      m_module(std::make_unique<TKBDataModule>(m_work, m_task, std::move(programFolder))),
      m_shown(taskKeyField, {m_handover.loaded, m_handover.changed})
{
    // Every row the task dataset reads goes to m_shown, which passes it on to the loaded and
    // changed callbacks.
    m_module->ADOKBDataSet.setRowReader(&m_shown);
    connect(m_module.get(), &TKBDataModule::statusTextChanged, this,
            [this] { m_handover.connectionStatus(m_module->StatusText()); });
    connect(m_module.get(), &TKBDataModule::statisticsRefreshRequested, this,
            [this] { m_handover.statisticsOutdated(); });
}

// The watch was built on *m_module and m_work, so it is deleted first. m_shown is destroyed before
// m_module, so the dataset is detached from it before the module's destruction can reach it.
BoardDatabase::~BoardDatabase()
{
    delete m_watch;
    m_module->ADOKBDataSet.setRowReader(nullptr);
}

QString BoardDatabase::connectDatabase()
{
    m_module->DataModuleCreate();
    // An empty text means no connection, and BoardRequests reads it that way.
    return m_module->DbConnected() ? m_module->StatusText() : QString();
}

void BoardDatabase::startLiveUpdates(LiveUpdateSettings settings)
{
    // Without a connection nothing starts. A second call while a watch already exists is ignored,
    // so the first settings stay in force.
    if (!m_module->DbConnected() || m_watch)
        return;
    m_watch = new TaskWatch(*m_module, m_work, settings);
    connect(m_watch, &TaskWatch::statusTextChanged, this,
            [this] { m_handover.liveStatus(m_watch->statusText()); });
    connect(m_watch, &TaskWatch::tasksChanged, this, [this] { m_handover.tasksChangedElsewhere(); });
    m_watch->start();
}

LoadOutcome BoardDatabase::load(TaskSearch search, const QString& criterion, std::function<bool()> abandon)
{
    LoadOutcome outcome;
    // A load that is already superseded does nothing and reports ok as false.
    if (abandon()) {
        outcome.abandoned = true;
        return outcome;
    }
    // The check captures outcome and abandon, both locals of this call, so it is cleared again
    // below before they go out of scope. Once abandoned is set it stays set for the remaining
    // batches.
    m_shown.setAbandonCheck([&] { return outcome.abandoned = outcome.abandoned || abandon(); });
    m_module->SearchCriterion = criterion;
    switch (search) {
    case TaskSearch::All:
        outcome.ok = m_module->FetchItems();
        break;
    case TaskSearch::AdHoc:
        outcome.ok = m_module->DoKBAdHocQuery();
        break;
    case TaskSearch::Consultant:
        outcome.ok = m_module->DoKBConsultantQuery();
        break;
    case TaskSearch::Priority:
        outcome.ok = m_module->DoKBPriorityQuery();
        break;
    }
    m_shown.setAbandonCheck({});
    // This is read even when the search failed; BoardRequests only trusts it together with ok.
    outcome.holdsAllTasks = m_module->HoldsAllTasks();
    return outcome;
}

void BoardDatabase::readAgain(const QStringList& keys)
{
    // Forgetting the keys lets their rows be handed over again whatever they hold. Only a running
    // watch actually reads them again, and it does so at once.
    m_shown.forget(keys);
    if (m_watch) {
        m_watch->readAgain(keys);
        m_watch->applyNow();
    }
}

void BoardDatabase::lookForChanges()
{
    if (!m_watch)
        return;
    m_watch->checkColleagues();
    m_watch->checkOtherPrograms();
}

std::optional<std::map<int, int>> BoardDatabase::taskCounts(bool quietly)
{
    // The quiet path asks the watch and gives nullopt without one. The other path runs the
    // statistics statement on the module.
    if (quietly)
        return m_watch ? m_watch->taskCounts() : std::nullopt;
    // The board opens what the store's operation prepared, as it always has.
    m_module->GetTaskStatistics();
    platform::Query& statistics = m_module->VLQuery;
    statistics.open();
    std::map<int, int> counts = readTaskCounts(statistics);
    statistics.close();
    return counts;
}

platform::RowBatch BoardDatabase::consultants()
{
    m_module->FetchConsultants();
    return platform::batchOf(m_module->ADOAgentsInternDataSet.rows());
}

platform::RowBatch BoardDatabase::fetchAgent(const CurrentTask& task)
{
    m_task = task;
    // If the module routine fails, the result is an empty batch.
    if (!m_module->DoFetchAgent())
        return {};
    platform::Query& agent = m_module->VLQuery;
    platform::RowBatch rows = platform::batchOf(agent.rows());
    agent.close();
    return rows;
}

TaskForEdit BoardDatabase::fetchTaskForEdit(const CurrentTask& task)
{
    m_task = task;
    const platform::Connection& connection = m_module->ADOKbConnect;
    // On an open PostgreSQL connection the task and its consultant are fetched in one statement.
    // Elsewhere two statements run: first the task, then fetchAgent with the agent id the task
    // names, which also overwrites m_task.
    if (connection.isOpen() && connection.dialect() == platform::Dialect::Postgres)
        return fetchTaskWithAgent();
    TaskForEdit found;
    if (!m_module->DoFetchSelectedKBItem())
        return found;
    found.ok = true;
    platform::Query& row = m_module->VLQuery2;
    found.task = platform::batchOf(row.rows());
    row.close();
    // The id is taken from the first row. With no row or a blank id, no consultant is fetched and
    // found.agent stays empty.
    const QString agentId = platform::trimmed(found.task.value(0, QStringLiteral("KBAgentID")).toString());
    if (!found.task.isEmpty() && !agentId.isEmpty()) {
        CurrentTask withAgent = task;
        withAgent.AgentID = agentId;
        found.agent = fetchAgent(withAgent);
    }
    return found;
}

TaskForEdit BoardDatabase::fetchTaskWithAgent()
{
    TaskForEdit found;
    if (!m_module->DoFetchSelectedKBItemWithAgent())
        return found;
    found.ok = true;
    platform::Query& row = m_module->VLQuery2;
    const platform::RowBatch both = platform::batchOf(row.rows());
    row.close();
    // The consultant's fields are the ones named Ag...; no consultant matched leaves them NULL.
    QList<int> agentFields;
    for (int i = 0; i < both.fields.size(); ++i) {
        const bool ofAgent = both.fields.at(i).startsWith(QLatin1String("ag"), Qt::CaseInsensitive);
        (ofAgent ? found.agent : found.task).fields.append(both.fields.at(i));
        if (ofAgent)
            agentFields.append(i);
    }
    // A NULL AgId marks a task with no matching consultant. Its task row is kept, but its
    // consultant row is dropped.
    const int agentId = int(both.indexOf(QStringLiteral("AgId")));
    for (const QVariantList& values : both.rows) {
        QVariantList task;
        QVariantList agent;
        for (int i = 0; i < values.size(); ++i)
            (agentFields.contains(i) ? agent : task).append(values.at(i));
        found.task.rows.append(task);
        if (!values.at(agentId).isNull())
            found.agent.rows.append(agent);
    }
    return found;
}

bool BoardDatabase::insertTask(const CurrentTask& task)
{
    m_task = task;
    return m_module->DoInsertKBItem();
}

std::optional<int> BoardDatabase::updateTask(const CurrentTask& task)
{
    m_task = task;
    return m_module->DoUpdateKanbanItem();
}

bool BoardDatabase::deleteTask(const CurrentTask& task)
{
    m_task = task;
    return m_module->DoDeleteKBItem();
}

GuardVerdict BoardDatabase::checkGuard(const DropGuard& guard)
{
    // The guard's key and target column are written into m_task before the module's check runs.
    // The other fields keep the values of the last task sent.
    m_task.SelectedGuidKey = guard.key;
    m_task.TargetColumnNo = guard.targetColumn;
    if (!m_module->CheckIfTargetExist())
        return GuardVerdict::Failed;
    platform::Query& check = m_module->VLQuery2;
    GuardVerdict verdict = GuardVerdict::Passed;
    // For example, with guard.fromColumn 2, a row found in column 3 gives OtherColumn, and no row
    // at all gives NoTask.
    if (check.recordCount() == 0)
        verdict = GuardVerdict::NoTask;
    else if (check.fieldByName(QStringLiteral("KBColumnNo")).toInt() != guard.fromColumn)
        verdict = GuardVerdict::OtherColumn;
    check.close();
    return verdict;
}

MoveOutcome BoardDatabase::writeCards(const std::optional<DropGuard>& guard, const QList<CardWrite>& writes)
{
    MoveOutcome outcome;
    // If the guard fails, nothing is written and results stays empty. Without a guard, every write
    // is tried.
    if (guard) {
        outcome.guard = checkGuard(*guard);
        if (outcome.guard != GuardVerdict::Passed)
            return outcome;
    }
    // Each write gets its own result, and a refused or failed write does not stop the ones after
    // it.
    for (const CardWrite& write : writes) {
        outcome.results.append(resultOf(
            [&] { return m_module->ADOKBDataSet.writeFieldsIfUnchanged(write.asRead, write.values); }));
    }
    return outcome;
}

WriteResult BoardDatabase::deleteTaskIfUnchanged(const QList<platform::DataSet::FieldValue>& asRead)
{
    return resultOf([&] { return m_module->ADOKBDataSet.deleteIfUnchanged(asRead); });
}

WriteResult BoardDatabase::insertTaskAgain(const QList<platform::DataSet::FieldValue>& row)
{
    return resultOf([&] { return m_module->ADOKBDataSet.insertRow(row); });
}

WriteResult BoardDatabase::resultOf(const std::function<int()>& write)
{
    // One or more rows affected gives Stored, and 0 gives Refused. A std::exception is reported
    // and becomes Failed.
    try {
        return write() > 0 ? WriteResult::Stored : WriteResult::Refused;
    } catch (const std::exception& error) {
        platform::reportUncaughtError(error);
    }
    return WriteResult::Failed;
}

std::optional<platform::RowBatch> BoardDatabase::letterTemplates()
{
    // The set is closed first so the templates are read afresh rather than from a set left open
    // earlier.
    m_module->ADOLetterDataSet.close();
    if (!openLetterTemplates(*m_module))
        return std::nullopt;
    platform::RowBatch letters = platform::batchOf(m_module->ADOLetterDataSet.rows());
    m_module->ADOLetterDataSet.close();
    return letters;
}

std::optional<LetterTemplate> BoardDatabase::letter(const QString& letterGuid)
{
    // The result of the fetch is not checked here; readFetchedLetter alone decides what is
    // returned.
    fetchLetter(*m_module, letterGuid);
    return readFetchedLetter(*m_module);
}

int BoardDatabase::sessionId()
{
    platform::Connection& connection = m_module->ADOKbConnect;
    // The connection is opened before its dialect is asked for.
    connection.open();
    if (connection.dialect() != platform::Dialect::Postgres)
        return 0;
    platform::Query session(connection);
    session.setText(platform::Statement("SELECT pg_backend_pid() AS pid"));
    session.open();
    return session.fieldByName(QStringLiteral("pid")).toInt();
}

} // namespace store
