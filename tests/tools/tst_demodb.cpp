/*
 * Tests the demo database and the demo folder that the demodb code produces: the tables and
 * columns on each backend, the demo rows on the board, text comparison that ignores case, opening
 * through the program's own Connection class, the SQL Server script, and the files the layout
 * writes and the tool prints. Database tests take one row per backend, are guarded by
 * VELORA_SKIP_UNLESS_AVAILABLE, build a FreshDatabase and query its direct() handle through the
 * scalar and count helpers. Folder tests lay out into temporary directories, either by calling
 * demodb::layOutDemoFolder or by running the built tool as its own process, and compare what was
 * reported with what is on disk.
 */
#include "DemoContent.h"
#include "DemoFolder.h"
#include "mail/MailSettings.h"
#include "Schema.h"
#include "TestDatabases.h"

#include "platform/Connection.h"
#include "platform/DatabaseError.h"
#include "platform/DataLink.h"
#include "platform/IniFile.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QtTest>

using testlib::Backend;
using testlib::Content;
using testlib::FreshDatabase;

namespace {

// One value from a statement with positional parameters; fails the test on a database error.
QVariant scalar(QSqlDatabase& db, const QString& statement, const QVariantList& values = {})
{
    // Preparing first lets the values bind by position, value i to the i-th '?'. QTest::qFail
    // records the failure but cannot leave the calling test function, so the caller carries on
    // with the invalid value returned here.
    QSqlQuery query(db);
    if (!query.prepare(statement)) {
        QTest::qFail(qPrintable(query.lastError().text()), __FILE__, __LINE__);
        return {};
    }
    for (int i = 0; i < values.size(); ++i)
        query.bindValue(i, values.at(i));
    // A result with no row fails just as an exec error does, and the message carries the statement
    // so the failing query can be found. Only the first column of the first row is returned.
    if (!query.exec() || !query.next()) {
        QTest::qFail(qPrintable(statement + QStringLiteral(": ") + query.lastError().text()), __FILE__,
                     __LINE__);
        return {};
    }
    return query.value(0);
}

int count(QSqlDatabase& db, const QString& statement, const QVariantList& values = {})
{
    // An invalid value from a failed scalar converts to 0, so after a recorded failure the count
    // reads as zero.
    return scalar(db, statement, values).toInt();
}

// SHA-1 of the whole contents, used to tell whether a run changed a file; a file that cannot be
// opened gives an empty array.
QByteArray fileHash(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha1);
}

// Full paths of regular files at any depth, without the directories themselves, sorted so that
// lists gathered in different orders compare equal.
QStringList filesUnder(const QString& folder)
{
    QStringList files;
    QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        files.append(it.next());
    files.sort();
    return files;
}

// Key order makes two databases that hold the same keys give equal lists; a query error is not
// reported and simply gives a shorter list.
QStringList taskKeys(QSqlDatabase& db)
{
    QStringList keys;
    QSqlQuery query(QStringLiteral("SELECT KBGuidKey FROM VL_KANBAN ORDER BY KBGuidKey"), db);
    while (query.next())
        keys.append(query.value(0).toString());
    return keys;
}

} // namespace

class TestDemoDb : public QObject
{
    Q_OBJECT

private slots:
    void tablesHoldTheColumnsTheProgramsUse_data();
    void tablesHoldTheColumnsTheProgramsUse();
    void demoRowsCoverTheBoard_data();
    void demoRowsCoverTheBoard();
    void textComparesWithoutRegardToCase_data();
    void textComparesWithoutRegardToCase();
    void fixtureOpensThroughTheProgramsConnection_data();
    void fixtureOpensThroughTheProgramsConnection();
    void sqlServerScriptUsesTransactSqlTypes();
    void layoutGivesARunnableFolder();
    void layoutNeverOverwritesExistingFiles();
    void toolPrintsEachCreatedFileAndNothingElse();
    void eachRunDrawsTheSamePictures();
};

void TestDemoDb::tablesHoldTheColumnsTheProgramsUse_data()
{
    // One row per backend, with the "backend" column that the test fetches.
    testlib::addBackendRows();
}

