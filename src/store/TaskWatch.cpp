/*
 * Keeps an open board in step with changes written elsewhere, by polling or listening according to
 * the database. start chooses the means once. SQLite polls its data version, SQL Server polls a
 * count and checksum of the company's tasks, and PostgreSQL listens on the company's channel; a
 * second timer polls the checksum for other programs' writes. Each trigger either adds keys to
 * m_keys or sets m_allRows, and applyChanges turns them into one reread of the cards, by key or in
 * full, handed to the set's row reader. Failures and lost connections set a health value that
 * statusText reports.
 */
#include "TaskWatch.h"

#include "KanbanStatements.h"
#include "KBDataModule.h"
#include "LiveStatements.h"
#include "TaskCounts.h"
#include "TaskNotices.h"

#include "platform/DatabaseWait.h"
#include "platform/DataVersion.h"
#include "platform/Notifications.h"
#include "platform/RowCursor.h"

#include <exception>

namespace store {

using platform::Connection;
using platform::Dialect;
using platform::ParamType;

namespace {

QString seconds(std::chrono::milliseconds interval)
{
    // The result shows up to four significant digits: 30000 ms gives "30" and 1500 gives "1.5".
    return QString::number(double(interval.count()) / 1000, 'g', 4);
}

} // namespace

std::optional<std::chrono::milliseconds> colleaguesCheckInterval(Dialect dialect,
                                                                 const LiveUpdateSettings& settings)
{
    // PostgreSQL gets no timer because it listens. A zero or negative setting turns the check off
    // for every database.
    if (settings.colleagues.count() <= 0 || dialect == Dialect::Postgres)
        return std::nullopt;
    // SQLite uses the fixed sqliteInterval whatever the setting, as long as the setting is above
    // zero.
    return dialect == Dialect::Sqlite ? TaskWatch::sqliteInterval : settings.colleagues;
}

TaskWatch::TaskWatch(TKBDataModule& module, const WorkContext& work, LiveUpdateSettings settings,
                     QObject* parent)
    : QObject(parent), m_module(module), m_work(work), m_settings(settings)
{
    connect(&m_colleaguesTimer, &QTimer::timeout, this, &TaskWatch::checkColleagues);
    connect(&m_otherProgramsTimer, &QTimer::timeout, this, &TaskWatch::checkOtherPrograms);
    // The timer fires once. Notices that arrive while it runs wait for the single applyChanges it
    // ends in.
    m_gatherTimer.setSingleShot(true);
    m_gatherTimer.setInterval(gatherTime);
    connect(&m_gatherTimer, &QTimer::timeout, this, &TaskWatch::applyChanges);
    connect(&m_sessionTimer, &QTimer::timeout, this, &TaskWatch::checkSession);
    connect(&m_module.ADOKbConnect, &Connection::stateChanged, this, &TaskWatch::onConnectionState);
}

TaskWatch::~TaskWatch() = default;

bool TaskWatch::checksumForColleagues() const
{
    return m_module.ADOKbConnect.dialect() == Dialect::SqlServer;
}

void TaskWatch::start()
{
    // start runs only once per object, and only on an open connection; a call that returns here
    // early can be repeated later.
    if (m_started || !m_module.DbConnected() || !m_module.ADOKbConnect.isOpen())
        return;
    m_started = true;
    const Dialect dialect = m_module.ADOKbConnect.dialect();
    if (const auto interval = colleaguesCheckInterval(dialect, m_settings))
        m_colleaguesTimer.start(*interval);
    // Where colleagues' boards are asked the database, that check sees other programs' changes too.
    if (otherProgramsOn() && (!colleaguesOn() || dialect == Dialect::Postgres))
        m_otherProgramsTimer.start(m_settings.otherPrograms);

    const platform::UnmarkedWaits background;
    try {
        if (colleaguesOn() && dialect == Dialect::Postgres) {
            m_listener = std::make_unique<platform::NotificationListener>(m_module.ADOKbConnect,
                                                                          taskChannel(m_work.CompanyCode));
            connect(m_listener.get(), &platform::NotificationListener::notified, this,
                    &TaskWatch::onNotified);
            connect(m_listener.get(), &platform::NotificationListener::listeningAgain, this,
                    &TaskWatch::onListeningAgain);
            m_sessionTimer.start(sessionInterval);
            // A failed first listen keeps the listener in place. If the other-programs timer runs,
            // checkOtherPrograms listens again on each tick and, on success, rereads every row.
            if (!m_listener->listen())
                setHealth(Health::Failing, m_listener->errorText());
        }
        // This first reading is the baseline; without it, the first check reads every row.
        if (m_colleaguesTimer.isActive() && dialect == Dialect::Sqlite)
            m_dataVersion = readDataVersion();
        // The checksum is read when either timer compares checksums, so the first tick compares
        // against this value.
        if (m_otherProgramsTimer.isActive() || (m_colleaguesTimer.isActive() && checksumForColleagues()))
            m_checksum = readChecksum();
    } catch (const std::exception& error) {
        failed(error);
    }
    emit statusTextChanged();
}

QString TaskWatch::statusText() const
{
    if (!m_started)
        return {};
    switch (m_health) {
    case Health::Paused:
        return QStringLiteral("Live updates paused: the connection is lost");
    case Health::Failing:
        return QStringLiteral("Live updates failed: ") + m_failure;
    case Health::Working:
        break;
    }
    if (!colleaguesOn() && !otherProgramsOn())
        return QStringLiteral("Live updates off: Refresh shows others' changes");
    if (!colleaguesOn())
        return QStringLiteral("Live updates every %1 s").arg(seconds(m_settings.otherPrograms));
    // Only PostgreSQL has a listener. Elsewhere the colleagues' check asks the database itself, so
    // other programs' changes are still seen.
    if (!otherProgramsOn() && m_listener)
        return QStringLiteral("Other programs' changes show at Refresh");
    return {};
}

void TaskWatch::readAgain(const QStringList& keys)
{
    for (const QString& key : keys)
        m_keys.insert(key);
    // Unlike onNotified, this restarts a running timer, which puts the reread off by gatherTime.
    m_gatherTimer.start();
}

void TaskWatch::checkColleagues()
{
    if (!m_started || !colleaguesOn())
        return;
    // PostgreSQL takes neither branch, since its colleagues timer never starts.
    if (m_module.ADOKbConnect.dialect() == Dialect::Sqlite)
        check(m_dataVersion, &TaskWatch::readDataVersion);
    else if (checksumForColleagues())
        check(m_checksum, &TaskWatch::readChecksum);
}

void TaskWatch::checkOtherPrograms()
{
    if (!m_started || !otherProgramsOn())
        return;
    // A listener that lost its session is restarted here, on the other-programs tick.
    if (m_listener && !m_listener->isListening()) {
        const platform::UnmarkedWaits background;
        try {
            // Whatever colleagues changed while no one listened is read with every row.
            if (m_listener->listen())
                m_allRows = true;
        } catch (const std::exception& error) {
            failed(error);
            return;
        }
    }
    check(m_checksum, &TaskWatch::readChecksum);
}

void TaskWatch::checkSession()
{
    // This runs only on PostgreSQL, because m_sessionTimer is started only in start's PostgreSQL
    // branch, after the listener is made.
    if (m_listener->sessionEnded() && m_module.ADOKbConnect.state() == Connection::State::Open)
        check(m_checksum, &TaskWatch::readChecksum);
}

template <typename Value> void TaskWatch::check(std::optional<Value>& seen, Value (TaskWatch::*read)())
{
    const platform::UnmarkedWaits background;
    try {
        // A read that throws leaves seen and m_allRows as they were.
        const Value now = (this->*read)();
        // Without a value seen before, nothing tells what changed since the cards were read.
        if (!seen || *seen != now)
            m_allRows = true;
        // seen moves on only when the changes were applied. If the reread is put off by an open
        // transaction, the next check compares against the old value and still reads every row.
        if (applyChanges())
            seen = now;
    } catch (const std::exception& error) {
        failed(error);
    }
}

long long TaskWatch::readDataVersion()
{
    return platform::dataVersion(m_module.ADOKbConnect);
}

TaskWatch::Checksum TaskWatch::readChecksum()
{
    platform::Query checksum(m_module.ADOKbConnect);
    checksum.setText(statements::taskChecksum());
    checksum.setParam(QStringLiteral("PCoId"), m_work.CompanyCode, ParamType::Text);
    checksum.open();
    // Both values are compared together, so a change to either one counts as a change.
    return {checksum.fieldByName(QStringLiteral("TaskCount")),
            checksum.fieldByName(QStringLiteral("TaskChecksum"))};
}

void TaskWatch::onNotified(const QString& key)
{
    // Keys are collected in a set, so a task changed several times before the timer fires is read
    // once.
    m_keys.insert(key);
    // A running timer is not restarted, so a steady stream of notices is still read every
    // gatherTime instead of being put off.
    if (!m_gatherTimer.isActive())
        m_gatherTimer.start();
}

void TaskWatch::onListeningAgain(bool listening)
{
    if (!listening) {
        // A failed resume stays Failing, and succeeded will not clear it while the listener is
        // down.
        setHealth(Health::Failing, m_listener->errorText());
        return;
    }
    // Notices sent during the gap were lost, so every row is read.
    m_allRows = true;
    m_gatherTimer.start();
}

void TaskWatch::onConnectionState(Connection::State state)
{
    if (!m_started)
        return;
    if (state == Connection::State::Lost) {
        // Notifications sent meanwhile are lost with the session, and a new connection counts the file's
        // changes anew: every row is read again once it is back.
        m_allRows = true;
        // Dropping the version gives the next SQLite check nothing to compare against, so it reads
        // every row even if the new connection reports the same number.
        m_dataVersion.reset();
        setHealth(Health::Paused);
    } else if (state == Connection::State::Open && m_health == Health::Paused) {
        // Only a Paused board turns back to Working on reconnect; a Failing one keeps its message.
        setHealth(Health::Working);
    }
}

bool TaskWatch::applyChanges()
{
    m_gatherTimer.stop();
    // Having nothing to read still counts as a success and may clear a failure.
    if (m_keys.isEmpty() && !m_allRows) {
        succeeded();
        return true;
    }
    platform::DataSet& cards = m_module.ADOKBDataSet;
    if (!cards.isOpen() || !cards.rowReader()) {
        // No cards are shown: the next load reads them all.
        m_keys.clear();
        m_allRows = false;
        // This returns true, so the check that called it still takes its new value as seen.
        return true;
    }
    // Never inside a transaction of the board's own, which a box may hold open while it waits.
    if (m_module.ADOKbConnect.inTransaction()) {
        // The reread is tried again after gatherTime. Returning false keeps a check from taking
        // its new value as seen.
        m_gatherTimer.start();
        return false;
    }
    const platform::UnmarkedWaits background;
    try {
        // Keys are read directly only when the set holds every task and at most mostKeysRead (200)
        // keys are waiting. With 201 keys, a search's rows, or a pending full reread, the cards'
        // own statement runs again.
        if (!m_allRows && m_module.HoldsAllTasks() && m_keys.size() <= statements::mostKeysRead)
            readRows(QStringList(m_keys.cbegin(), m_keys.cend()));
        else
            readRows(std::nullopt);
    } catch (const std::exception& error) {
        failed(error);
        return false;
    }
    // These are cleared only after a read that went through, so a failed read keeps the keys for
    // the next try.
    m_keys.clear();
    m_allRows = false;
    succeeded();
    emit tasksChanged();
    return true;
}

void TaskWatch::readRows(const std::optional<QStringList>& keys)
{
    platform::RowReader* reader = m_module.ADOKBDataSet.rowReader();
    const auto hand = [&](platform::RowCursor& rows) { reader->readChangedRows(rows, keys); };
    if (!keys) {
        // The cards' own statement, with its values, whatever search it is.
        platform::Query again(m_module.ADOKBDataSet.command());
        again.read(hand);
        return;
    }
    platform::Query byKey(m_module.ADOKbConnect);
    byKey.setText(statements::tasksByKey(int(keys->size())));
    byKey.setParam(QStringLiteral("PCoId"), m_work.CompanyCode, ParamType::Text);
    for (qsizetype i = 0; i < keys->size(); ++i)
        byKey.setParam(QStringLiteral("PKey%1").arg(i), keys->at(i), ParamType::Text);
    byKey.read(hand);
}

// The statistics run on a query of their own. A failure sets the health and returns no counts.
std::optional<std::map<int, int>> TaskWatch::taskCounts()
{
    const platform::UnmarkedWaits background;
    try {
        platform::Query statistics(m_module.ADOKbConnect);
        statistics.setText(statements::taskStatistics());
        statistics.setParam(QStringLiteral("PCoId"), m_work.CompanyCode, ParamType::Text);
        statistics.open();
        return readTaskCounts(statistics);
    } catch (const std::exception& error) {
        failed(error);
        return std::nullopt;
    }
}

void TaskWatch::succeeded()
{
    if (m_listener && !m_listener->isListening())
        return; // still failing: nothing listens for colleagues' changes
    setHealth(Health::Working);
}

void TaskWatch::failed(const std::exception& error)
{
    // A lost connection shows as a pause with no message; any other error shows only the first
    // line of its text.
    if (m_module.ADOKbConnect.state() == Connection::State::Lost)
        setHealth(Health::Paused);
    else
        setHealth(Health::Failing, QString::fromStdString(error.what()).section(QLatin1Char('\n'), 0, 0));
}

void TaskWatch::setHealth(Health health, const QString& failure)
{
    // A signal is emitted only on a real change, so repeated failures with the same message do not
    // signal again.
    if (m_health == health && m_failure == failure)
        return;
    m_health = health;
    m_failure = failure;
    emit statusTextChanged();
}

} // namespace store
