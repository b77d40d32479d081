#pragma once

#include <QString>

#include <functional>

namespace platform {

class Connection;

// The statement pattern: opens the connection (keeping it open) and begins a transaction,
// both outside the guard so their errors reach the uncaught-error handler; then runs body and
// commits. An error there rolls back and shows failureMessage followed by the error's text.
// Returns whether body and commit succeeded.
bool runInTransaction(Connection& connection, const QString& failureMessage,
                      const std::function<void()>& body);

// A read of one statement, consistent without a transaction around it: as runInTransaction (the connection
// opened outside the guard, a failure shown alike), without a begin and a commit to wait for.
bool runReading(Connection& connection, const QString& failureMessage, const std::function<void()>& body);

// The result-set pattern: runs body; an error shows failureMessage followed by the error's
// text. Returns whether body succeeded.
bool runReportingFailure(const QString& failureMessage, const std::function<void()>& body);

} // namespace platform
