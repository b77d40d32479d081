/*
 * Provides throwaway databases and data-driven helpers for tests. FreshDatabase makes an SQLite
 * file in a temporary folder, or a uniquely named PostgreSQL database on the server given by
 * VELORA_TEST_PG. It then opens a direct connection and builds demo content, and it removes
 * everything on destruction. PostgreSQL databases are created, dropped and opened or closed to
 * connections through a short-lived AdminConnection to the maintenance database. Every connection
 * name carries uniqueSuffix, so QSqlDatabase's registry of named connections never sees the same
 * name twice in one process. Other helpers restart the server with pg_ctl, hold rows in an open
 * transaction, relax a NOT NULL column and build ODBC connection strings.
 */
#include "TestDatabases.h"

#include "platform/ConnectionStringSyntax.h"
#include "platform/DataLink.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>

#include <unistd.h>

namespace testlib {

namespace {

constexpr char kPostgresVariable[] = "VELORA_TEST_PG";
constexpr char kPostgresUser[] = "postgres";

QString uniqueSuffix()
{
    // The counter is shared by all calls, so two calls within one process and at the same instant
    // still differ; the result looks like "<pid>_0_" followed by 8 zero-padded hex digits.
    static QAtomicInt counter;
    return QStringLiteral("%1_%2_%3")
        .arg(QCoreApplication::applicationPid())
        .arg(counter.fetchAndAddRelaxed(1))
        .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
}

QString sqlErrorText(const QSqlError& error)
{
    return error.text().trimmed();
}

// The maintenance database, through which test databases are created and dropped.
class AdminConnection
{
public:
    // Connects at once; a failure is kept in m_error, and every later exec reports it instead of
    // running.
    AdminConnection(const QString& host, int port) : m_name(QStringLiteral("testlib-admin-") + uniqueSuffix())
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), m_name);
        db.setHostName(host);
        db.setPort(port);
        db.setUserName(QLatin1String(kPostgresUser));
        db.setDatabaseName(QStringLiteral("postgres"));
        if (!db.open())
            m_error = sqlErrorText(db.lastError());
    }

    ~AdminConnection()
    {
        // database() is called with open = false so closing does not first reconnect; the
        // temporary handle is gone before removeDatabase runs.
        QSqlDatabase::database(m_name, false).close();
        QSqlDatabase::removeDatabase(m_name);
    }

    // On failure the statement is put before the server's message, so the report shows what was
    // run.
    bool exec(const QString& statement, QString* error)
    {
        if (!m_error.isEmpty()) {
            *error = m_error;
            return false;
        }
        QSqlQuery query(QSqlDatabase::database(m_name, false));
        if (query.exec(statement))
            return true;
        *error = statement + QStringLiteral(": ") + sqlErrorText(query.lastError());
        return false;
    }

private:
    QString m_name;
    QString m_error;
};

} // namespace

bool postgresServer(QString* host, int* port)
{
    const QString value = qEnvironmentVariable(kPostgresVariable).trimmed();
    const qsizetype colon = value.lastIndexOf(QLatin1Char(':'));
    if (colon <= 0)
        return false;
    bool numeric = false;
    *port = value.mid(colon + 1).toInt(&numeric);
    *host = value.left(colon);
    return numeric && *port > 0;
}

QString backendName(Backend backend)
{
    return backend == Backend::Sqlite ? QStringLiteral("sqlite") : QStringLiteral("postgres");
}

void addBackendColumn()
{
    QTest::addColumn<Backend>("backend");
}

// The tag reads "<backend>: <tag>", and the row's first column gets the backend.
QTestData& newBackendRow(const char* tag, Backend backend)
{
    return QTest::addRow("%s: %s", qPrintable(backendName(backend)), tag) << backend;
}

// One row per backend, tagged just "sqlite" or "postgres".
void addBackendRows()
{
    addBackendColumn();
    for (const Backend backend : {Backend::Sqlite, Backend::Postgres})
        QTest::newRow(qPrintable(backendName(backend))) << backend;
}

// Only checks that the variable parses; no connection to the server is tried.
bool postgresAvailable()
{
    QString host;
    int port = 0;
    return postgresServer(&host, &port);
}

QString postgresSkipReason()
{
    return QStringLiteral("PostgreSQL not configured: set VELORA_TEST_PG=127.0.0.1:PORT "
                          "(source scripts/postgres-for-tests.sh starts a server)");
}

