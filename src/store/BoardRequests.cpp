/*
 * Gives the window's thread an asynchronous front to the BoardDatabase that lives on a
 * DatabaseThread. Each request posts a lambda to the thread's request queue. The result, together
 * with the boxes the operation asked for, comes back through the m_replies inbox, where the
 * waiting callback is found by id in m_waiting. The database side's handover callbacks become
 * posts to that same inbox, so rows, status texts and answers arrive here in posting order. Writes
 * in flight are counted so that a long wait can be reported. Loads are numbered, and only the
 * newest load's rows and outcome are passed on.
 */
#include "BoardRequests.h"

#include "DatabaseThread.h"
#include "KBDataModule.h"

#include "platform/DataLink.h"
#include "platform/Inbox.h"
#include "platform/UncaughtErrors.h"

#include <QFileInfo>

namespace store {

// m_newestLoad is shared because the abandon check reads it on the database thread while this
// thread raises it.
BoardRequests::BoardRequests(QString programFolder, QObject* parent)
    : QObject(parent), m_programFolder(std::move(programFolder)), m_replies(new platform::Inbox(this)),
      m_newestLoad(std::make_shared<std::atomic<quint64>>(0))
{
    // These types are registered so they can travel through queued signals between threads.
    qRegisterMetaType<platform::RowBatch>();
    qRegisterMetaType<LoadOutcome>();
    // A box open on this thread has an event loop of its own: what the database side answers waits for it
    // to close, so that boxes never stack and answers keep their order.
    m_replies->setHoldWhile([] { return platform::Dialogs::openBoxes() > 0; });
    // The connection is queued, so the inbox resumes only after the closing of the last box has
    // finished, not from inside it.
    connect(&platform::Dialogs::closed(), &platform::BoxesClosed::allClosed, m_replies,
            &platform::Inbox::resume, Qt::QueuedConnection);
    // The timer fires once, longWrite after the first write starts, and only if that write has not
    // yet been answered.
    m_longWrite.setSingleShot(true);
    m_longWrite.setInterval(longWrite);
    connect(&m_longWrite, &QTimer::timeout, this, [this] { emit writeWaiting(true); });

    // Called on the database thread: each hands plain values over to this one.
    platform::Inbox* replies = m_replies;
    BoardDatabase::Handover handover;
    // The load number is read on the database thread when the batch is handed over. Rows of a
    // superseded load therefore carry their old number and are dropped by onLoaded.
    handover.loaded = [this, replies](platform::RowBatch rows) {
        const quint64 load = m_thread->currentLoad();
        replies->post([this, load, rows = std::move(rows)] { onLoaded(load, rows); });
    };
    handover.changed = [this, replies](platform::RowBatch changed, QStringList gone) {
        const quint64 load = m_thread->currentLoad();
        replies->post([this, load, changed = std::move(changed), gone = std::move(gone)] {
            emit rowsChanged(load, changed, gone);
        });
    };
    handover.connectionStatus = [this, replies](QString text) {
        replies->post([this, text = std::move(text)] {
            // Status texts are ignored until connectDatabase's answer has found a connection, so
            // the text set at connection time is not overwritten early.
            if (!m_dbConnected)
                return;
            m_statusText = text;
            emit connectionStatusChanged(text);
        });
    };
    handover.liveStatus = [this, replies](QString text) {
        replies->post([this, text = std::move(text)] { emit liveStatusChanged(text); });
    };
    handover.tasksChangedElsewhere = [this, replies] {
        replies->post([this] { emit tasksChangedElsewhere(); });
    };
    handover.statisticsOutdated = [this, replies] { replies->post([this] { emit statisticsOutdated(); }); };
    // The thread is created only once every callback is in place, and it is started after that.
    m_thread = std::make_unique<DatabaseThread>(m_programFolder, std::move(handover));
    m_thread->start();
}

BoardRequests::~BoardRequests()
{
    m_replies->close();
    m_thread->stop();
}

template <typename Result>
void BoardRequests::ask(Kind kind, std::function<Result(BoardDatabase&)> work,
                        std::function<void(Result)> answered)
{
    // Ids only increase. An answer whose id is no longer waiting is ignored in answer.
    const quint64 id = m_nextId++;
    // The result travels as std::any and is cast back to Result here. An empty answered callback,
    // as tell passes, discards it.
    m_waiting.emplace(id, std::pair{kind, [answered = std::move(answered)](std::any& result) {
                                        if (answered)
                                            answered(std::any_cast<Result>(std::move(result)));
                                    }});
    // The post-increment means only the first write in flight starts the timer: 0 to 1 starts it,
    // but 1 to 2 does not.
    if (kind != Kind::Read && m_writesUnderWay++ == 0)
        m_longWrite.start();
    DatabaseThread* thread = m_thread.get();
    platform::Inbox* replies = m_replies;
    thread->requests().post([this, thread, replies, id, work = std::move(work)] {
        std::any result;
        // What escapes the operation is reported as the window's handlers report it.
        platform::runReportingErrors([&] { result = work(thread->database()); });
        // If the operation raised, a default Result is answered instead, for example false for
        // bool or nullopt for an optional.
        if (!result.has_value())
            result = Result{};
        // The boxes the operation asked for are collected on the database thread together with its
        // result and shown on this one.
        replies->post([this, id, result = std::move(result), boxes = thread->takeBoxes()]() mutable {
            answer(id, std::move(result), boxes);
        });
    });
}

void BoardRequests::answer(quint64 id, std::any result, const QList<platform::BoxRequest>& boxes)
{
    const auto waiting = m_waiting.find(id);
    if (waiting == m_waiting.end())
        return;
    auto [kind, answered] = std::move(waiting->second);
    m_waiting.erase(waiting);
    // For WriteToldAfter the callback runs before the boxes are shown; for every other kind the
    // boxes are shown first.
    if (kind != Kind::WriteToldAfter)
        showBoxes(boxes);
    // Only writes touch the counter, and only the last write in flight settles it.
    // writeWaiting(false) is emitted even if the timer never fired.
    const bool settled = kind != Kind::Read && --m_writesUnderWay == 0;
    if (settled) {
        m_longWrite.stop();
        emit writeWaiting(false);
    }
    answered(result);
    if (kind == Kind::WriteToldAfter)
        showBoxes(boxes);
    if (settled)
        emit writesSettled();
}

void BoardRequests::showBoxes(const QList<platform::BoxRequest>& boxes)
{
    for (platform::BoxRequest box : boxes) {
        // Every box is shown as owned by m_boxOwner on this thread.
        box.owner = m_boxOwner;
        platform::Dialogs::show(box);
    }
}

void BoardRequests::connectDatabase()
{
    // Finding the file is no wait for the database: its warning comes at once, in its place among the
    // boxes of start-up.
    const QString folder = platform::dataLinkFolder(m_programFolder);
    if (!QFileInfo(folder + platform::dataLinkFileName).isFile()) {
        platform::Dialogs::warning(missingDataLinkText(folder), m_boxOwner);
        // No request is sent, so m_dbConnected stays false and later connection statuses are
        // dropped.
        m_statusText = missingDataLinkStatus;
        emit connected();
        return;
    }
    ask<QString>(
        Kind::Read, [](BoardDatabase& database) { return database.connectDatabase(); },
        [this](QString statusText) {
            // An empty status text means the database side made no connection.
            m_dbConnected = !statusText.isEmpty();
            m_statusText = statusText;
            emit connected();
        });
}

void BoardRequests::setWorkContext(const WorkContext& work)
{
    tell([work](BoardDatabase& database) { database.setWorkContext(work); });
}

void BoardRequests::startLiveUpdates(LiveUpdateSettings settings)
{
    tell([settings](BoardDatabase& database) { database.startLiveUpdates(settings); });
}

void BoardRequests::lookForChanges()
{
    tell([](BoardDatabase& database) { database.lookForChanges(); });
}

// tell is an ask whose result is thrown away. It counts as a read, so it never starts the
// long-write timer, but it stays in order with the other requests.
void BoardRequests::tell(std::function<void(BoardDatabase&)> work)
{
    ask<bool>(Kind::Read,
              [work = std::move(work)](BoardDatabase& database) {
                  work(database);
                  return true;
              },
              {});
}

quint64 BoardRequests::load(TaskSearch search, const QString& criterion)
{
    // The pre-increment makes load numbers start at 1. Raising m_newestLoad here also makes any
    // running load's abandon check return true at its next batch.
    const quint64 load = ++*m_newestLoad;
    ++m_loadsUnderWay;
    DatabaseThread* thread = m_thread.get();
    platform::Inbox* replies = m_replies;
    thread->requests().post([this, thread, replies, load, search, criterion, newest = m_newestLoad] {
        // The handover callbacks read this number to tag the rows they post.
        thread->setCurrentLoad(load);
        LoadOutcome outcome;
        platform::runReportingErrors([&] {
            outcome = thread->database().load(search, criterion, [thread, load, newest] {
                // A load also stops when the thread is stopping.
                return thread->isStopping() || newest->load() != load;
            });
        });
        // The boxes are taken even when the load raised, so they never carry over into the next
        // request's boxes.
        QList<platform::BoxRequest> boxes = thread->takeBoxes();
        // A load given up for a newer one failed for no one.
        if (outcome.abandoned)
            boxes.clear();
        replies->post([this, load, outcome, boxes] { onLoadFinished(load, outcome, boxes); });
    });
    return load;
}

void BoardRequests::onLoaded(quint64 load, const platform::RowBatch& rows)
{
    // Rows of any load older than the newest are dropped.
    if (load == m_newestLoad->load())
        emit rowsLoaded(load, rows);
}

void BoardRequests::onLoadFinished(quint64 load, const LoadOutcome& outcome,
                                   const QList<platform::BoxRequest>& boxes)
{
    // This is counted down for every load, superseded ones included, before the newest-load check.
    --m_loadsUnderWay;
    if (load != m_newestLoad->load())
        return;
    showBoxes(boxes);
    // holdsAllTasks is only trusted when the load succeeded.
    m_holdsAllTasks = outcome.ok && outcome.holdsAllTasks;
    emit loadFinished(load, outcome);
}

void BoardRequests::readAgain(const QStringList& keys)
{
    tell([keys](BoardDatabase& database) { database.readAgain(keys); });
}

void BoardRequests::taskCounts(bool quietly, std::function<void(std::optional<std::map<int, int>>)> answered)
{
    ask<std::optional<std::map<int, int>>>(
        Kind::Read, [quietly](BoardDatabase& database) { return database.taskCounts(quietly); },
        std::move(answered));
}

void BoardRequests::consultants(std::function<void(platform::RowBatch)> answered)
{
    ask<platform::RowBatch>(
        Kind::Read, [](BoardDatabase& database) { return database.consultants(); }, std::move(answered));
}

void BoardRequests::fetchAgent(const CurrentTask& task, std::function<void(platform::RowBatch)> answered)
{
    ask<platform::RowBatch>(
        Kind::Read, [task](BoardDatabase& database) { return database.fetchAgent(task); },
        std::move(answered));
}

void BoardRequests::fetchTaskForEdit(const CurrentTask& task, std::function<void(TaskForEdit)> answered)
{
    ask<TaskForEdit>(
        Kind::Read, [task](BoardDatabase& database) { return database.fetchTaskForEdit(task); },
        std::move(answered));
}

void BoardRequests::insertTask(const CurrentTask& task, std::function<void(bool)> answered)
{
    // As a Write, this is counted toward the long-write wait, and its boxes come before its
    // answer.
    ask<bool>(
        Kind::Write, [task](BoardDatabase& database) { return database.insertTask(task); },
        std::move(answered));
}

void BoardRequests::updateTask(const CurrentTask& task, std::function<void(std::optional<int>)> answered)
{
    ask<std::optional<int>>(
        Kind::Write, [task](BoardDatabase& database) { return database.updateTask(task); },
        std::move(answered));
}

void BoardRequests::deleteTask(const CurrentTask& task, std::function<void(bool)> answered)
{
    ask<bool>(
        Kind::Write, [task](BoardDatabase& database) { return database.deleteTask(task); },
        std::move(answered));
}

void BoardRequests::writeCards(const std::optional<DropGuard>& guard, const QList<CardWrite>& writes,
                               std::function<void(MoveOutcome)> answered)
{
    // WriteToldAfter: the caller hears the outcome before any box the write asked for is shown.
    ask<MoveOutcome>(
        Kind::WriteToldAfter,
        [guard, writes](BoardDatabase& database) { return database.writeCards(guard, writes); },
        std::move(answered));
}

void BoardRequests::deleteTaskIfUnchanged(const QList<platform::DataSet::FieldValue>& asRead,
                                          std::function<void(WriteResult)> answered)
{
    ask<WriteResult>(
        Kind::WriteToldAfter,
        [asRead](BoardDatabase& database) { return database.deleteTaskIfUnchanged(asRead); },
        std::move(answered));
}

void BoardRequests::insertTaskAgain(const QList<platform::DataSet::FieldValue>& row,
                                    std::function<void(WriteResult)> answered)
{
    ask<WriteResult>(
        Kind::WriteToldAfter, [row](BoardDatabase& database) { return database.insertTaskAgain(row); },
        std::move(answered));
}

void BoardRequests::letterTemplates(std::function<void(std::optional<platform::RowBatch>)> answered)
{
    ask<std::optional<platform::RowBatch>>(
        Kind::Read, [](BoardDatabase& database) { return database.letterTemplates(); }, std::move(answered));
}

void BoardRequests::letter(const QString& letterGuid,
                           std::function<void(std::optional<LetterTemplate>)> answered)
{
    ask<std::optional<LetterTemplate>>(
        Kind::Read, [letterGuid](BoardDatabase& database) { return database.letter(letterGuid); },
        std::move(answered));
}

void BoardRequests::sessionId(std::function<void(int)> answered)
{
    ask<int>(
        Kind::Read, [](BoardDatabase& database) { return database.sessionId(); }, std::move(answered));
}

} // namespace store