void TestDemoDb::tablesHoldTheColumnsTheProgramsUse()
{
    QFETCH(Backend, backend);
    VELORA_SKIP_UNLESS_AVAILABLE(backend);
    // Content::Tables builds the schema without demo rows, which is why every table is expected to
    // be empty below.
    FreshDatabase database(backend, Content::Tables);
    QVERIFY(database.isValid());
    QSqlDatabase& db = database.direct();

    // Each table with the columns that must be present; an empty list checks only that the table
    // exists. Columns beyond these are allowed.
    const QList<QPair<QString, QStringList>> expected{
        {QStringLiteral("VL_KANBAN"),
         QStringLiteral(
             "KBGuidKey KBCoId KBColumnNo KBTitle KBText KBTextBGColor KBPriority KBBitmap KBBitmapName "
             "KBAgentID KBConsultName KBAdhocName KBPersonType KBItemExpanded KBItemExpandable "
             "KBMarkerColor KBMarkerSize KBTitleColor KBMarkerTop KBTitleBackup KBSortKey")
             .split(QLatin1Char(' '))},
        {QStringLiteral("VL_AGENTS"),
         QStringLiteral(
             "AgId AgName AgCommPerc AgAdd1 AgTown AgCounty AgCountry AgEmail AgCoId AGTypeInd AgPhoto")
             .split(QLatin1Char(' '))},
        {QStringLiteral("VL_LETTERS"),
         QStringLiteral("LetterGUID LetterDesc LetterSalu LetterSubj LetterText LetterDateTime")
             .split(QLatin1Char(' '))},
        {QStringLiteral("VL_UPDATER"), {QStringLiteral("UpdVerNo"), QStringLiteral("UpdDate")}},
        {QStringLiteral("VL_PARMS"), {}},
        {QStringLiteral("VL_QUOTE"), {QStringLiteral("QuoteNotes")}},
        {QStringLiteral("VL_SUPPLIER"), {QStringLiteral("SuppId")}},
        {QStringLiteral("VL_TOURPROD"), {}},
    };
    for (const auto& [table, columns] : expected) {
        const QSqlRecord record = testlib::tableColumns(db, table);
        // An empty record means the table is missing; the message names it.
        QVERIFY2(!record.isEmpty(), qPrintable(table));
        for (const QString& column : columns)
            QVERIFY2(record.indexOf(column) >= 0, qPrintable(table + QLatin1Char('.') + column));
        QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)), 0);
    }
    // The updater's own tables and columns are its to add.
    QVERIFY(testlib::tableColumns(db, QStringLiteral("VL_SUSTAINABLEMAST")).isEmpty());
    QVERIFY(testlib::tableColumns(db, QStringLiteral("VL_SUPPSUSTPRACTICE")).isEmpty());
    QCOMPARE(testlib::tableColumns(db, QStringLiteral("VL_PARMS")).indexOf(QStringLiteral("ParmItinNotify")),
             -1);
    QCOMPARE(
        testlib::tableColumns(db, QStringLiteral("VL_SUPPLIER")).indexOf(QStringLiteral("SuppPubAccomm")),
        -1);
    QCOMPARE(testlib::tableColumns(db, QStringLiteral("VL_TOURPROD")).indexOf(QStringLiteral("TourPublish")),
             -1);

    // KBGuidKey is the key: a second row with the same key is refused.
    const QString insert =
        QStringLiteral("INSERT INTO VL_KANBAN (KBGuidKey, KBCoId, KBColumnNo) VALUES (?, ?, 0)");
    QSqlQuery query(db);
    QVERIFY(query.prepare(insert));
    query.addBindValue(QStringLiteral("{00000000-0000-4000-8000-000000000001}"));
    query.addBindValue(QStringLiteral("VEL01"));
    // The key, company and column number alone are enough for an insert, so every other column of
    // VL_KANBAN must accept being left out.
    QVERIFY2(query.exec(), qPrintable(query.lastError().text()));
    QVERIFY(query.prepare(insert));
    query.addBindValue(QStringLiteral("{00000000-0000-4000-8000-000000000001}"));
    query.addBindValue(QStringLiteral("VEL01"));
    QVERIFY(!query.exec());
}

void TestDemoDb::demoRowsCoverTheBoard_data()
{
    testlib::addBackendRows();
}

