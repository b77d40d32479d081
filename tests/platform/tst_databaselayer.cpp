/*
 * Exercises the database layer on each available backend: placeholder rewriting, typed parameter
 * binding, transactions that are undone whole, reads that fail part way, and a data set that
 * writes rows back. Each database test builds a SampleDatabase, which creates its own SAMPLE table
 * through a direct Qt connection and points a product-side Connection at the same database. Checks
 * can then compare what the layer did with what a plain query sees. Error boxes are captured by
 * ScriptedDialogs instead of being shown, and main builds the platform Application before running
 * the tests.
 */
#include "platform/Connection.h"
#include "platform/DatabaseError.h"
#include "platform/DataSet.h"
#include "platform/Placeholders.h"
#include "platform/Query.h"
#include "platform/Transactions.h"
#include "platform/UncaughtErrors.h"
#include "platformgui/Application.h"
#include "ScriptedDialogs.h"
#include "TestDatabases.h"

#include <QFileInfo>
#include <QSignalSpy>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>
#include <QTimer>

using platform::ParamType;
using testlib::Backend;

namespace {

// A database with a table of our own beside the Velora ones, so these tests depend on no product
// statement, and the product-side connection to it.
struct SampleDatabase
{
    // The two CREATE statements differ only in the types of SFlag and SWhen. Both seed one row,
    // 'A' with count 1 and name 'first', so rows() starts at 1 and the tests count from there.
    explicit SampleDatabase(Backend backend) : db(backend, testlib::Content::Tables)
    {
        const bool postgres = backend == Backend::Postgres;
        QSqlQuery create(db.direct());
        // created is true only if both statements succeed, and && skips the insert when the CREATE
        // fails; tests check created with QVERIFY before touching the table, since the constructor
        // itself never fails.
        created = create.exec(postgres ? "CREATE TABLE SAMPLE (SKey varchar(10) PRIMARY KEY, SCount int, "
                                         "SFlag boolean, SWhen timestamp, SName varchar(40))"
                                       : "CREATE TABLE SAMPLE (SKey varchar(10) PRIMARY KEY, SCount int, "
                                         "SFlag integer, SWhen datetime, SName varchar(40))") &&
                  create.exec("INSERT INTO SAMPLE (SKey, SCount, SName) VALUES ('A', 1, 'first')");
        // The product connection gets the same connection string as the direct one, so both see
        // one database; here it is only configured, not opened.
        connection.setConnectionString(db.connectionString());
    }

    // Counts through the direct connection, bypassing the layer under test; returns -1 when the
    // count query yields no row, as when the table is missing.
    int rows()
    {
        QSqlQuery count(db.direct());
        count.exec("SELECT COUNT(*) FROM SAMPLE");
        return count.next() ? count.value(0).toInt() : -1;
    }

    // Declared before connection, so the database exists when the constructor body reads its
    // connection string, and on destruction the connection goes first.
    testlib::FreshDatabase db;
    platform::Connection connection;
    bool created = false;
};

} // namespace

class TestDatabaseLayer : public QObject
{
    Q_OBJECT

private slots:
    // Each row gives a statement, its rewrite with one ? per named placeholder, and the names in
    // order of appearance. Names keep the spelling written in the statement, and a name used twice
    // takes two positions.
    void placeholdersBecomePositional_data()
    {
        QTest::addColumn<QString>("statement");
        QTest::addColumn<QString>("positional");
        QTest::addColumn<QStringList>("names");

        QTest::newRow("names in order") << "SELECT a FROM t WHERE b = :PB AND c=:Pc2"
                                        << "SELECT a FROM t WHERE b = ? AND c=?" << QStringList{"PB", "Pc2"};
        QTest::newRow("a name used twice")
            << "VALUES(:PKBGuidKey,:PKBCoId, :pkbguidkey)"
            << "VALUES(?,?, ?)" << QStringList{"PKBGuidKey", "PKBCoId", "pkbguidkey"};
        QTest::newRow("quoted text is left alone")
            << "SELECT ':not' , \":nor\" FROM t WHERE x = :PX"
            << "SELECT ':not' , \":nor\" FROM t WHERE x = ?" << QStringList{"PX"};
        // A colon followed by another colon, or by no name, is no placeholder, so these texts come
        // back unchanged with no names.
        QTest::newRow("a cast is no placeholder") << "SELECT x::int FROM t"
                                                  << "SELECT x::int FROM t" << QStringList{};
        QTest::newRow("a lone colon stays") << "SELECT ': ' || x, y : 1"
                                            << "SELECT ': ' || x, y : 1" << QStringList{};
    }

