/*
 * Lets another thread stop a lock wait or a running statement through the native SQLite or libpq
 * handle under Qt's driver. attach reads the handle and, for SQLite, installs sqliteBusy as the
 * busy handler, which sleeps in SQLite-like steps until the lock timeout or an interrupt; for
 * PostgreSQL it keeps a cancel object. interrupt sets an atomic flag, then under the mutex
 * interrupts SQLite or sends the cancel. detach clears both under the same mutex, so interrupt
 * never uses a freed cancel object, and attach detaches first so reattaching frees the earlier
 * one.
 */
#include "ConnectionInterrupt.h"

#include <QSqlDatabase>
#include <QSqlDriver>
#include <QVariant>

#include <libpq-fe.h>
#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <thread>

namespace platform {

namespace {

// SQLite's own steps between tries, so that a brief lock costs a brief wait.
constexpr std::array<int, 12> sqliteWaitSteps{1, 2, 5, 10, 15, 20, 25, 25, 25, 50, 50, 100};
// Sleeps are cut into slices of at most this many milliseconds, so an interrupt ends even a 100 ms
// step within about 10 ms.
constexpr int sqliteStepSlice = 10;

// How long the tries before try number count slept in all, in milliseconds.
long long sleptBefore(int count)
{
    // Tries past the table's end repeat its last step: sleptBefore(3) is 1+2+5 = 8,
    // sleptBefore(13) is 328 for the whole table plus 100 = 428.
    long long slept = 0;
    for (int i = 0; i < count; ++i)
        slept += sqliteWaitSteps[std::min<std::size_t>(std::size_t(i), sqliteWaitSteps.size() - 1)];
    return slept;
}

} // namespace

ConnectionInterrupt::~ConnectionInterrupt()
{
    detach();
}

bool ConnectionInterrupt::attach(QSqlDatabase& db, std::chrono::milliseconds lockTimeout)
{
    detach();
    const QVariant handle = db.driver()->handle();
    const std::lock_guard lock(m_mutex);
    m_lockTimeout = lockTimeout;
    // A handle of any other driver keeps neither pointer, and attach still succeeds with nothing
    // to interrupt.
    if (qstrcmp(handle.typeName(), "sqlite3*") == 0) {
        auto* sqlite = *static_cast<sqlite3* const*>(handle.data());
        if (!sqlite || sqlite3_busy_handler(sqlite, &ConnectionInterrupt::sqliteBusy, this) != SQLITE_OK)
            return false;
        m_sqlite = sqlite;
    } else if (qstrcmp(handle.typeName(), "pg_conn*") == 0) { // Qt's name for PGconn*
        if (auto* connection = *static_cast<PGconn* const*>(handle.data()))
            m_pgCancel = PQgetCancel(connection);
    }
    return true;
}

void ConnectionInterrupt::detach()
{
    const std::lock_guard lock(m_mutex);
    m_sqlite = nullptr;
    if (m_pgCancel)
        PQfreeCancel(static_cast<PGcancel*>(m_pgCancel));
    m_pgCancel = nullptr;
}

void ConnectionInterrupt::interrupt()
{
    // The flag is set before the mutex is taken; the busy handler reads it without the mutex at
    // every slice.
    m_interrupted = true;
    const std::lock_guard lock(m_mutex);
    if (m_sqlite)
        sqlite3_interrupt(static_cast<sqlite3*>(m_sqlite));
    if (m_pgCancel) {
        // The cancel's error text is not used.
        std::array<char, 256> error{};
        PQcancel(static_cast<PGcancel*>(m_pgCancel), error.data(), int(error.size()));
    }
}

int ConnectionInterrupt::sqliteBusy(void* self, int count)
{
    auto* interrupt = static_cast<ConnectionInterrupt*>(self);
    // Read without the mutex: set on this same thread before any statement could wait.
    const long long timeout = interrupt->m_lockTimeout.count();
    const long long slept = sleptBefore(count);
    // Returning 0 makes SQLite give up and report the lock as busy; 1 makes it try again.
    if (interrupt->isInterrupted() || slept >= timeout)
        return 0;
    const int step = sqliteWaitSteps[std::min<std::size_t>(std::size_t(count), sqliteWaitSteps.size() - 1)];
    // The last step is shortened to the time left: with a 20 ms timeout at try 4, 18 ms are
    // already slept, so it sleeps 2 ms instead of 15.
    long long left = std::min<long long>(step, timeout - slept);
    while (left > 0 && !interrupt->isInterrupted()) {
        const long long slice = std::min<long long>(left, sqliteStepSlice);
        std::this_thread::sleep_for(std::chrono::milliseconds(slice));
        left -= slice;
    }
    return interrupt->isInterrupted() ? 0 : 1;
}

} // namespace platform
