#include "DatabaseThread.h"

#include "KBDataModule.h"

#include "platform/DatabaseWait.h"
#include "platform/Inbox.h"

namespace store {

DatabaseThread::DatabaseThread(QString programFolder, BoardDatabase::Handover handover)
    : m_programFolder(std::move(programFolder)), m_handover(std::move(handover)),
      m_requests(new platform::Inbox)
{
    setObjectName(QStringLiteral("board database"));
    m_requests->moveToThread(this);
}

DatabaseThread::~DatabaseThread()
{
    stop();
    const std::lock_guard lock(m_connectionMutex);
}

void DatabaseThread::run()
{
    // Nothing here is the user's wait: the window shows its own signs of work.
    const platform::UnmarkedWaits background;
    m_boxes = std::make_unique<platform::RecordedBoxes>();
    m_database = std::make_unique<BoardDatabase>(m_programFolder, m_handover);
    {
        const std::lock_guard lock(m_connectionMutex);
        m_connection = &m_database->module().ADOKbConnect;
    }
    exec();
    // Held to the end: the destructor takes it too, so that the order of this teardown before the members'
    // destruction rests on a lock of ours, not only on QThread::wait(), whose locks a sanitizer cannot see.
    const std::lock_guard lock(m_connectionMutex);
    m_connection = nullptr;
    m_database.reset();
    m_boxes.reset();
    delete m_requests;
    m_requests = nullptr;
}

void DatabaseThread::stop()
{
    if (!isRunning()) {
        if (!isFinished() && m_requests) {
            delete m_requests; // never started
            m_requests = nullptr;
        }
        return;
    }
    m_stopping = true;
    m_requests->close();
    {
        const std::lock_guard lock(m_connectionMutex);
        if (m_connection)
            m_connection->interruptFromAnyThread();
    }
    // Posted, so that it ends the event loop even when that has not begun yet.
    QMetaObject::invokeMethod(
        m_requests, [] { QThread::currentThread()->quit(); }, Qt::QueuedConnection);
    wait();
}

} // namespace store
