#include "DatabaseWait.h"

#include <QThread>

#include <atomic>

namespace platform {

namespace {

// The indicator shows on the thread that installed it, the window's; waits of other threads (the board's
// database thread) mark nothing.
std::function<void(bool)>& indicator()
{
    static std::function<void(bool)> installed;
    return installed;
}

std::atomic<QThread*> indicatorThread{nullptr};
thread_local int depth = 0;
thread_local int unmarkedDepth = 0;

bool marksHere()
{
    return unmarkedDepth == 0 && indicatorThread.load() == QThread::currentThread();
}

} // namespace

DatabaseWait::DatabaseWait() : m_marked(marksHere())
{
    if (m_marked && depth++ == 0 && indicator())
        indicator()(true);
}

DatabaseWait::~DatabaseWait()
{
    if (m_marked && --depth == 0 && indicator())
        indicator()(false);
}

void DatabaseWait::setIndicator(std::function<void(bool waiting)> newIndicator)
{
    indicator() = std::move(newIndicator);
    indicatorThread = indicator() ? QThread::currentThread() : nullptr;
}

UnmarkedWaits::UnmarkedWaits()
{
    ++unmarkedDepth;
}

UnmarkedWaits::~UnmarkedWaits()
{
    --unmarkedDepth;
}

} // namespace platform
