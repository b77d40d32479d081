/*
 * Checks how TKBDataModule connects through the ZRVelora.udl data-link file in its program folder,
 * and what it does when that fails. ScriptedDialogs captures message boxes rather than showing
 * them, so each test compares their kind and text. FreshDatabase gives a real SQLite or PostgreSQL
 * database and writes the data-link file for it. Constructing the module does not connect;
 * DataModuleCreate does, setting the status text, connection string and connected flag. A missing
 * file gives a warning box and no connection string. An unopenable database throws DatabaseError,
 * left for runReportingErrors to report. Later operations without a connection either show an
 * error box or throw.
 */
#include "StoreTestSupport.h"

#include "platform/DatabaseError.h"
#include "platform/DataLink.h"
#include "platform/UncaughtErrors.h"

#include <QDir>
#include <QFile>
#include <QTest>

#include <functional>
#include <map>

using namespace storetest;
using testlib::Backend;

namespace {

// The folder a data module sees, with the separator it appends.
QString udlFolderOf(const QString& folder)
{
    // The module reports its folder with '/' appended, so expected paths are built the same way.
    return folder + QLatin1Char('/');
}

// The warning's lines are separated by '\r'. The folder appears with its separator and then a
// blank before the line ends.
QString missingLinkWarning(const QString& udlFolder)
{
    return QStringLiteral("No Database connection established.\r"
                          "You will not be able to use VL-KANBAN.\r"
                          "  \r"
                          "REASON:The file ZRVelora.udl is\r"
                          "not found in the application directory: ") +
           udlFolder +
           QStringLiteral(" \r"
                          "Make sure that name is spelt correctly and it exist.\r");
}

// Wraps ODBC driver properties in an OLE DB connection string as its quoted Extended Properties,
// so a data-link file can name any ODBC driver directly.
QString oleDbOverOdbc(const QString& driverProperties)
{
    return QStringLiteral("Provider=MSDASQL.1;Persist Security Info=False;Extended Properties=\"%1\"")
        .arg(driverProperties);
}

} // namespace

class TestStoreConnection : public QObject
{
    Q_OBJECT
private slots:
    void connectsThroughDataLinkFile_data();
    void connectsThroughDataLinkFile();
    void missingDataLinkFileWarnsAndStaysUnconnected_data();
    void missingDataLinkFileWarnsAndStaysUnconnected();
    void unopenableDatabaseRaisesForTheUncaughtHandler_data();
    void unopenableDatabaseRaisesForTheUncaughtHandler();
    void operationsWithoutConnection_data();
    void operationsWithoutConnection();
};

// Every backend gets three rows. A plain folder, a folder whose name has spaces (two of them
// together) so the path must stay whole, and a folder where ZRVelora.udl is a symbolic link to a
// file written elsewhere.
void TestStoreConnection::connectsThroughDataLinkFile_data()
{
    testlib::addBackendColumn();
    QTest::addColumn<QString>("subfolder");
    QTest::addColumn<bool>("throughLink");
    for (const Backend backend : {Backend::Sqlite, Backend::Postgres}) {
        const QByteArray name = testlib::backendName(backend).toLatin1();
        testlib::newBackendRow(name + " plain folder", backend) << QStringLiteral("bin") << false;
        testlib::newBackendRow(name + " folder with spaces", backend)
            << QStringLiteral("Program Files/Velora  Kanban") << false;
        testlib::newBackendRow(name + " file is a link", backend) << QStringLiteral("bin") << true;
    }
}

