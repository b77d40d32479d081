#pragma once

#include "CurrentTask.h"
#include "LetterTemplates.h"
#include "LiveUpdateSettings.h"
#include "ShownTasks.h"
#include "WorkContext.h"

#include "platform/DataSet.h"
#include "platform/RowBatch.h"

#include <QObject>

#include <functional>
#include <map>
#include <memory>
#include <optional>

class TKBDataModule;

namespace store {

class TaskWatch;

// The sets of tasks a board shows: every task of the company, or a search's.
enum class TaskSearch
{
    All,
    AdHoc,
    Consultant,
    Priority
};

// One card written back as a move or an in-place edit does, its key first in asRead.
using CardWrite = platform::ConditionalWrite;

// What the guard of a drop checks first: the task last selected still stands outside the target column,
// in the column it is dragged from.
struct DropGuard
{
    QString key;
    int fromColumn = 0;
    int targetColumn = 0;
};

enum class GuardVerdict
{
    Passed,
    NoTask,      // no row outside the target column
    OtherColumn, // in a column other than the one it is dragged from
    Failed       // the check itself failed (reported)
};

enum class WriteResult
{
    Stored,
    Refused, // the row no longer held what the card was read with, or is gone
    Failed   // reported
};

struct MoveOutcome
{
    GuardVerdict guard = GuardVerdict::Passed;
    QList<WriteResult> results; // one per write, when the guard passed
};

struct LoadOutcome
{
    bool ok = false;
    bool abandoned = false; // a newer load was asked for first
    bool holdsAllTasks = false;
};

struct TaskForEdit
{
    bool ok = false;
    platform::RowBatch task;  // no row when it is gone
    platform::RowBatch agent; // its consultant, read when it names one
};

// The board's side of the database: the data module, its one connection and live updating, all on the
// thread this object lives in. Each operation takes plain values and gives plain values back; the boxes
// its statements ask for are left to the thread's presenter, for the window's thread to show. What live
// updating finds and the rows of each load go to the handover as they come.
class BoardDatabase : public QObject
{
    Q_OBJECT
public:
    struct Handover
    {
        std::function<void(platform::RowBatch rows)> loaded;
        std::function<void(platform::RowBatch changed, QStringList gone)> changed;
        std::function<void(QString statusText)> connectionStatus;
        std::function<void(QString statusText)> liveStatus;
        std::function<void()> tasksChangedElsewhere; // after changed() for what others changed
        std::function<void()> statisticsOutdated;    // a task row changed through the board's cards
    };

    BoardDatabase(QString programFolder, Handover handover, QObject* parent = nullptr);
    ~BoardDatabase() override;

    TKBDataModule& module() { return *m_module; }

    // Connects through the data-link file; the status text, empty when no connection was made.
    QString connectDatabase();
    void setWorkContext(const WorkContext& work) { m_work = work; }
    // Once the company is known, before the first load.
    void startLiveUpdates(LiveUpdateSettings settings);

    // The cards' rows, handed over in batches; a read stops between batches when abandon says so.
    LoadOutcome load(TaskSearch search, const QString& criterion, std::function<bool()> abandon);
    // The rows of keys are read again and handed over, whatever they hold.
    void readAgain(const QStringList& keys);
    // What live updating's checks do, at once, each as far as it is switched on.
    void lookForChanges();
    // The statistics statement's counts per column number; quietly: without a box, for live updating.
    std::optional<std::map<int, int>> taskCounts(bool quietly);
    platform::RowBatch consultants();

    platform::RowBatch fetchAgent(const CurrentTask& task);
    TaskForEdit fetchTaskForEdit(const CurrentTask& task);
    bool insertTask(const CurrentTask& task);
    std::optional<int> updateTask(const CurrentTask& task);
    bool deleteTask(const CurrentTask& task);
    MoveOutcome writeCards(const std::optional<DropGuard>& guard, const QList<CardWrite>& writes);
    // A task the user added taken away again: deleted only while its row holds every value of asRead.
    WriteResult deleteTaskIfUnchanged(const QList<platform::DataSet::FieldValue>& asRead);
    // The same task brought back: its row inserted again with its key and every field it had.
    WriteResult insertTaskAgain(const QList<platform::DataSet::FieldValue>& row);

    // The letter templates, or nothing when they could not be read.
    std::optional<platform::RowBatch> letterTemplates();
    std::optional<LetterTemplate> letter(const QString& letterGuid);
    // PostgreSQL's backend process of the connection; 0 on other servers.
    int sessionId();

private:
    GuardVerdict checkGuard(const DropGuard& guard);
    // Stored when write changed a row, refused when none; failed, reported, when it raised.
    static WriteResult resultOf(const std::function<int()>& write);
    // PostgreSQL: the task and its consultant in one round trip.
    TaskForEdit fetchTaskWithAgent();

    Handover m_handover;
    WorkContext m_work;
    CurrentTask m_task;
    std::unique_ptr<TKBDataModule> m_module;
    ShownTasks m_shown;
    TaskWatch* m_watch = nullptr;
};

} // namespace store