void TestDemoDb::demoRowsCoverTheBoard()
{
    QFETCH(Backend, backend);
    VELORA_SKIP_UNLESS_AVAILABLE(backend);
    // Default content, unlike Content::Tables above, includes the demo rows.
    FreshDatabase database(backend);
    QVERIFY(database.isValid());
    QSqlDatabase& db = database.direct();
    const QString company = QLatin1String(demodb::kDemoCompany);
    const QString other = QLatin1String(demodb::kOtherCompany);

    // At least 30 tasks for the demo company, spread over all four board columns 0 to 3.
    QVERIFY(count(db, QStringLiteral("SELECT COUNT(*) FROM VL_KANBAN WHERE KBCoId = ?"), {company}) >= 30);
    QCOMPARE(count(db,
                   QStringLiteral("SELECT COUNT(DISTINCT KBColumnNo) FROM VL_KANBAN WHERE KBCoId = ? "
                                  "AND KBColumnNo BETWEEN 0 AND 3"),
                   {company}),
             4);

    // Every priority, each with its own marker colour and sort key.
    QSqlQuery priorities(db);
    // DISTINCT over all three columns ordered by sort key: a priority stored with a second colour
    // or sort key would add a row and break the comparison with exactly three.
    QVERIFY(
        priorities.exec(QStringLiteral("SELECT DISTINCT KBPriority, KBMarkerColor, KBSortKey FROM VL_KANBAN "
                                       "ORDER BY KBSortKey")));
    QStringList found;
    while (priorities.next())
        found.append(QStringLiteral("%1 %2 %3")
                         .arg(priorities.value(0).toString(), priorities.value(1).toString(),
                              priorities.value(2).toString()));
    // Each expected row reads "priority colour sortkey"; the numbers are compared as stored and
    // not interpreted here.
    QCOMPARE(found, QStringList({QStringLiteral("Low 4095231 1"), QStringLiteral("Med 65280 2"),
                                 QStringLiteral("High 255 3")}));

    // Consultant tasks name an "IN" agent of their own company; ad-hoc tasks only a person.
    const int consultantTasks =
        count(db, QStringLiteral("SELECT COUNT(*) FROM VL_KANBAN WHERE KBPersonType = 'Cons'"));
    // An ad-hoc task counts only with an ad-hoc name and with neither a consultant name nor a
    // bitmap.
    const int adhocTasks =
        count(db, QStringLiteral("SELECT COUNT(*) FROM VL_KANBAN WHERE KBPersonType = 'Adhoc' "
                                 "AND KBAdhocName <> '' AND KBConsultName = '' AND KBBitmap = ''"));
    QVERIFY(consultantTasks > 0);
    QVERIFY(adhocTasks > 0);
    // Because every task must fall into one of the two counts, no task has another person type and
    // no ad-hoc task breaks the naming rules above.
    QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM VL_KANBAN")), consultantTasks + adhocTasks);
    // Joins each consultant task to an agent matching on id, company and name; the joined rows
    // must come to exactly the number of consultant tasks, with every such agent of type IN.
    QCOMPARE(
        count(db, QStringLiteral("SELECT COUNT(*) FROM VL_KANBAN JOIN VL_AGENTS ON AgId = KBAgentID "
                                 "AND AgCoId = KBCoId AND AgName = KBConsultName WHERE AGTypeInd = 'IN'")),
        consultantTasks);
    // A consultant's picture goes with the task only when it is a bitmap.
    QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM VL_KANBAN JOIN VL_AGENTS ON AgId = KBAgentID "
                                      "WHERE KBBitmap <> AgPhoto AND KBBitmap <> ''")),
             0);
    // At least one consultant task carries no picture, so the data includes the case where the
    // consultant's photo is not a bitmap.
    QVERIFY(count(db, QStringLiteral(
                          "SELECT COUNT(*) FROM VL_KANBAN WHERE KBPersonType = 'Cons' AND KBBitmap = ''")) >
            0);

    QSqlQuery tasks(
        QStringLiteral("SELECT KBGuidKey, KBTitle, KBTitleBackup, KBConsultName, KBAdhocName, "
                       "KBItemExpanded, KBItemExpandable, KBMarkerSize, KBMarkerTop FROM VL_KANBAN"),
        db);
    // Uppercase hexadecimal in braces, grouped 8-4-4-4-12; a lowercase digit or a missing brace
    // fails the match.
    const QRegularExpression registryGuid(
        QStringLiteral("^\\{[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\}$"));
    int cutTitles = 0;
    while (tasks.next()) {
        const QString key = tasks.value(0).toString();
        QVERIFY2(registryGuid.match(key).hasMatch(), qPrintable(key));
        const QString person = tasks.value(3).toString() + tasks.value(4).toString();
        // One of the two names is always empty, so person is the single name. The stored title is
        // the full title cut to 89 characters: a 95-character full title is stored as its first
        // 89, a 40-character one whole.
        const QString fullTitle = tasks.value(2).toString() + QStringLiteral(": ") + person;
        QCOMPARE(tasks.value(1).toString(), fullTitle.left(89));
        // Counting the titles that were really cut proves that the data contains the cutting case
        // at all.
        cutTitles += fullTitle.size() > 89 ? 1 : 0;
        // Every task is expanded and expandable, with marker size 3 and marker top 1.
        QVERIFY(tasks.value(5).toBool());
        QVERIFY(tasks.value(6).toBool());
        QCOMPARE(tasks.value(7).toInt(), 3);
        QCOMPARE(tasks.value(8).toInt(), 1);
    }
    QVERIFY(cutTitles > 0);

    // Consultants with and without a bitmap picture, other agent types, and a second company.
    QVERIFY(count(db, QStringLiteral("SELECT COUNT(*) FROM VL_AGENTS WHERE AgCoId = ? AND AGTypeInd = 'IN'"),
                  {company}) >= 8);
    QVERIFY(count(db, QStringLiteral("SELECT COUNT(*) FROM VL_AGENTS WHERE AgCoId = ? AND AGTypeInd <> 'IN'"),
                  {company}) > 0);
    // Exactly two IN agents, across both companies, have a photo that is not a .bmp file: the
    // consultants without a bitmap picture.
    QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM VL_AGENTS WHERE AGTypeInd = 'IN' "
                                      "AND AgPhoto NOT LIKE '%.bmp'")),
             2);
    // No agent of any type or company lacks an email or a photo.
    QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM VL_AGENTS WHERE AgEmail = '' OR AgEmail IS NULL "
                                      "OR AgPhoto = '' OR AgPhoto IS NULL")),
             0);
    QVERIFY(count(db, QStringLiteral("SELECT COUNT(*) FROM VL_KANBAN WHERE KBCoId = ?"), {other}) > 0);
    QVERIFY(count(db, QStringLiteral("SELECT COUNT(*) FROM VL_AGENTS WHERE AgCoId = ? AND AGTypeInd = 'IN'"),
                  {other}) > 0);

    // Five letters, an empty updater table, and at least one row in each of the four remaining
    // tables.
    QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM VL_LETTERS")), 5);
    QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM VL_UPDATER")), 0);
    for (const char* table : {"VL_PARMS", "VL_QUOTE", "VL_SUPPLIER", "VL_TOURPROD"})
        QVERIFY2(count(db, QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(table))) > 0, table);

    // Keys come from a fixed seed: every demo database holds the same tasks.
    FreshDatabase reference(Backend::Sqlite);
    // On the SQLite row two separately built databases are compared; on PostgreSQL its keys must
    // equal those SQLite gets.
    QCOMPARE(taskKeys(db), taskKeys(reference.direct()));
}