void TestStoreConnection::connectsThroughDataLinkFile()
{
    QFETCH(Backend, backend);
    QFETCH(QString, subfolder);
    QFETCH(bool, throughLink);
    VELORA_SKIP_UNLESS_AVAILABLE(backend);
    testlib::ScriptedDialogs dialogs;
    testlib::FreshDatabase database(backend);
    QVERIFY(database.isValid());
    QTemporaryDir root;
    const QString folder = root.filePath(subfolder);
    QVERIFY(QDir().mkpath(folder));
    if (throughLink) {
        // writeDataLinkFile returns the path of the file it wrote, empty on failure; here that
        // file lies in the root and becomes the link's target.
        const QString target = database.writeDataLinkFile(root.path());
        QVERIFY(QFile::link(target, QDir(folder).filePath(QStringLiteral("ZRVelora.udl"))));
    } else {
        QVERIFY(!database.writeDataLinkFile(folder).isEmpty());
    }
    // Only the third member is set, to the demo company; the first two stay empty.
    WorkContext work{QString(), QString(), demoCompany()};
    CurrentTask task;
    TKBDataModule module(work, task, folder);

    QVERIFY(!module.DbConnected());
    module.DataModuleCreate();

    // The expected path uses the folder given to the module even in the link case, so the module
    // reports the link's path, not its target.
    const QString dataLinkPath = udlFolderOf(folder) + QStringLiteral("ZRVelora.udl");
    QCOMPARE(module.UdlFolder(), udlFolderOf(folder));
    QCOMPARE(module.StatusText(), QStringLiteral("DB connection OK - ") + dataLinkPath);
    QVERIFY(module.DbConnected());
    // The connection string names the data-link file by path rather than holding its contents.
    QCOMPARE(module.ADOKbConnect.connectionString(), QStringLiteral("File Name=") + dataLinkPath);
    QVERIFY(module.ADOKbConnect.isOpen());
    // A successful connection shows no box at all.
    QCOMPARE(dialogs.texts(), QStringList());
}

void TestStoreConnection::missingDataLinkFileWarnsAndStaysUnconnected_data()
{
    QTest::addColumn<QString>("subfolder");
    QTest::addColumn<bool>("danglingLink");
    QTest::newRow("no file") << QStringLiteral("bin") << false;
    QTest::newRow("folder with spaces") << QStringLiteral("Program Files/Velora  Kanban") << false;
    // A link whose target does not exist is treated the same as no file.
    QTest::newRow("link to a missing file") << QStringLiteral("bin") << true;
}

void TestStoreConnection::missingDataLinkFileWarnsAndStaysUnconnected()
{
    QFETCH(QString, subfolder);
    QFETCH(bool, danglingLink);
    testlib::ScriptedDialogs dialogs;
    QTemporaryDir root;
    const QString folder = root.filePath(subfolder);
    QVERIFY(QDir().mkpath(folder));
    if (danglingLink)
        QVERIFY(QFile::link(root.filePath(QStringLiteral("gone.udl")),
                            QDir(folder).filePath(QStringLiteral("ZRVelora.udl"))));
    WorkContext work{QString(), QString(), demoCompany()};
    CurrentTask task;
    TKBDataModule module(work, task, folder);

    module.DataModuleCreate();

    QCOMPARE(dialogs.boxes().size(), 1);
    QCOMPARE(dialogs.boxes().first().kind, platform::BoxKind::Warning);
    QCOMPARE(dialogs.texts().first(), missingLinkWarning(udlFolderOf(folder)));
    // The fifth line, index 4, must end with the folder, then '/' and a blank, which shows that a
    // folder name with two spaces stays intact.
    QCOMPARE(dialogs.texts().first().split(QLatin1Char('\r')).at(4),
             QStringLiteral("not found in the application directory: ") + folder + QStringLiteral("/ "));
    // The trailing blank belongs to the expected status text.
    QCOMPARE(module.StatusText(),
             QStringLiteral("DB connection failed - UDL file not found. Also check UDLKEY path "));
    QVERIFY(!module.DbConnected());
    // When the file is missing, no connection string is set and nothing is opened.
    QCOMPARE(module.ADOKbConnect.connectionString(), QString());
    QVERIFY(!module.ADOKbConnect.isOpen());
}

