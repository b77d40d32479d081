// The updater's connection at start-up: through the data-link file in its program folder, or not.

#include "UpdaterRig.h"

#include "DemoDatabase.h"
#include "platform/ConnectionStringSyntax.h"
#include "platform/DataLink.h"
#include "updater/StatusPanels.h"

#include <QDir>
#include <QPushButton>
#include <QSqlDatabase>
#include <QTest>

using platform::BoxButton;
using platform::BoxKind;
using testlib::Backend;
using updatertest::UpdaterRig;

namespace {

// Status-bar text expected when no data-link file was found. It is compared exactly, trailing
// space included, both right after start-up and after a failed press of "Update DB", so a failed
// retry must leave it unchanged.
const QString failureStatus =
    QStringLiteral("DB connection failed - UDL file not found. Also check UDLKEY path ");

// Only the first line of the update question is matched, up to its "\r" separator. The tests
// answer No to it, so the question proves a connection was reached without any update running.
const QString updateQuestionStart = QStringLiteral("The database will be updated to VerVL50.\r");

// An empty SQLite database file with the Velora tables.
bool buildSqliteTables(const QString& path)
{
    bool built = false;
    {
        // The connection gets its own name, "late", so that adding and removing it leaves the
        // connection used by the code under test untouched. The inner scope destroys this handle
        // before removeDatabase runs, because Qt warns about, and keeps, a connection whose handle
        // is still alive.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("late"));
        db.setDatabaseName(path);
        QString error;
        // The tables are built only if open succeeds. The error text is not used; a failure only
        // shows up as false.
        built = db.open() && demodb::buildDatabase(db, demodb::Content::Tables, &error);
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("late"));
    return built;
}

} // namespace

// Start-up of the updater, checked for a good data-link file, a missing one, one naming an
// unreachable database, and a server-ended session.
class TestUpdaterConnection : public QObject
{
    Q_OBJECT

private slots:
    void connectsThroughTheDataLinkInTheProgramFolder_data();
    void connectsThroughTheDataLinkInTheProgramFolder();
    void missingDataLinkIsReportedAndUpdateFailsUncaught();
    void refusedConnectionIsReportedAndRetriedOnUpdate();
    void aSessionTheServerEndedIsOpenedAgain();
};

// One row per database backend; the test skips rows whose backend is not available on this
// machine.
void TestUpdaterConnection::connectsThroughTheDataLinkInTheProgramFolder_data()
{
    testlib::addBackendRows();
}

void TestUpdaterConnection::connectsThroughTheDataLinkInTheProgramFolder()
{
    QFETCH(Backend, backend);
    VELORA_SKIP_UNLESS_AVAILABLE(backend);
    // The default DataLink::Written puts ZRVelora.udl into the program folder, whose path holds a
    // space.
    UpdaterRig rig(backend);
    QVERIFY(rig.isReady());

    const QString dataLink = rig.programFolder.path() + QStringLiteral("/ZRVelora.udl");
    // A good start raises no box at all.
    QCOMPARE(rig.dialogs.texts(), QStringList());
    // The folder is reported with a trailing slash, so joining it with a file name needs no
    // separator.
    QCOMPARE(rig.dataModule->UdlFolder(), rig.programFolder.path() + QLatin1Char('/'));
    // The connection names the data-link file by its full path after "File Name=", left unquoted
    // even though the path contains a space.
    QCOMPARE(rig.dataModule->ADOConnection().connectionString(), QStringLiteral("File Name=") + dataLink);
    QVERIFY(rig.dataModule->ADOConnection().isOpen());
    QCOMPARE(rig.statusText(), QStringLiteral("DB connection OK - ") + dataLink);
}

void TestUpdaterConnection::missingDataLinkIsReportedAndUpdateFailsUncaught()
{
    UpdaterRig rig(Backend::Sqlite, UpdaterRig::DataLink::Missing);
    QVERIFY(rig.isReady());

    // The box comes while the rig is being built, before any button is pressed.
    QCOMPARE(rig.dialogs.boxes().size(), 1);
    const platform::BoxRequest& box = rig.dialogs.boxes().first();
    QCOMPARE(box.kind, BoxKind::Error);
    QCOMPARE(box.title, QStringLiteral("UDL file not found"));
    // Lines are separated by "\r". The folder is followed by "/ " with a space, then a line
    // holding just a space.
    QCOMPARE(box.text, QStringLiteral("The UDL datalink file: ZRVelora.udl is not found\r"
                                      "in the application directory: ") +
                           rig.programFolder.path() +
                           QStringLiteral("/ \r"
                                          "Make sure that name is correctly spelt and that the file exist.\r"
                                          " \r"
                                          "THE DB UPDATER MUST BE EXECUTED FROM THE FOLDER WHERE VELORA IS "
                                          "INSTALLED."));
    QCOMPARE(box.buttons, platform::BoxButtons(BoxButton::Ok));
    QCOMPARE(box.owner, &rig.window);
    QCOMPARE(rig.statusText(), failureStatus);
    // With no file found the connection string stays empty. In the unreachable-database case below
    // it is set all the same.
    QCOMPARE(rig.dataModule->ADOConnection().connectionString(), QString());
    // Both buttons stay usable after the failed start, so "Update DB" can still be pressed.
    QVERIFY(rig.window.findChild<QPushButton*>(QStringLiteral("btnUpdate1"))->isEnabled());
    QVERIFY(rig.window.findChild<QPushButton*>(QStringLiteral("btnClose"))->isEnabled());

    // Clearing first means the box counted next comes from the press alone.
    rig.dialogs.clear();
    rig.pressUpdate();
    QCOMPARE(rig.dialogs.boxes().size(), 1);
    QCOMPARE(rig.dialogs.boxes().first().kind, BoxKind::Error);
    QVERIFY(!rig.dialogs.boxes().first().text.isEmpty());
    // The press raises one more error box and leaves the status text as it was.
    QCOMPARE(rig.statusText(), failureStatus);
}

