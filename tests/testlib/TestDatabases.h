#pragma once

#include "DemoDatabase.h"

#include <QMetaType>
#include <QSqlDatabase>
#include <QSqlRecord>
#include <QString>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace testlib {

// The engines every store and updater test runs on.
enum class Backend
{
    Sqlite,
    Postgres
};

using Content = demodb::Content;

QString backendName(Backend backend);

// Data-table helpers. addBackendRows() adds the column "backend" with the rows "sqlite" and "postgres";
// to combine the backend with other columns, call addBackendColumn() first, then add the other columns
// and stream their values after newBackendRow(), whose row is named after its backend and then tag.
void addBackendColumn();
QTestData& newBackendRow(const char* tag, Backend backend);
void addBackendRows();

// PostgreSQL is reached through VELORA_TEST_PG="host:port" (user postgres, no password).
bool postgresAvailable();
// VELORA_TEST_PG as host and port; false when unset or malformed.
bool postgresServer(QString* host, int* port);
QString postgresSkipReason();

// Restarts the server of VELORA_TEST_PG the fast way, ending every session on it; only for a test that
// runs alone. Needs VELORA_TEST_PG_DIR and VELORA_TEST_PG_BIN from scripts/postgres-for-tests.sh; false
// with the reason otherwise.
bool restartPostgres(QString* error);

// The columns of a table, looked up as a statement names it (PostgreSQL's catalogue holds unquoted names
// in lower case, so QSqlDatabase::record() would miss them there); empty when there is no such table.
QSqlRecord tableColumns(const QSqlDatabase& db, const QString& table);

// A brand-new database for one test: an SQLite file in a temporary folder, or a PostgreSQL database
// created under a unique name and dropped again by the destructor. Filled with the demo rows, or only
// the empty tables. A failure to create it fails the running test; isValid() then returns false.
// What the database's text says when a statement gave up waiting for a lock another session holds.
QString lockFailureText(Backend backend);

class FreshDatabase
{
public:
    explicit FreshDatabase(Backend backend, Content content = Content::Demo);
    ~FreshDatabase();
    FreshDatabase(const FreshDatabase&) = delete;
    FreshDatabase& operator=(const FreshDatabase&) = delete;

    bool isValid() const { return m_error.isEmpty(); }
    QString errorString() const { return m_error; }

    // An OLE DB initialisation string that platform::Connection accepts; on PostgreSQL through a relay
    // on loopback at relayPort, when given.
    QString connectionString(int relayPort = 0) const;
    // Writes ZRVelora.udl pointing at this database into folder; returns its path, empty on failure.
    QString writeDataLinkFile(const QString& folder, int relayPort = 0) const;
    // A plain Qt connection of the test's own, separate from the product's, for checks.
    QSqlDatabase& direct() { return m_direct; }
    // One more such connection, added under name and opened (isOpen() says whether it did), for a thread
    // of the test's own: Qt's connections stay in the thread that adds them, so add, use and remove it
    // there.
    QSqlDatabase openConnection(const QString& name) const;
    // Lets column of table hold NULL, as databases made by other tools may. SQLite changes no column's
    // constraint: the table is made again, so it must be empty. False when it failed.
    bool allowNull(const QString& table, const QString& column);
    Backend backend() const { return m_backend; }
    // PostgreSQL: whether the database takes new connections (those open stay); fails the test when the
    // server refuses.
    bool allowConnections(bool allow);
    // PostgreSQL: ends every session of this database but the test's own, as an administrator or a
    // restart would; false when none ended.
    bool endOtherSessions();
    // Makes change on the test's own connection and keeps its transaction open, so that what it changed
    // stays locked until a ROLLBACK there. Should another session's wait for it never end, PostgreSQL
    // ends this one after a while, so a test fails rather than hangs.
    bool holdRows(const QString& change);

private:
    bool createPostgresDatabase();
    void dropPostgresDatabase();
    bool openDirect();

    Backend m_backend;
    QString m_error;
    std::unique_ptr<QTemporaryDir> m_folder;
    QString m_sqliteFile;
    QString m_postgresHost;
    int m_postgresPort = 0;
    QString m_postgresDatabase;
    QString m_directName;
    QSqlDatabase m_direct;
};

} // namespace testlib

Q_DECLARE_METATYPE(testlib::Backend)

// Skips the running test with one line when it needs PostgreSQL and none is configured.
#define VELORA_SKIP_UNLESS_AVAILABLE(backend)                                                                \
    do {                                                                                                     \
        if ((backend) == testlib::Backend::Postgres && !testlib::postgresAvailable())                        \
            QSKIP(qPrintable(testlib::postgresSkipReason()));                                                \
    } while (false)