void TestDemoDb::textComparesWithoutRegardToCase_data()
{
    // Only the column is added here; rows are made per backend with newBackendRow and named
    // "backend/description", for SQLite and PostgreSQL only.
    testlib::addBackendColumn();
    QTest::addColumn<QString>("statement");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("otherCase");

    for (const Backend backend : {Backend::Sqlite, Backend::Postgres}) {
        const QByteArray prefix = testlib::backendName(backend).toLatin1() + '/';
        // Each row: a statement with one '?', a value known to match demo data, and the same value
        // in another case.
        testlib::newBackendRow(prefix + "priority =", backend)
            << QStringLiteral("SELECT COUNT(*) FROM VL_KANBAN WHERE KBPriority = ?") << QStringLiteral("High")
            << QStringLiteral("hIGH");
        testlib::newBackendRow(prefix + "priority prefix LIKE", backend)
            << QStringLiteral("SELECT COUNT(*) FROM VL_KANBAN WHERE KBPriority LIKE ?")
            << QStringLiteral("L%") << QStringLiteral("l%");
        testlib::newBackendRow(prefix + "ad-hoc name LIKE", backend)
            << QStringLiteral("SELECT COUNT(*) FROM VL_KANBAN WHERE KBAdhocName LIKE ?")
            << QStringLiteral("Jo%") << QStringLiteral("jO%");
        testlib::newBackendRow(prefix + "agent type =", backend)
            << QStringLiteral("SELECT COUNT(*) FROM VL_AGENTS WHERE AGTypeInd = ?") << QStringLiteral("IN")
            << QStringLiteral("in");
        testlib::newBackendRow(prefix + "letter description =", backend)
            << QStringLiteral("SELECT COUNT(*) FROM VL_LETTERS WHERE LetterDesc = ?")
            << QStringLiteral("Task reminder") << QStringLiteral("TASK REMINDER");
    }
}

