#pragma once

#include <QObject>

#include <deque>
#include <functional>
#include <mutex>

namespace platform {

// Work for the thread this object lives in, posted from any thread: run there one item per turn of that
// thread's event loop, in the order posted. Items carry plain values only. The queue's own mutex, not Qt's
// event queue, hands each item over, so a race detector sees every hand-over.
class Inbox : public QObject
{
    Q_OBJECT
public:
    using Item = std::function<void()>;

    explicit Inbox(QObject* parent = nullptr) : QObject(parent) {}

    void post(Item item);
    // Items posted and not yet run.
    std::size_t waiting() const;
    // Runs nothing more: what is waiting is dropped and later posts are ignored.
    void close();

    // While it returns true, items wait (a box is open on the window's thread, say); checked again after a
    // short while.
    void setHoldWhile(std::function<bool()> hold) { m_holdWhile = std::move(hold); }

private:
    void runNext();
    void wake();

    mutable std::mutex m_mutex;
    std::deque<Item> m_items;
    bool m_closed = false;
    bool m_woken = false;
    std::function<bool()> m_holdWhile; // read on this object's thread only
};

} // namespace platform