    void placeholdersBecomePositional()
    {
        QFETCH(QString, statement);
        QFETCH(QString, positional);
        QFETCH(QStringList, names);
        const auto result = platform::toPositional(statement);
        QCOMPARE(result.text, positional);
        QCOMPARE(result.placeholders, names);
    }

    void parametersBindByNameWithTheirTypes_data() { testlib::addBackendRows(); }

    // Names match regardless of case both ways: "pkey" binds :PKey, "PCOUNT" binds :PCount, and
    // "scount" or "SFLAG" read their columns back.
    void parametersBindByNameWithTheirTypes()
    {
        QFETCH(Backend, backend);
        VELORA_SKIP_UNLESS_AVAILABLE(backend);
        SampleDatabase sample(backend);
        QVERIFY(sample.created);
        platform::Query query(sample.connection);

        const QDateTime when(QDate(2026, 3, 14), QTime(15, 9, 26));
        query.setText(
            "INSERT INTO SAMPLE (SKey, SCount, SFlag, SWhen, SName) VALUES (:PKey, :PCount, :PFlag, "
            ":PWhen, :PName)");
        query.setParam("pkey", "B", ParamType::Text);
        query.setParam("PCOUNT", 42, ParamType::Integer);
        query.setParam("PFlag", true, ParamType::Boolean);
        query.setParam("PWhen", when, ParamType::DateTime);
        // A null QString bound as Text; the checks below expect a non-null empty value back, so
        // the layer must store empty text here, not NULL.
        query.setParam("PName", QString(), ParamType::Text);
        // execSQL returns the number of affected rows, one for this insert.
        QCOMPARE(query.execSQL(), 1);

        query.setText("SELECT SCount, SFlag, SWhen, SName FROM SAMPLE WHERE SKey = :PKey");
        query.setParam("PKey", "B", ParamType::Text);
        query.open();
        QCOMPARE(query.recordCount(), 1);
        QCOMPARE(query.fieldByName("scount").toInt(), 42);
        QCOMPARE(query.fieldByName("SFLAG").toBool(), true);
        QCOMPARE(query.fieldByName("SWhen").toDateTime(), when);
        // An empty text is stored as empty text, not as a missing value.
        QVERIFY(!query.fieldByName("SName").isNull());
        QCOMPARE(query.fieldByName("SName").toString(), QString());
        // An unknown field name throws DatabaseError instead of yielding an invalid value.
        QVERIFY_THROWS_EXCEPTION(platform::DatabaseError, query.fieldByName("NoSuchField"));
    }

    void parameterMistakesAreRefused_data() { testlib::addBackendRows(); }

    // A name the statement lacks is refused by setParam at once, while a placeholder left unbound
    // is only caught when the statement runs, with its name in the message. The row count still
    // being 1 shows the DELETE never ran, so 'A' survives.
    void parameterMistakesAreRefused()
    {
        QFETCH(Backend, backend);
        VELORA_SKIP_UNLESS_AVAILABLE(backend);
        SampleDatabase sample(backend);
        QVERIFY(sample.created);
        platform::Query query(sample.connection);

        query.setText("DELETE FROM SAMPLE WHERE SKey = :PKey OR SName = :PName");
        QVERIFY_THROWS_EXCEPTION(platform::DatabaseError, query.setParam("PKy", "A", ParamType::Text));
        query.setParam("PKey", "A", ParamType::Text);
        try {
            query.execSQL();
            QFAIL("a statement with an unbound parameter ran");
        } catch (const platform::DatabaseError& error) {
            QVERIFY2(error.text().contains("PName"), qPrintable(error.text()));
        }
        QCOMPARE(sample.rows(), 1);
    }