// pg_ctl waits up to 30 s for the restart (-w -t 30), and its output is merged into one channel
// for the error text.
bool restartPostgres(QString* error)
{
    const QString folder = qEnvironmentVariable("VELORA_TEST_PG_DIR");
    const QString binaries = qEnvironmentVariable("VELORA_TEST_PG_BIN");
    if (folder.isEmpty() || binaries.isEmpty()) {
        *error = QStringLiteral("VELORA_TEST_PG_DIR and VELORA_TEST_PG_BIN are not set: "
                                "source scripts/postgres-for-tests.sh to start a server that can restart");
        return false;
    }
    QString program = binaries + QStringLiteral("/pg_ctl");
    QStringList arguments{QStringLiteral("-D"), folder + QStringLiteral("/data"),
                          QStringLiteral("-l"), folder + QStringLiteral("/server.log"),
                          QStringLiteral("-m"), QStringLiteral("fast"),
                          QStringLiteral("-w"), QStringLiteral("-t"),
                          QStringLiteral("30"), QStringLiteral("restart")};
    // The server runs as its owner, which pg_ctl must be run as too.
    if (::geteuid() == 0) {
        // Under root the call becomes "runuser -u postgres -- <bin>/pg_ctl -D ...", so pg_ctl runs
        // as the postgres user.
        arguments =
            QStringList{QStringLiteral("-u"), QStringLiteral("postgres"), QStringLiteral("--"), program} +
            arguments;
        program = QStringLiteral("runuser");
    }
    QProcess pgCtl;
    pgCtl.setProcessChannelMode(QProcess::MergedChannels);
    pgCtl.start(program, arguments);
    // Success needs a normal exit with code 0 within 60000 ms.
    if (pgCtl.waitForFinished(60000) && pgCtl.exitStatus() == QProcess::NormalExit && pgCtl.exitCode() == 0)
        return true;
    *error = program + QStringLiteral(" failed: ") + QString::fromLocal8Bit(pgCtl.readAll());
    return false;
}

// WHERE 1 = 0 fetches no rows, but the record still carries the column names; a failing statement,
// such as one on a missing table, gives an empty record.
QSqlRecord tableColumns(const QSqlDatabase& db, const QString& table)
{
    QSqlQuery query(db);
    if (!query.exec(QStringLiteral("SELECT * FROM %1 WHERE 1 = 0").arg(table)))
        return {};
    return query.record();
}

// Failures do not stop construction: each stage records m_error, and the constructor then reports
// it through QTest::qFail.
FreshDatabase::FreshDatabase(Backend backend, Content content)
    : m_backend(backend), m_directName(QStringLiteral("testlib-direct-") + uniqueSuffix())
{
    bool created = false;
    if (backend == Backend::Sqlite) {
        m_folder = std::make_unique<QTemporaryDir>();
        m_sqliteFile = m_folder->filePath(QStringLiteral("VeloraTest.db"));
        created = m_folder->isValid();
        if (!created)
            m_error = QStringLiteral("Cannot create a temporary folder: ") + m_folder->errorString();
    } else {
        created = createPostgresDatabase();
    }

    QString buildError;
    // The build runs only when creation and opening both succeeded, since each of those already
    // set m_error on failure.
    if (created && openDirect() && !demodb::buildDatabase(m_direct, content, &buildError))
        m_error = QStringLiteral("Cannot build the test database: ") + buildError;
    if (!m_error.isEmpty())
        QTest::qFail(qPrintable(m_error), __FILE__, __LINE__);
}

// The handle is released before removeDatabase, which expects no QSqlDatabase object still using
// the connection.
FreshDatabase::~FreshDatabase()
{
    m_direct.close();
    m_direct = QSqlDatabase();
    QSqlDatabase::removeDatabase(m_directName);
    if (!m_postgresDatabase.isEmpty())
        dropPostgresDatabase();
}

bool FreshDatabase::createPostgresDatabase()
{
    if (!postgresServer(&m_postgresHost, &m_postgresPort)) {
        m_error = postgresSkipReason();
        return false;
    }
    // The suffix holds only digits, underscores and lowercase hex, so the name works as an
    // unquoted identifier.
    const QString name = QStringLiteral("velora_test_") + uniqueSuffix();
    AdminConnection admin(m_postgresHost, m_postgresPort);
    // template0 is never in use by another session; a file copy is the quicker way for so small a database.
    if (!admin.exec(QStringLiteral("CREATE DATABASE %1 TEMPLATE template0 STRATEGY FILE_COPY ENCODING 'UTF8'")
                        .arg(name),
                    &m_error))
        return false;
    // Set only on success, so the destructor drops only a database this object created.
    m_postgresDatabase = name;
    return true;
}

void FreshDatabase::dropPostgresDatabase()
{
    // FORCE ends the product's connections a test may still hold.
    AdminConnection admin(m_postgresHost, m_postgresPort);
    QString error;
    // A failure can only be warned about, because this runs from the destructor.
    if (!admin.exec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(m_postgresDatabase),
                    &error))
        qWarning("%s", qPrintable(error));
}

bool FreshDatabase::allowConnections(bool allow)
{
    // A database cannot be closed to connections from a session of its own.
    AdminConnection admin(m_postgresHost, m_postgresPort);
    QString error;
    if (admin.exec(QStringLiteral("ALTER DATABASE %1 ALLOW_CONNECTIONS %2")
                       .arg(m_postgresDatabase, allow ? QStringLiteral("true") : QStringLiteral("false")),
                   &error))
        return true;
    QTest::qFail(qPrintable(error), __FILE__, __LINE__);
    return false;
}

