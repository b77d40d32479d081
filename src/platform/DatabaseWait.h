#pragma once

#include <functional>

namespace platform {

// Marks the time the program waits for the database: connecting, a statement, a transaction's end.
// The database layer knows no windows; the program's GUI installs the indicator that shows it (a busy
// cursor). Waits nest: the indicator hears of the outermost only. Only waits on the thread that installed
// the indicator are marked: a thread of database work of its own keeps the window free and marks none.
class DatabaseWait
{
public:
    DatabaseWait();
    ~DatabaseWait();
    DatabaseWait(const DatabaseWait&) = delete;
    DatabaseWait& operator=(const DatabaseWait&) = delete;

    // Called with true when a wait begins and false when it ends, for waits on the calling thread; an empty
    // function removes it.
    static void setIndicator(std::function<void(bool waiting)> indicator);

private:
    bool m_marked;
};

// While one is alive, waits are not marked: the program's own checks in the background, which the
// user did not ask for and should not see as a busy cursor every time.
class UnmarkedWaits
{
public:
    UnmarkedWaits();
    ~UnmarkedWaits();
    UnmarkedWaits(const UnmarkedWaits&) = delete;
    UnmarkedWaits& operator=(const UnmarkedWaits&) = delete;
};

} // namespace platform
