#pragma once

#include <QString>

#include <atomic>
#include <chrono>
#include <mutex>

class QSqlDatabase;

namespace platform {

// What the C libraries under Qt's drivers offer and Qt does not: a wait for another session's lock and a
// running statement that stop when another thread asks. Attached on the connection's own thread each time
// it opens; interrupt() may be called from any thread.
class ConnectionInterrupt
{
public:
    ConnectionInterrupt() = default;
    ~ConnectionInterrupt();
    ConnectionInterrupt(const ConnectionInterrupt&) = delete;
    ConnectionInterrupt& operator=(const ConnectionInterrupt&) = delete;

    // Takes db's native handle. On SQLite it also bounds each wait for a lock to lockTimeout (SQLite's own
    // busy timeout cannot be stopped early); false when that could not be set.
    bool attach(QSqlDatabase& db, std::chrono::milliseconds lockTimeout);
    void detach();

    // Stops the statement running now, and every wait for a lock from now on, which then fails.
    void interrupt();
    bool isInterrupted() const { return m_interrupted.load(); }

private:
    static int sqliteBusy(void* self, int count);

    std::mutex m_mutex;
    void* m_sqlite = nullptr;   // sqlite3*
    void* m_pgCancel = nullptr; // PGcancel*
    std::atomic<bool> m_interrupted{false};
    std::chrono::milliseconds m_lockTimeout{0};
};

} // namespace platform