    void failedTransactionIsRolledBackWhole_data() { testlib::addBackendRows(); }

    // The body mixes a row change with schema changes and ends in a failing insert. The checks
    // expect all of it undone: the count back at 1, no SExtra column and no SAMPLE_MORE table. The
    // failure is reported by a false return and one error box whose text starts with the given
    // caption and then carries the database's message.
    void failedTransactionIsRolledBackWhole()
    {
        QFETCH(Backend, backend);
        VELORA_SKIP_UNLESS_AVAILABLE(backend);
        SampleDatabase sample(backend);
        QVERIFY(sample.created);
        testlib::ScriptedDialogs dialogs;
        platform::Query query(sample.connection);

        const bool ok = platform::runInTransaction(sample.connection, "Sample failed : Details\r", [&] {
            query.setText("INSERT INTO SAMPLE (SKey, SCount) VALUES ('B', 2)");
            query.execSQL();
            query.setText("ALTER TABLE SAMPLE ADD SExtra int");
            query.execSQL();
            query.setText("CREATE TABLE SAMPLE_MORE (MKey int)");
            query.execSQL();
            query.setText("INSERT INTO NO_SUCH_TABLE (X) VALUES (1)");
            query.execSQL();
        });

        QVERIFY(!ok);
        QCOMPARE(dialogs.boxes().size(), 1);
        QCOMPARE(dialogs.boxes().first().kind, platform::BoxKind::Error);
        const QString text = dialogs.boxes().first().text;
        QVERIFY2(text.startsWith("Sample failed : Details\r") &&
                     text.contains("no_such_table", Qt::CaseInsensitive),
                 qPrintable(text));
        QCOMPARE(sample.rows(), 1);
        QSqlQuery check(sample.db.direct());
        QVERIFY(!check.exec("SELECT SExtra FROM SAMPLE"));
        QVERIFY(!sample.db.direct().tables().contains("sample_more", Qt::CaseInsensitive));
        // After the failure the connection is out of its transaction, and a second
        // runInTransaction can start and commit, taking the count from 1 to 2.
        QVERIFY(!sample.connection.inTransaction());

        // The connection stays usable for the next operation.
        QVERIFY(platform::runInTransaction(sample.connection, "unused", [&] {
            query.setText("INSERT INTO SAMPLE (SKey) VALUES ('C')");
            query.execSQL();
        }));
        QCOMPARE(sample.rows(), 2);
    }

    // Each connection string must fail on connecting: one names a port where nothing listens, the
    // other a database file in a folder that does not exist.
    void connectionFailureLeavesTheGuard_data()
    {
        QTest::addColumn<QString>("connectionString");
        QTest::newRow("server not listening")
            << "Provider=MSDASQL.1;Extended Properties=\"Driver={PostgreSQL Unicode};Server=127.0.0.1;Port=1;"
               "Database=velora;Uid=postgres;Pwd=secret\"";
        QTest::newRow("database file missing") << "Provider=MSDASQL.1;Extended Properties=\"Driver=SQLite3 "
                                                  "ODBC Driver;Database=/nonexistent/v.db\"";
    }

    // A failure to connect is handled apart from a failure inside the body: runInTransaction
    // throws DatabaseError, the body never runs and no box appears. The last check makes sure the
    // missing database file was not created on the way.
    void connectionFailureLeavesTheGuard()
    {
        QFETCH(QString, connectionString);
        testlib::ScriptedDialogs dialogs;
        platform::Connection connection;
        connection.setConnectionString(connectionString);
        bool bodyRan = false;
        QVERIFY_THROWS_EXCEPTION(platform::DatabaseError,
                                 platform::runInTransaction(connection, "unused", [&] { bodyRan = true; }));
        QVERIFY(!bodyRan);
        QVERIFY(dialogs.boxes().isEmpty());
        QVERIFY(!QFileInfo::exists("/nonexistent/v.db"));
    }

