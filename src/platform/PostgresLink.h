#pragma once

#include "RowCursor.h"

#include <QList>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlRecord>
#include <QString>
#include <QVariant>
#include <QVector>

#include <memory>

// PostgreSQL's own protocol under Qt's driver, on the driver's connection. Qt's driver prepares each
// statement with values by name and drops it again: three round trips for one. Here a statement goes with
// its values bound in one round trip, and several statements in one round trip where none needs another's
// answer. Values read come back as Qt's driver gives them.
namespace platform::postgres {

// A statement in numbered-parameter form ($1, $2, ...), with the value of each number in turn.
struct BoundStatement
{
    QString text;
    QVariantList values; // a null or invalid value goes as NULL
};

struct Answer
{
    QVector<QSqlRecord> rows;
    int rowsAffected = 0;
    QString commandStatus; // "COMMIT", "UPDATE 1", ...
};

// Whether db is a PostgreSQL connection of Qt's driver.
bool isPostgres(const QSqlDatabase& db);

// Whether the session still stands as far as can be told without a round trip: what the server sent while
// the connection was idle (its goodbye) is read.
bool sessionStands(QSqlDatabase& db);

// Sends statements in one round trip and reads every answer, one for each statement; false with the first
// failure's error, after which none of the later statements ran.
bool exchange(QSqlDatabase& db, const QList<BoundStatement>& statements, QList<Answer>& answers,
              QSqlError& error);

// The rows of one statement as the server sends them, one at a time, held nowhere.
class StreamedRows final : public RowCursor
{
public:
    // Sends statement; nothing, with the error, when it failed before its first row.
    static std::unique_ptr<StreamedRows> start(QSqlDatabase& db, const BoundStatement& statement,
                                               QSqlError& error);
    ~StreamedRows() override;
    StreamedRows(const StreamedRows&) = delete;
    StreamedRows& operator=(const StreamedRows&) = delete;

    bool next() override;
    int indexOf(const QString& name) const override { return m_fields.indexOf(name); }
    QVariant value(int position) const override;
    QStringList fieldNames() const override;

private:
    StreamedRows(const QSqlDatabase& db, void* connection);
    // The server's next row: false at the end of the rows; raises DatabaseError on a failure.
    bool take();
    // As take: 1 for a row, 0 at the end, -1 with error on a failure.
    int read(QSqlError& error);
    void finish();

    QSqlDatabase m_db;         // a handle, for the driver
    void* m_connection;        // PGconn*
    void* m_current = nullptr; // PGresult* of the current row
    void* m_ahead = nullptr;   // PGresult* of the first row, read before the cursor was handed out
    bool m_done = false;
    QSqlRecord m_fields;
};

} // namespace platform::postgres