void TestDemoDb::textComparesWithoutRegardToCase()
{
    QFETCH(Backend, backend);
    QFETCH(QString, statement);
    QFETCH(QString, stored);
    QFETCH(QString, otherCase);
    VELORA_SKIP_UNLESS_AVAILABLE(backend);
    FreshDatabase database(backend);
    QVERIFY(database.isValid());

    const int matches = count(database.direct(), statement, {stored});
    // Requiring a match first keeps two zero counts from passing trivially.
    QVERIFY(matches > 0);
    QCOMPARE(count(database.direct(), statement, {otherCase}), matches);
    // Written into the statement rather than bound, the literal compares the same way.
    QString literal = statement;
    // Every '?' becomes the quoted value; each statement has one and no value contains a quote.
    // For example "WHERE KBPriority = ?" becomes "WHERE KBPriority = 'hIGH'".
    literal.replace(QLatin1Char('?'), QLatin1Char('\'') + otherCase + QLatin1Char('\''));
    QCOMPARE(count(database.direct(), literal), matches);
}

void TestDemoDb::fixtureOpensThroughTheProgramsConnection_data()
{
    testlib::addBackendRows();
}

void TestDemoDb::fixtureOpensThroughTheProgramsConnection()
{
    QFETCH(Backend, backend);
    VELORA_SKIP_UNLESS_AVAILABLE(backend);
    FreshDatabase database(backend);
    QVERIFY(database.isValid());
    // Holds the data link file the fixture writes; the directory goes away when the test ends.
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString dataLink = database.writeDataLinkFile(folder.path());
    QVERIFY(!dataLink.isEmpty());

    const int tasks = count(database.direct(), QStringLiteral("SELECT COUNT(*) FROM VL_KANBAN"));
    // Two ways in, the fixture's own connection string and a "File Name=" string pointing to the
    // data link file; each must reach the same database, with the same task count.
    for (const QString& connectionString :
         {database.connectionString(), QStringLiteral("File Name=") + dataLink}) {
        platform::Connection connection;
        connection.setConnectionString(connectionString);
        try {
            // QFAIL returns from the test function, so a failed open ends the test here.
            connection.open();
        } catch (const platform::DatabaseError& error) {
            QFAIL(qPrintable(connectionString + QStringLiteral(": ") + error.text()));
        }
        // The dialect must follow the backend of the row.
        QCOMPARE(connection.dialect(),
                 backend == Backend::Sqlite ? platform::Dialect::Sqlite : platform::Dialect::Postgres);
        QSqlDatabase db = connection.database();
        QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM VL_KANBAN")), tasks);
    }
}

void TestDemoDb::sqlServerScriptUsesTransactSqlTypes()
{
    const QString script = demodb::sqlServerScript();
    // Splits at lines consisting of "GO" alone. Each non-blank batch must be one CREATE TABLE, and
    // the tables must come in the listed order; a batch holding anything else fails with the batch
    // as message.
    const QStringList batches = script.split(
        QRegularExpression(QStringLiteral("^GO$"), QRegularExpression::MultilineOption), Qt::SkipEmptyParts);
    QStringList created;
    for (const QString& batch : batches) {
        if (batch.trimmed().isEmpty())
            continue;
        const QRegularExpressionMatch match =
            QRegularExpression(QStringLiteral("^CREATE TABLE (\\w+) \\(")).match(batch.trimmed());
        QVERIFY2(match.hasMatch(), qPrintable(batch));
        created.append(match.captured(1));
    }
    QCOMPARE(created, QStringList({QStringLiteral("VL_KANBAN"), QStringLiteral("VL_AGENTS"),
                                   QStringLiteral("VL_LETTERS"), QStringLiteral("VL_UPDATER"),
                                   QStringLiteral("VL_PARMS"), QStringLiteral("VL_QUOTE"),
                                   QStringLiteral("VL_SUPPLIER"), QStringLiteral("VL_TOURPROD")}));
    // Spot checks of Transact-SQL spellings for a key, a flag and nullable and fixed-width text
    // columns.
    QVERIFY(script.contains(QStringLiteral("KBGuidKey varchar(38) NOT NULL PRIMARY KEY")));
    QVERIFY(script.contains(QStringLiteral("KBItemExpanded bit")));
    QVERIFY(script.contains(QStringLiteral("QuoteNotes varchar(255) NULL")));
    QVERIFY(script.contains(QStringLiteral("SuppId char(20) NOT NULL PRIMARY KEY")));
    // The other dialects' words must appear nowhere, case ignored, so they are refused in column
    // names and comments as well as in types.
    for (const char* foreign : {"citext", "NOCASE", "boolean", "timestamp", "integer"})
        QVERIFY2(!script.contains(QLatin1String(foreign), Qt::CaseInsensitive), foreign);
}