    // The reader takes what came before the failing row, then the database's error: a read cut short is
    // never taken for all the rows.
    void aReadThatFailsPartWayRaisesItsError_data()
    {
        // Each statement succeeds on SKey 'A' and 'B' and fails on 'C', so the expected keys taken
        // are A and B.
        testlib::addBackendColumn();
        QTest::addColumn<QString>("statement"); // fails at its third row, SKey 'C'
        QTest::addColumn<QString>("error");
        QTest::addColumn<bool>("colleagueHoldsC");
        // For row C the CASE yields the lowest signed 64-bit value, written as a subtraction
        // because its positive counterpart does not fit; abs of it has no representation, so the
        // row raises an overflow.
        testlib::newBackendRow("a value that cannot be computed", Backend::Sqlite)
            << "SELECT SKey, abs(CASE WHEN SKey = 'C' THEN -9223372036854775807 - 1 ELSE SCount END) "
               "AS SValue FROM SAMPLE ORDER BY SKey"
            << "integer overflow" << false;
        // Rows are computed as they are sent, in the order they were written.
        testlib::newBackendRow("a value that cannot be computed", Backend::Postgres)
            << "SELECT SKey, 1 / (SCount - 3) AS SValue FROM SAMPLE"
            << "division by zero" << false;
        // Each row is locked as it is sent.
        testlib::newBackendRow("a row a colleague holds locked", Backend::Postgres)
            << "SELECT SKey FROM SAMPLE ORDER BY SKey FOR UPDATE"
            << testlib::lockFailureText(Backend::Postgres) << true;
    }

    // The reader walks the rows with next and keeps what it collected. When row C fails, the error
    // comes out of read as DatabaseError instead of next simply returning false, so a short read
    // is never mistaken for a complete one. In the locked case the test then sends ROLLBACK on the
    // direct connection and expects it to succeed.
    void aReadThatFailsPartWayRaisesItsError()
    {
        QFETCH(Backend, backend);
        QFETCH(QString, statement);
        QFETCH(QString, error);
        QFETCH(bool, colleagueHoldsC);
        VELORA_SKIP_UNLESS_AVAILABLE(backend);
        SampleDatabase sample(backend);
        QVERIFY(sample.created);
        QSqlQuery fill(sample.db.direct());
        // Counts match positions, A=1 to E=5, which the Postgres division relies on.
        QVERIFY(fill.exec("INSERT INTO SAMPLE (SKey, SCount) VALUES ('B', 2), ('C', 3), ('D', 4), ('E', 5)"));
        // Limits how long the read waits for C's lock before failing.
        sample.connection.setLockTimeout(std::chrono::seconds(1));
        if (colleagueHoldsC)
            QVERIFY(sample.db.holdRows("UPDATE SAMPLE SET SName = 'theirs' WHERE SKey = 'C'"));
        platform::Query read(sample.connection);
        read.setText(statement);

        QStringList taken;
        QString raised;
        try {
            read.read([&](platform::RowCursor& rows) {
                // The column is looked up once, before the loop.
                const int key = rows.indexOf("SKey");
                while (rows.next())
                    taken.append(rows.value(key).toString());
            });
        } catch (const platform::DatabaseError& failure) {
            raised = QString::fromStdString(failure.what());
        }

        QCOMPARE(taken, (QStringList{"A", "B"}));
        QVERIFY2(raised.contains(error, Qt::CaseInsensitive), qPrintable(raised));
        QVERIFY(!colleagueHoldsC || QSqlQuery(sample.db.direct()).exec("ROLLBACK"));
    }

