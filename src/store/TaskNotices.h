#pragma once

#include <QString>

namespace platform {
class Connection;
}

namespace store {

// The channel on which the boards of one company tell each other that a task changed. Company codes
// that compare equal, as the database compares them (without regard to case), name the same channel.
QString taskChannel(const QString& companyCode);

// Tells the company's other boards that the task with key was added, changed or deleted; sent inside
// the write's transaction, so that they hear of it only once it is committed. Nothing is sent where
// the database passes no notifications: there the boards ask the database themselves.
void noticeTaskChange(platform::Connection& connection, const QString& companyCode, const QString& key);

} // namespace store