void TestDemoDb::layoutGivesARunnableFolder()
{
    QTemporaryDir root;
    QVERIFY(root.isValid());
    const QString original = root.filePath(QStringLiteral("demo"));
    QStringList created;
    QString error;
    // created receives each path written; error is filled on failure and shown as the message.
    QVERIFY2(demodb::layOutDemoFolder(original, &created, &error), qPrintable(error));
    // Sorted because creation order does not matter; equality with the files on disk means nothing
    // was written unreported and nothing reported is missing.
    created.sort();
    QCOMPARE(created, filesUnder(original));

    // The data link names the database relative to its own folder, so the folder can move.
    const QString moved = root.filePath(QStringLiteral("moved"));
    // Moving the folder before reading the data link is what tests the relative path.
    QVERIFY(QDir().rename(original, moved));
    const auto target =
        platform::readDataLinkFile(QDir(moved).filePath(QStringLiteral("ZRVelora.udl")), &error);
    QVERIFY2(target, qPrintable(error));
    QCOMPARE(target->qtDriver, QStringLiteral("QSQLITE"));
    // The database path resolves against the new folder.
    QCOMPARE(target->databaseName, QDir(moved).filePath(QStringLiteral("VeloraDemo.db")));

    // Read the way the board program reads them.
    const platform::IniFile company(QDir(moved).filePath(QStringLiteral("IniVelora.ini")));
    QCOMPARE(company.readString(QStringLiteral("SELCOMPANY"), QStringLiteral("Company"), QString()),
             QLatin1String(demodb::kDemoCompany));
    const platform::IniFile gallery(QDir(moved).filePath(QStringLiteral("ZRVeloraGallery.ini")));
    // The gallery home is expected under the original folder with a trailing slash, so this entry
    // is written absolute and does not follow the move.
    QCOMPARE(
        gallery.readString(QStringLiteral("ZRVELORA GALLERY"), QStringLiteral("ZRVLGALLERYHOME"), QString()),
        QDir(original).filePath(QStringLiteral("gallery")) + QLatin1Char('/'));
    // Mail settings are read from the moved folder; only the default account's server and port are
    // checked.
    const mail::MailAccount demoSender = mail::MailSettings::read(moved).defaultAccount();
    QCOMPARE(demoSender.server + QLatin1Char(':') + QString::number(demoSender.port),
             QStringLiteral("127.0.0.1:8025"));

    // Every consultant of the demo database whose photo is a bitmap has it in the gallery.
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("layout-check"));
    db.setDatabaseName(target->databaseName);
    QVERIFY(db.open());
    QSqlQuery consultants(
        QStringLiteral("SELECT AgPhoto FROM VL_AGENTS WHERE AGTypeInd = 'IN' AND AgPhoto LIKE '%.bmp'"), db);
    int pictures = 0;
    while (consultants.next()) {
        const QString path =
            QDir(moved).filePath(QStringLiteral("gallery/") + consultants.value(0).toString());
        QImageReader reader(path);
        // Each bitmap photo must be a real BMP of 64 by 64 pixels.
        QCOMPARE(reader.format(), QByteArray("bmp"));
        QCOMPARE(reader.size(), QSize(64, 64));
        ++pictures;
    }
    QVERIFY(pictures >= 6);
    // The query and the database handle are dropped before removeDatabase, since Qt warns when a
    // connection still in use is removed.
    consultants = QSqlQuery();
    db.close();
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("layout-check"));

    // A BMP must also lie at the folder's top level under this name.
    QImageReader fallback(QDir(moved).filePath(QStringLiteral("people2.bmp")));
    QCOMPARE(fallback.format(), QByteArray("bmp"));
}