    void dataSetWritesARowBackAndAnnouncesIt_data() { testlib::addBackendRows(); }

    // SKey identifies the row that writeFields changes. The write returns one affected row,
    // updates the held copy and emits recordChangeComplete once. findRow matches the field name
    // regardless of case, but a value in other case finds nothing. After the write SName is
    // 'second', so reopen, rerunning the same command with "fi%", finds no rows, and opened has
    // fired twice.
    void dataSetWritesARowBackAndAnnouncesIt()
    {
        QFETCH(Backend, backend);
        VELORA_SKIP_UNLESS_AVAILABLE(backend);
        SampleDatabase sample(backend);
        QVERIFY(sample.created);
        platform::DataSet dataSet(sample.connection);
        dataSet.setUpdateTarget("SAMPLE", {"SKey"});
        dataSet.command().setText("SELECT SKey, SCount, SName FROM SAMPLE WHERE SName LIKE :PName");
        dataSet.command().setParam("PName", "fi%", ParamType::Text);
        QSignalSpy opened(&dataSet, &platform::DataSet::opened);
        QSignalSpy changed(&dataSet, &platform::DataSet::recordChangeComplete);
        dataSet.open();
        QCOMPARE(dataSet.rows().size(), 1);

        QCOMPARE(
            dataSet.writeFields(0, {{"SCount", 7, ParamType::Integer}, {"SName", "second", ParamType::Text}}),
            1);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(dataSet.rows().first().value("SCount").toInt(), 7);
        QCOMPARE(dataSet.findRow("skey", "A"), 0);
        QCOMPARE(dataSet.findRow("SKey", "a"), -1);
        dataSet.reopen();
        QCOMPARE(opened.count(), 2);
        QCOMPARE(dataSet.rows().size(), 0); // no longer matches the command's "fi%"
    }

    // Text compares without regard to case on our databases; a change of letter case must still count.
    void dataSetWritesOnlyARowStillAsRead_data()
    {
        // Rows combine each backend, held or as-read values, and seven changes another session
        // makes between read and write. changed is the expected count from the conditional write:
        // 1 only when the stored row still equals what was read. HName and HNote are caseless
        // columns, so a case-only change being refused means the comparison cannot rest on the
        // column's own equality.
        testlib::addBackendColumn();
        QTest::addColumn<QString>("otherUser"); // run between the read and the write; empty: nothing
        QTest::addColumn<int>("changed");
        QTest::addColumn<bool>("held"); // the row as the set holds it, or its values as read given
        for (const Backend backend : {Backend::Sqlite, Backend::Postgres}) {
            for (const bool held : {true, false}) {
                const auto row = [&](const char* tag) {
                    return std::ref(testlib::newBackendRow(
                        qPrintable(QString("%1, %2").arg(tag, held ? "held" : "as read")), backend));
                };
                // HNote was never set, so it is NULL as read, and NULL must compare equal to NULL
                // for this write to go through.
                row("nothing changed meanwhile, a NULL as read") << "" << 1 << held;
                row("the same values written again")
                    << "UPDATE HELD SET HName = 'first', HCount = 1" << 1 << held;
                row("text changed in letter case only") << "UPDATE HELD SET HName = 'First'" << 0 << held;
                row("a number changed") << "UPDATE HELD SET HCount = 2" << 0 << held;
                row("text emptied to NULL") << "UPDATE HELD SET HName = NULL" << 0 << held;
                // Turning NULL into empty text counts as a change.
                row("a NULL filled") << "UPDATE HELD SET HNote = ''" << 0 << held;
                row("the row deleted") << "DELETE FROM HELD" << 0 << held;
            }
        }
    }

