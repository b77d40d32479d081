/*
 * Queues callables under a mutex and runs them on the object's thread, one for each queued runNext
 * call. m_woken keeps at most one runNext pending: post queues a wake only when none is pending,
 * and runNext queues the next one before it runs its item.
 */
#include "Inbox.h"

#include <QMetaObject>
#include <QTimer>

namespace platform {

namespace {

constexpr int holdRetryMs = 20;

} // namespace

void Inbox::post(Item item)
{
    {
        const std::lock_guard lock(m_mutex);
        if (m_closed)
            return;
        m_items.push_back(std::move(item));
        // A runNext is already pending, and it will reach this item.
        if (m_woken)
            return;
        m_woken = true;
    }
    wake();
}

std::size_t Inbox::waiting() const
{
    const std::lock_guard lock(m_mutex);
    return m_items.size();
}

void Inbox::close()
{
    const std::lock_guard lock(m_mutex);
    m_closed = true;
    m_items.clear();
}

void Inbox::wake()
{
    QMetaObject::invokeMethod(this, &Inbox::runNext, Qt::QueuedConnection);
}

void Inbox::runNext()
{
    // m_woken stays true while items are held, so posts made meanwhile queue no extra runNext.
    if (m_holdWhile && m_holdWhile()) {
        QTimer::singleShot(holdRetryMs, this, &Inbox::runNext);
        return;
    }
    Item item;
    bool more = false;
    {
        const std::lock_guard lock(m_mutex);
        if (m_items.empty()) {
            m_woken = false;
            return;
        }
        item = std::move(m_items.front());
        m_items.pop_front();
        more = !m_items.empty();
        m_woken = more;
    }
    // The rest wait for the next turn, so that timers, sockets and input come in between.
    if (more)
        wake();
    // The item runs outside the lock, so it may post again without deadlocking.
    item();
}

} // namespace platform
