#pragma once

#include "BoardDatabase.h"

#include "platform/Dialogs.h"

#include <QThread>

#include <atomic>
#include <memory>
#include <mutex>

namespace platform {
class Connection;
class Inbox;
} // namespace platform

namespace store {

// The thread of the board's database side: its event loop runs what is posted to requests(), one item at a
// time, and the BoardDatabase is made, used and destroyed on it, so that its connection never leaves it.
class DatabaseThread : public QThread
{
public:
    DatabaseThread(QString programFolder, BoardDatabase::Handover handover);
    ~DatabaseThread() override;

    // Lives on this thread; post from any.
    platform::Inbox& requests() { return *m_requests; }

    // On this thread only, inside a posted item.
    BoardDatabase& database() { return *m_database; }
    QList<platform::BoxRequest> takeBoxes() { return m_boxes->take(); }
    // The load whose cards the changes read now concern.
    quint64 currentLoad() const { return m_currentLoad; }
    void setCurrentLoad(quint64 load) { m_currentLoad = load; }

    // From any thread: whatever waits is dropped, what runs is interrupted, and the thread ends once its
    // item returns; waits for it.
    void stop();
    bool isStopping() const { return m_stopping.load(); }

protected:
    void run() override;

private:
    const QString m_programFolder;
    BoardDatabase::Handover m_handover;
    platform::Inbox* m_requests;
    std::unique_ptr<BoardDatabase> m_database;
    std::unique_ptr<platform::RecordedBoxes> m_boxes;
    quint64 m_currentLoad = 0;
    std::atomic<bool> m_stopping{false};
    std::mutex m_connectionMutex;
    platform::Connection* m_connection = nullptr; // while the database side exists
};

} // namespace store