void TestDemoDb::layoutNeverOverwritesExistingFiles()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QDir dir(folder.path());
    QVERIFY(dir.mkpath(QStringLiteral("gallery")));
    // Files at paths the layout would write, with contents it would never write.
    const QList<QPair<QString, QByteArray>> ownFiles{
        {QStringLiteral("IniVelora.ini"), QByteArrayLiteral("[SELCOMPANY]\nCompany=MINE\n")},
        {QStringLiteral("VeloraDemo.db"), QByteArrayLiteral("not a database")},
        {QStringLiteral("gallery/abrennan.bmp"), QByteArrayLiteral("my own picture")},
    };
    for (const auto& [name, content] : ownFiles) {
        QFile file(dir.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }

    QStringList created;
    QString error;
    // The layout must succeed despite them, even with a VeloraDemo.db that is no database.
    QVERIFY2(demodb::layOutDemoFolder(folder.path(), &created, &error), qPrintable(error));
    for (const auto& [name, content] : ownFiles) {
        // Each own file is neither reported nor changed by a single byte.
        QVERIFY2(!created.contains(dir.filePath(name)), qPrintable(name));
        QFile file(dir.filePath(name));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), content);
    }
    // Files that did not exist yet are still created.
    QVERIFY(created.contains(dir.filePath(QStringLiteral("ZRVelora.udl"))));

    // A second run finds everything in place and changes nothing.
    QList<QByteArray> before;
    // Hashes in the same sorted order as the paths, for comparison after the second run.
    const QStringList files = filesUnder(folder.path());
    for (const QString& file : files)
        before.append(fileHash(file));
    created.clear();
    QVERIFY2(demodb::layOutDemoFolder(folder.path(), &created, &error), qPrintable(error));
    // Nothing reported, the same files, and each file's contents unchanged.
    QCOMPARE(created, QStringList());
    QCOMPARE(filesUnder(folder.path()), files);
    for (int i = 0; i < files.size(); ++i)
        QVERIFY2(fileHash(files.at(i)) == before.at(i), qPrintable(files.at(i)));
}

void TestDemoDb::toolPrintsEachCreatedFileAndNothingElse()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    QProcess tool;
    // As under sudo: a session without a runtime folder, which the tool does not need.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("XDG_RUNTIME_DIR"));
    tool.setProcessEnvironment(environment);
    // The tool's path is built in; it lays out the given folder.
    tool.start(QStringLiteral(VELORA_DEMODB_TOOL), {QStringLiteral("--layout"), folder.path()});
    // At most a minute; the tool must exit with 0 and write nothing to standard error.
    QVERIFY(tool.waitForFinished(60000));
    QCOMPARE(tool.exitCode(), 0);
    QCOMPARE(QString::fromUtf8(tool.readAllStandardError()), QString());
    // One path per line on standard output, sorted and compared with the files present.
    QStringList printed =
        QString::fromUtf8(tool.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    printed.sort();
    QCOMPARE(printed, filesUnder(folder.path()));
}

// A consultant keeps the colour of the picture in every demo folder, whichever run of the tool drew it.
void TestDemoDb::eachRunDrawsTheSamePictures()
{
    QTemporaryDir root;
    QVERIFY(root.isValid());
    QList<QByteArray> galleries;
    // Two separate processes, each laying out its own folder.
    for (const QString& name : {QStringLiteral("first"), QStringLiteral("second")}) {
        QProcess tool;
        tool.start(QStringLiteral(VELORA_DEMODB_TOOL), {QStringLiteral("--layout"), root.filePath(name)});
        QVERIFY(tool.waitForFinished(60000));
        QCOMPARE(tool.exitCode(), 0);
        QByteArray pictures;
        for (const QString& file : filesUnder(root.filePath(name + QStringLiteral("/gallery")))) {
            QFile picture(file);
            QVERIFY(picture.open(QIODevice::ReadOnly));
            // Each file's name followed by its contents, in sorted path order, so a renamed,
            // missing or redrawn picture changes the result.
            pictures += QFileInfo(file).fileName().toUtf8() + picture.readAll();
        }
        // Keeps two empty galleries from comparing equal.
        QVERIFY(!pictures.isEmpty());
        galleries.append(pictures);
    }
    QVERIFY(galleries[0] == galleries[1]);
}

QTEST_MAIN(TestDemoDb)
#include "tst_demodb.moc"