void TestStoreConnection::unopenableDatabaseRaisesForTheUncaughtHandler_data()
{
    QTest::addColumn<QString>("driverProperties");
    QTest::addColumn<bool>("needsPostgres");
    // A relative Database is resolved against the data-link file's folder, as the second row's
    // expected text shows.
    QTest::addColumn<QString>("reported"); // {folder} stands for the data-link file's folder; empty: any text
    QTest::newRow("sqlite file in a missing folder")
        << QStringLiteral("Driver=SQLite3 ODBC Driver;Database=/nonexistent/velora/Velora.db") << false
        << QString();
    QTest::newRow("sqlite file missing beside the data-link file")
        << QStringLiteral("Driver=SQLite3 ODBC Driver;Database=Velora.db") << false
        << QStringLiteral("The database file {folder}/Velora.db does not exist.");
    QTest::newRow("postgres server unreachable")
        << QStringLiteral("Driver=PostgreSQL Unicode;Server=127.0.0.1;Port=1;Database=velora;Uid=postgres")
        << false << QString();
    // VELORA_TEST_PG holds host:port, split at the first colon; the row that uses it needs
    // PostgreSQL and is skipped when it is not available.
    const QString server = qEnvironmentVariable("VELORA_TEST_PG");
    QTest::newRow("postgres database missing")
        << QStringLiteral(
               "Driver=PostgreSQL Unicode;Server=%1;Port=%2;Database=velora_no_such_db;Uid=postgres")
               .arg(server.section(QLatin1Char(':'), 0, 0), server.section(QLatin1Char(':'), 1))
        << true << QString();
}

void TestStoreConnection::unopenableDatabaseRaisesForTheUncaughtHandler()
{
    QFETCH(QString, driverProperties);
    QFETCH(bool, needsPostgres);
    QFETCH(QString, reported);
    if (needsPostgres)
        VELORA_SKIP_UNLESS_AVAILABLE(Backend::Postgres);
    testlib::ScriptedDialogs dialogs;
    QTemporaryDir folder;
    const QString dataLinkPath = folder.filePath(QStringLiteral("ZRVelora.udl"));
    QString error;
    QVERIFY2(platform::writeDataLinkFile(dataLinkPath, oleDbOverOdbc(driverProperties), &error),
             qPrintable(error));
    WorkContext work{QString(), QString(), demoCompany()};
    CurrentTask task;
    TKBDataModule module(work, task, folder.path());

    // The first attempt throws and shows nothing itself. The status text stays empty, but the
    // connection string is already set to the file.
    QVERIFY_THROWS_EXCEPTION(platform::DatabaseError, module.DataModuleCreate());
    QCOMPARE(module.StatusText(), QString());
    QVERIFY(!module.DbConnected());
    QCOMPARE(module.ADOKbConnect.connectionString(), QStringLiteral("File Name=") + dataLinkPath);
    QCOMPARE(dialogs.boxes().size(), 0);

    // Start-up hands the step to the uncaught-error handler, which reports once and carries on.
    QVERIFY(!platform::runReportingErrors([&] { module.DataModuleCreate(); }));
    QCOMPARE(dialogs.boxes().size(), 1);
    QCOMPARE(dialogs.boxes().first().kind, platform::BoxKind::Error);
    QVERIFY(!dialogs.texts().first().isEmpty());
    if (!reported.isEmpty())
        QCOMPARE(dialogs.texts().first(), reported.replace(QStringLiteral("{folder}"), folder.path()));
    // Connecting never makes an empty database in place of a missing one.
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files), QStringList{QStringLiteral("ZRVelora.udl")});
}

void TestStoreConnection::operationsWithoutConnection_data()
{
    // Operations fall into two groups. The four with a prefix return false and show one Error box
    // whose text begins with that prefix, exactly as the module writes it, followed by details.
    // The other eight throw DatabaseError and show no box.
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("reportedAs"); // empty: raised for the uncaught-error handler
    QTest::newRow("FetchItems") << QStringLiteral("FetchItems")
                                << QStringLiteral("FetchItems - Failed, Check Image in Agents,  Details: ");
    QTest::newRow("DoKBAdHocQuery") << QStringLiteral("DoKBAdHocQuery")
                                    << QStringLiteral("DoKBAdHocQuery - Failed,  Detils: ");
    QTest::newRow("DoKBConsultantQuery") << QStringLiteral("DoKBConsultantQuery")
                                         << QStringLiteral("DoKBConsultantQuery: -  Failed,  Detils: ");
    QTest::newRow("DoKBPriorityQuery")
        << QStringLiteral("DoKBPriorityQuery") << QStringLiteral("DoKBPriorityQuery; -  Failed,  Detils: ");
    for (const char* raising :
         {"FetchConsultants", "DoInsertKBItem", "DoUpdateKanbanItem", "DoDeleteKBItem",
          "DoFetchSelectedKBItem", "CheckIfTargetExist", "DoFetchAgent", "GetTaskStatistics"})
        QTest::newRow(raising) << QString::fromLatin1(raising) << QString();
}

