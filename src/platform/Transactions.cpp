/*
 * Wraps a body in the program's error patterns: an error from body ends in an error box and a
 * false result. Opening the connection and beginning the transaction stay outside the try, so
 * their errors travel on to the caller.
 */
#include "Transactions.h"

#include "Connection.h"
#include "Dialogs.h"

#include <exception>

namespace platform {

bool runInTransaction(Connection& connection, const QString& failureMessage,
                      const std::function<void()>& body)
{
    connection.open();
    connection.setKeepConnection(true);
    connection.beginTrans();
    try {
        body();
        connection.commitTrans();
        return true;
    } catch (const std::exception& error) {
        // The text is taken before rolling back, since the rollback itself may raise.
        const QString text = QString::fromStdString(error.what());
        try {
            // Rolled back only while a transaction is still open, so a failed commit or a dropped
            // link raises no second error.
            if (connection.inTransaction())
                connection.rollbackTrans();
        } catch (const std::exception&) {
            // The server has already ended the transaction (a lost connection); nothing is left to undo.
        }
        Dialogs::error(failureMessage + text);
        return false;
    }
}

bool runReading(Connection& connection, const QString& failureMessage, const std::function<void()>& body)
{
    connection.open();
    connection.setKeepConnection(true);
    return runReportingFailure(failureMessage, body);
}

bool runReportingFailure(const QString& failureMessage, const std::function<void()>& body)
{
    try {
        body();
        return true;
    } catch (const std::exception& error) {
        Dialogs::error(failureMessage + QString::fromStdString(error.what()));
        return false;
    }
}

} // namespace platform