// pg_terminate_backend waits up to 10000 ms for each session to end. Only the first row's result
// is returned, and with no other session there is no row, so the result is false.
bool FreshDatabase::endOtherSessions()
{
    QSqlQuery end(m_direct);
    return end.exec(QStringLiteral("SELECT pg_terminate_backend(pid, 10000) FROM pg_stat_activity "
                                   "WHERE datname = current_database() AND pid <> pg_backend_pid()")) &&
           end.next() && end.value(0).toBool();
}

// The transaction stays open on m_direct, so the changed rows stay locked for other connections.
// On PostgreSQL the session ends the hold after 30 s idle. On SQLite, BEGIN IMMEDIATE takes the
// write lock at once.
bool FreshDatabase::holdRows(const QString& change)
{
    QSqlQuery hold(m_direct);
    if (m_backend == Backend::Postgres)
        return hold.exec(QStringLiteral("SET idle_in_transaction_session_timeout = '30s'")) &&
               hold.exec(QStringLiteral("BEGIN")) && hold.exec(change);
    return hold.exec(QStringLiteral("BEGIN IMMEDIATE")) && hold.exec(change);
}

QString lockFailureText(Backend backend)
{
    return backend == Backend::Postgres ? QStringLiteral("lock timeout") : QStringLiteral("locked");
}

bool FreshDatabase::openDirect()
{
    m_direct = openConnection(m_directName);
    if (m_direct.isOpen())
        return true;
    m_error = QStringLiteral("Cannot open the test database: ") + sqlErrorText(m_direct.lastError());
    return false;
}

// The handle is returned even when opening failed, so callers must check isOpen. The SQLite busy
// timeout makes a locked file wait up to 10000 ms.
QSqlDatabase FreshDatabase::openConnection(const QString& name) const
{
    QSqlDatabase db;
    if (m_backend == Backend::Sqlite) {
        db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(m_sqliteFile);
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=10000"));
    } else {
        db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
        db.setHostName(m_postgresHost);
        db.setPort(m_postgresPort);
        db.setUserName(QLatin1String(kPostgresUser));
        db.setDatabaseName(m_postgresDatabase);
    }
    db.open();
    return db;
}

bool FreshDatabase::allowNull(const QString& table, const QString& column)
{
    QSqlQuery change(m_direct);
    if (m_backend == Backend::Postgres)
        return change.exec(QStringLiteral("ALTER TABLE %1 ALTER COLUMN %2 DROP NOT NULL").arg(table, column));
    // SQLite alters no column's constraint: the table and its indexes are made again without it.
    QStringList definitions;
    // type = 'index' is false for the table, so its definition sorts before the indexes that are
    // recreated after it.
    if (!change.exec(QStringLiteral("SELECT sql FROM sqlite_master WHERE tbl_name = '%1' AND sql IS NOT NULL "
                                    "ORDER BY type = 'index'")
                         .arg(table)))
        return false;
    while (change.next())
        definitions.append(change.value(0).toString());
    // For column KBAdhocName, "KBAdhocName VARCHAR(50) NOT NULL" becomes "KBAdhocName VARCHAR(50)
    // NULL" once group 1 is kept.
    const QRegularExpression notNull(
        QStringLiteral("(\\b%1\\s+\\w+(\\(\\d+\\))?)\\s+NOT\\s+NULL").arg(QRegularExpression::escape(column)),
        QRegularExpression::CaseInsensitiveOption);
    if (definitions.isEmpty() || !definitions.first().contains(notNull))
        return false;
    definitions.first().replace(notNull, QStringLiteral("\\1 NULL"));
    // The table is dropped only when it has no rows, since the rows are not copied back.
    bool made = change.exec(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)) && change.next() &&
                change.value(0).toInt() == 0 && change.exec(QStringLiteral("DROP TABLE %1").arg(table));
    // made stops further statements after the first failure.
    for (const QString& definition : std::as_const(definitions))
        made = made && change.exec(definition);
    return made;
}

QString FreshDatabase::connectionString(int relayPort) const
{
    QString driverProperties;
    if (m_backend == Backend::Sqlite) {
        driverProperties =
            QStringLiteral("Driver=SQLite3 ODBC Driver;Database=%1").arg(platform::odbcValue(m_sqliteFile));
    } else {
        driverProperties =
            QStringLiteral("Driver=PostgreSQL Unicode;Server=%1;Port=%2;Database=%3;Uid=%4")
                .arg(platform::odbcValue(relayPort ? QStringLiteral("127.0.0.1") : m_postgresHost))
                .arg(relayPort ? relayPort : m_postgresPort)
                .arg(m_postgresDatabase, QLatin1String(kPostgresUser));
    }
    return QStringLiteral("Provider=MSDASQL.1;Persist Security Info=False;Extended Properties=\"%1\"")
        .arg(driverProperties);
}

// On failure the test is failed and an empty path is returned.
QString FreshDatabase::writeDataLinkFile(const QString& folder, int relayPort) const
{
    const QString path = QDir(folder).filePath(QStringLiteral("ZRVelora.udl"));
    QString error;
    if (!platform::writeDataLinkFile(path, connectionString(relayPort), &error)) {
        QTest::qFail(qPrintable(QStringLiteral("Cannot write %1: %2").arg(path, error)), __FILE__, __LINE__);
        return {};
    }
    return path;
}

} // namespace testlib