    // held uses the overload taking a row index and the fields to compare against the copy the
    // data set holds. As read uses the overload given every value as read, the key included and
    // its name in any case.
    void dataSetWritesOnlyARowStillAsRead()
    {
        QFETCH(Backend, backend);
        QFETCH(QString, otherUser);
        QFETCH(int, changed);
        QFETCH(bool, held);
        VELORA_SKIP_UNLESS_AVAILABLE(backend);
        SampleDatabase sample(backend);
        QVERIFY(sample.created);
        const QString caseless = backend == Backend::Postgres ? "citext" : "varchar(40) COLLATE NOCASE";
        QSqlQuery direct(sample.db.direct());
        QVERIFY(direct.exec(QString("CREATE TABLE HELD (HKey varchar(10) PRIMARY KEY, HCount int, HName %1, "
                                    "HNote %1)")
                                .arg(caseless)));
        QVERIFY(direct.exec("INSERT INTO HELD (HKey, HCount, HName) VALUES ('A', 1, 'first')"));
        platform::DataSet dataSet(sample.connection);
        dataSet.setUpdateTarget("HELD", {"HKey"});
        dataSet.command().setText("SELECT HKey, HCount, HName, HNote FROM HELD");
        dataSet.open();
        QSignalSpy announced(&dataSet, &platform::DataSet::recordChangeComplete);
        if (!otherUser.isEmpty())
            QVERIFY2(direct.exec(otherUser), qPrintable(direct.lastError().text()));
        // Reads through the direct connection and returns an empty list once the row is deleted,
        // so in that case theirs is empty too.
        const auto storedRow = [&] {
            QSqlQuery read(sample.db.direct());
            read.exec("SELECT HCount, HName FROM HELD");
            return read.next() ? QStringList{read.value(0).toString(), read.value(1).toString()}
                               : QStringList{};
        };
        const QStringList theirs = storedRow();

        const QList<platform::DataSet::FieldValue> values{{"HCount", 7, ParamType::Integer},
                                                          {"HName", "second", ParamType::Text}};
        const QList<platform::DataSet::FieldValue> asRead{{"hkey", "A", ParamType::Text},
                                                          {"HCount", 1, ParamType::Integer},
                                                          {"HName", "first", ParamType::Text},
                                                          {"HNote", QVariant(), ParamType::Text}};

        // Both overloads return the affected count, and the signal count must equal it, so a
        // refused write raises no signal.
        QCOMPARE(held ? dataSet.writeFieldsIfUnchanged(0, values, {"HCount", "HName", "HNote"})
                      : dataSet.writeFieldsIfUnchanged(asRead, values),
                 changed);

        QCOMPARE(announced.count(), changed);
        if (!held) {
            QCOMPARE(storedRow(), changed ? QStringList({"7", "second"}) : theirs);
            // Dropping the first entry removes hkey, leaving nothing to find the row by, which
            // must throw.
            QVERIFY_THROWS_EXCEPTION(platform::DatabaseError,
                                     dataSet.writeFieldsIfUnchanged(asRead.mid(1), values)); // no key
        } else if (changed) {
            QCOMPARE(storedRow(), (QStringList{"7", "second"}));
            QCOMPARE(dataSet.rows().first().value("HCount").toInt(), 7);
        } else {
            QCOMPARE(storedRow(), theirs);
            QCOMPARE(dataSet.rows().first().value("HName").toString(), QString("first"));
        }
    }

    // The first timer throws out of its handler. The second, queued after it, still running shows
    // the event loop carried on. The exception's text reaches the user as a single error box.
    void errorLeavingAnEventHandlerIsReported()
    {
        testlib::ScriptedDialogs dialogs;
        bool laterEventRan = false;
        QTimer::singleShot(0, [] { throw platform::DatabaseError("server went away"); });
        QTimer::singleShot(0, [&] { laterEventRan = true; });
        QTRY_VERIFY(laterEventRan);
        QCOMPARE(dialogs.texts(), QStringList{"server went away"});
        QCOMPARE(dialogs.boxes().first().kind, platform::BoxKind::Error);
    }
};

int main(int argc, char** argv)
{
    // The Application is built before the test object and before qExec runs any test.
    platform::Application app(argc, argv);
    TestDatabaseLayer test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_databaselayer.moc"