// With no data-link file the connection string stays empty, so every later operation fails to connect.
void TestStoreConnection::operationsWithoutConnection()
{
    QFETCH(QString, operation);
    QFETCH(QString, reportedAs);
    testlib::ScriptedDialogs dialogs;
    QTemporaryDir folder;
    WorkContext work{QString(), QString(), demoCompany()};
    // A filled-in current task is supplied, so that operations which read it have values to use.
    CurrentTask task = sampleTask(QStringLiteral("{6D1C64A4-55B1-4B7E-9C55-0E6A3C1E4B11}"));
    TKBDataModule module(work, task, folder.path());
    module.DataModuleCreate();
    // Clears the missing-file warning from DataModuleCreate, so that only the operation's own box
    // is counted.
    dialogs.clear();

    // Maps each row name to a call. A QVERIFY inside a lambda returns only from the lambda, but
    // its failure is still recorded for the test.
    const std::map<QString, std::function<void()>> operations{
        {QStringLiteral("FetchItems"), [&] { QVERIFY(!module.FetchItems()); }},
        {QStringLiteral("DoKBAdHocQuery"), [&] { QVERIFY(!module.DoKBAdHocQuery()); }},
        {QStringLiteral("DoKBConsultantQuery"), [&] { QVERIFY(!module.DoKBConsultantQuery()); }},
        {QStringLiteral("DoKBPriorityQuery"), [&] { QVERIFY(!module.DoKBPriorityQuery()); }},
        {QStringLiteral("FetchConsultants"), [&] { module.FetchConsultants(); }},
        {QStringLiteral("DoInsertKBItem"), [&] { module.DoInsertKBItem(); }},
        {QStringLiteral("DoUpdateKanbanItem"), [&] { module.DoUpdateKanbanItem(); }},
        {QStringLiteral("DoDeleteKBItem"), [&] { module.DoDeleteKBItem(); }},
        {QStringLiteral("DoFetchSelectedKBItem"), [&] { module.DoFetchSelectedKBItem(); }},
        {QStringLiteral("CheckIfTargetExist"), [&] { module.CheckIfTargetExist(); }},
        {QStringLiteral("DoFetchAgent"), [&] { module.DoFetchAgent(); }},
        {QStringLiteral("GetTaskStatistics"), [&] { module.GetTaskStatistics(); }},
    };
    // at() throws std::out_of_range for a row name that is missing from the map.
    const auto run = operations.at(operation);

    if (reportedAs.isEmpty()) {
        QVERIFY_THROWS_EXCEPTION(platform::DatabaseError, run());
        QCOMPARE(dialogs.boxes().size(), 0);
    } else {
        run();
        QCOMPARE(dialogs.boxes().size(), 1);
        QCOMPARE(dialogs.boxes().first().kind, platform::BoxKind::Error);
        QVERIFY2(dialogs.texts().first().startsWith(reportedAs), qPrintable(dialogs.texts().first()));
        // The box must carry details after the prefix, not the prefix alone.
        QVERIFY(dialogs.texts().first().size() > reportedAs.size());
        // After the failed query, the data set is left closed.
        QVERIFY(!module.ADOKBDataSet.isOpen());
    }
}

// Runs the slots with a QCoreApplication, without a GUI.
QTEST_GUILESS_MAIN(TestStoreConnection)
#include "tst_StoreConnection.moc"