// A data-link file naming a database that cannot be reached yet: one report at start, an empty
// status, and "Update DB" connects once the database is there.
void TestUpdaterConnection::refusedConnectionIsReportedAndRetriedOnUpdate()
{
    // QTemporaryDir replaces the trailing XXXXXX. The space in the template matches the rig's
    // program folder.
    QTemporaryDir programFolder(QDir::tempPath() + QStringLiteral("/velora updater XXXXXX"));
    QVERIFY(programFolder.isValid());
    // The database sits in a subfolder that does not exist yet, so the connection named by the
    // data-link file cannot open at start-up.
    const QString databaseFile = programFolder.filePath(QStringLiteral("not yet/Velora.db"));
    // The path goes through platform::odbcValue before it is placed in the Database= part of the
    // ODBC driver settings.
    const QString initString =
        QStringLiteral("Provider=MSDASQL.1;Extended Properties=\"Driver=SQLite3 ODBC Driver;Database=%1\"")
            .arg(platform::odbcValue(databaseFile));
    const QString dataLink = programFolder.filePath(QStringLiteral("ZRVelora.udl"));
    QString error;
    QVERIFY2(platform::writeDataLinkFile(dataLink, initString, &error), qPrintable(error));

    // The scripted dialogs are created before the module, because the module raises its error box
    // while it is being constructed.
    testlib::ScriptedDialogs dialogs;
    updater::TfrmUpdater window;
    // Window first, module second, with the window handed the module afterwards: the same order
    // the rig uses.
    updater::TVLDataMod dataModule(window, programFolder.path());
    window.setDataModule(&dataModule);

    QCOMPARE(dialogs.boxes().size(), 1);
    QCOMPARE(dialogs.boxes().first().kind, BoxKind::Error);
    QVERIFY(!dialogs.boxes().first().text.isEmpty());
    // Unlike the missing-file case, a refused connection leaves the status empty, both in the
    // module and in the first status panel.
    QCOMPARE(dataModule.StatusText(), QString());
    QCOMPARE(window.stStatus()->panelText(0), QString());
    // The connection string is already set even though opening failed, which lets the later press
    // connect without reading the folder again.
    QCOMPARE(dataModule.ADOConnection().connectionString(), QStringLiteral("File Name=") + dataLink);

    QVERIFY(QDir(programFolder.path()).mkdir(QStringLiteral("not yet")));
    // The folder must exist before SQLite can create the file in it.
    QVERIFY(buildSqliteTables(databaseFile));
    dialogs.clear();
    dialogs.answerNext(BoxButton::No);
    // Reaching the update question shows that the press opened the connection that failed at
    // start-up.
    QTest::mouseClick(window.findChild<QPushButton*>(QStringLiteral("btnUpdate1")), Qt::LeftButton);
    QCOMPARE(dialogs.boxes().size(), 1);
    QVERIFY(dialogs.boxes().first().text.startsWith(updateQuestionStart));
}

// The server ends the updater's session while it sits idle: "Update DB" goes on as if nothing had
// happened. While the connection cannot be opened again, the status bar says so.
void TestUpdaterConnection::aSessionTheServerEndedIsOpenedAgain()
{
    // Postgres only, since the test needs the server to end sessions and to refuse new
    // connections.
    VELORA_SKIP_UNLESS_AVAILABLE(Backend::Postgres);
    UpdaterRig rig(Backend::Postgres);
    QVERIFY(rig.isReady());
    const QString dataLink = rig.programFolder.path() + QStringLiteral("/ZRVelora.udl");
    // This ends the updater's session, not the test's own direct connection. The next press must
    // still reach the question with the status back at OK.
    QVERIFY(rig.database.endOtherSessions());
    rig.answerNext(BoxButton::No);
    rig.pressUpdate();
    QCOMPARE(rig.dialogs.boxes().size(), 1);
    QVERIFY(rig.dialogs.boxes().first().text.startsWith(updateQuestionStart));
    QCOMPARE(rig.statusText(), QStringLiteral("DB connection OK - ") + dataLink);

    // New connections are refused first, so that reopening after the session ends fails and the
    // status shows the "lost" text.
    QVERIFY(rig.database.allowConnections(false));
    QVERIFY(rig.database.endOtherSessions());
    rig.dialogs.clear();
    rig.pressUpdate();
    // At least one box appears, and the first of them is an error.
    QVERIFY(!rig.dialogs.boxes().isEmpty());
    QCOMPARE(rig.dialogs.boxes().first().kind, BoxKind::Error);
    QCOMPARE(rig.statusText(),
             QStringLiteral("DB connection lost - it is opened again at the next action - ") + dataLink);

    // Once connections are allowed again, the next press reopens the connection and the status
    // returns to OK.
    QVERIFY(rig.database.allowConnections(true));
    rig.dialogs.clear();
    rig.answerNext(BoxButton::No);
    rig.pressUpdate();
    QCOMPARE(rig.dialogs.boxes().size(), 1);
    QVERIFY(rig.dialogs.boxes().first().text.startsWith(updateQuestionStart));
    QCOMPARE(rig.statusText(), QStringLiteral("DB connection OK - ") + dataLink);
}

QTEST_MAIN(TestUpdaterConnection)
#include "tst_updaterconnection.moc"
