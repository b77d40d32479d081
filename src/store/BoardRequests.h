#pragma once

#include "BoardDatabase.h"

#include "platform/Dialogs.h"

#include <QObject>
#include <QTimer>

#include <any>
#include <atomic>
#include <functional>
#include <map>
#include <memory>

class QWidget;

namespace platform {
class Inbox;
}

namespace store {

class DatabaseThread;

// The window's way to the board's database side, which runs on a thread of its own (BoardDatabase) and
// owns the board's only connection: the window's thread never waits for the database.
//
// Ordering rules:
// - Requests run on the database thread one at a time, in the order they were asked.
// - Answers, rows and changes reach the window's thread in the order the database thread produced them,
//   and never while a box is open there: they wait until it closes.
// - The newest load wins: a load asked before a newer one is skipped if it has not begun, stops between
//   batches of rows if it has, and what it read is dropped.
// - Changes read on the database thread carry the load they were read against; the window applies them to
//   that load's cards only.
// Each answer's callback runs after the boxes its request asked for were shown, with the box owner set here.
class BoardRequests : public QObject
{
    Q_OBJECT
public:
    // How long a write may wait before the window says it waits for another user.
    static constexpr std::chrono::milliseconds longWrite{400};

    explicit BoardRequests(QString programFolder, QObject* parent = nullptr);
    ~BoardRequests() override;

    // The window that owns the boxes the database side asks for.
    void setBoxOwner(QWidget* owner) { m_boxOwner = owner; }

    // Finds the data-link file (with the data module's warning when there is none) and connects to the
    // database it names on the database thread; connected() follows.
    void connectDatabase();
    // As the last answer said: whether the data module connected, and its status text.
    bool dbConnected() const { return m_dbConnected; }
    QString statusText() const { return m_statusText; }

    void setWorkContext(const WorkContext& work);
    void startLiveUpdates(LiveUpdateSettings settings);

    // Replaces the cards with a new set; the load's number, which its rows and its end carry.
    quint64 load(TaskSearch search, const QString& criterion = QString());
    bool isLoading() const { return m_loadsUnderWay > 0; }
    // Whether the cards are every task of the company, as the last finished load said.
    bool holdsAllTasks() const { return m_holdsAllTasks; }
    // The rows of keys are read again soon and handed over as changes, whatever they hold.
    void readAgain(const QStringList& keys);
    // Looks at once whether others changed the tasks, as live updating does at its next checks.
    void lookForChanges();

    void taskCounts(bool quietly, std::function<void(std::optional<std::map<int, int>>)> answered);
    void consultants(std::function<void(platform::RowBatch)> answered);
    void fetchAgent(const CurrentTask& task, std::function<void(platform::RowBatch)> answered);
    void fetchTaskForEdit(const CurrentTask& task, std::function<void(TaskForEdit)> answered);
    void insertTask(const CurrentTask& task, std::function<void(bool)> answered);
    void updateTask(const CurrentTask& task, std::function<void(std::optional<int>)> answered);
    void deleteTask(const CurrentTask& task, std::function<void(bool)> answered);
    void writeCards(const std::optional<DropGuard>& guard, const QList<CardWrite>& writes,
                    std::function<void(MoveOutcome)> answered);
    void deleteTaskIfUnchanged(const QList<platform::DataSet::FieldValue>& asRead,
                               std::function<void(WriteResult)> answered);
    void insertTaskAgain(const QList<platform::DataSet::FieldValue>& row,
                         std::function<void(WriteResult)> answered);
    void letterTemplates(std::function<void(std::optional<platform::RowBatch>)> answered);
    void letter(const QString& letterGuid, std::function<void(std::optional<LetterTemplate>)> answered);
    // The server's number for the database side's session (PostgreSQL's backend process), 0 elsewhere:
    // what tools that read the server's own records match a board by.
    void sessionId(std::function<void(int)> answered);

    // Writes asked for and not yet answered.
    int writesUnderWay() const { return m_writesUnderWay; }
    // Whether anything asked for is not yet answered.
    bool isBusy() const { return !m_waiting.empty() || m_loadsUnderWay > 0; }

signals:
    void connected();
    void connectionStatusChanged(const QString& statusText);
    void rowsLoaded(quint64 load, const platform::RowBatch& rows);
    void loadFinished(quint64 load, const store::LoadOutcome& outcome);
    void rowsChanged(quint64 load, const platform::RowBatch& changed, const QStringList& gone);
    void liveStatusChanged(const QString& statusText);
    void tasksChangedElsewhere();
    void statisticsOutdated();
    // A write has waited long (true), or none waits any more (false).
    void writeWaiting(bool waiting);
    // The last write under way was answered.
    void writesSettled();

private:
    enum class Kind
    {
        Read,
        Write,
        // A write whose answer puts the board back before its boxes say why.
        WriteToldAfter
    };
    // Runs work on the database thread and answered with its result here, after the boxes it asked for.
    template <typename Result>
    void ask(Kind kind, std::function<Result(BoardDatabase&)> work, std::function<void(Result)> answered);
    // Runs work on the database thread; nothing comes back but that it ran.
    void tell(std::function<void(BoardDatabase&)> work);
    void answer(quint64 id, std::any result, const QList<platform::BoxRequest>& boxes);
    void showBoxes(const QList<platform::BoxRequest>& boxes);
    // On this thread, from the database thread's handover.
    void onLoaded(quint64 load, const platform::RowBatch& rows);
    void onLoadFinished(quint64 load, const LoadOutcome& outcome, const QList<platform::BoxRequest>& boxes);

    const QString m_programFolder;
    std::unique_ptr<DatabaseThread> m_thread;
    platform::Inbox* m_replies = nullptr; // on this thread
    QWidget* m_boxOwner = nullptr;
    quint64 m_nextId = 1;
    std::map<quint64, std::pair<Kind, std::function<void(std::any&)>>> m_waiting;
    std::shared_ptr<std::atomic<quint64>> m_newestLoad;
    int m_loadsUnderWay = 0;
    int m_writesUnderWay = 0;
    QTimer m_longWrite;
    bool m_dbConnected = false;
    QString m_statusText;
    bool m_holdsAllTasks = false;
};

} // namespace store

Q_DECLARE_METATYPE(store::LoadOutcome)
