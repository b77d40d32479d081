// Statements with values go to PostgreSQL through its own protocol, past Qt's driver: what they read must
// come back as Qt's driver reads it, held or streamed; a transaction's begin and its notifications ride with
// its statements, and what it stores is as before.

#include "Relay.h"
#include "TestDatabases.h"

#include "platform/Connection.h"
#include "platform/Notifications.h"
#include "platform/Query.h"
#include "platform/Transactions.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>

using testlib::Backend;

class TestPostgresLink : public QObject
{
    Q_OBJECT

private slots:
    // Each row is only an SQL expression: Qt's driver reading the same expression gives the
    // expected value, and the NULL rows check that a typed NULL keeps its type.
    void aValueReadsAsQtsDriverReadsIt_data()
    {
        QTest::addColumn<QString>("expression");
        QTest::newRow("text") << "CAST('Grüße, ''quoted''' AS TEXT)";
        QTest::newRow("text of a case-blind column") << "CAST('MiXed' AS citext)";
        QTest::newRow("empty text") << "CAST('' AS TEXT)";
        QTest::newRow("NULL text") << "CAST(NULL AS TEXT)";
        QTest::newRow("small integer") << "CAST(-7 AS SMALLINT)";
        QTest::newRow("integer") << "CAST(2147483647 AS INTEGER)";
        QTest::newRow("NULL integer") << "CAST(NULL AS INTEGER)";
        // Its magnitude is 2^53 + 1, which a double cannot hold exactly, so any pass through
        // floating point would change it.
        QTest::newRow("big integer") << "CAST(-9007199254740993 AS BIGINT)";
        QTest::newRow("true") << "TRUE";
        QTest::newRow("false") << "FALSE";
        QTest::newRow("NULL boolean") << "CAST(NULL AS BOOLEAN)";
        QTest::newRow("numeric") << "CAST(1234.56 AS NUMERIC(10, 2))";
        QTest::newRow("double") << "CAST(0.1 AS DOUBLE PRECISION)";
        QTest::newRow("date") << "DATE '2026-02-28'";
        QTest::newRow("time") << "TIME '13:45:07.25'";
        QTest::newRow("timestamp") << "TIMESTAMP '2026-12-13 06:30:15.125'";
        QTest::newRow("timestamp with time zone") << "TIMESTAMPTZ '2026-07-01 23:59:59+02'";
        QTest::newRow("NULL timestamp") << "CAST(NULL AS TIMESTAMP)";
        QTest::newRow("bytes") << "CAST('\\x00ff41' AS BYTEA)";
    }

    void aValueReadsAsQtsDriverReadsIt()
    {
        QFETCH(QString, expression);
        VELORA_SKIP_UNLESS_AVAILABLE(Backend::Postgres);
        testlib::FreshDatabase database(Backend::Postgres, testlib::Content::Tables);
        QVERIFY(database.isValid());
        QSqlQuery qtReading(database.direct());
        // Qt's own driver reads first over the direct connection; its QVariant sets the expected
        // type, nullness and value.
        QVERIFY(qtReading.exec("SELECT " + expression + " AS v") && qtReading.next());
        const QVariant expected = qtReading.value(0);
        platform::Connection connection;
        connection.setConnectionString(database.connectionString());
        platform::Query query(connection);
        // A parameter makes the statement go with its values bound.
        query.setText(platform::Statement("SELECT " + expression + " AS v, :PTag AS tag"));
        query.setParam("PTag", "tagged", platform::ParamType::Text);

        // open holds the whole result, which recordCount and fieldByName then read from.
        query.open();
        QCOMPARE(query.recordCount(), 1);
        const QVariant held = query.fieldByName("v");
        QVariant streamed;
        // read hands the rows through a cursor instead of holding them, giving the second,
        // streamed reading.
        query.read([&](platform::RowCursor& rows) {
            QVERIFY(rows.next());
            QCOMPARE(rows.fieldNames(), QStringList({"v", "tag"}));
            // The upper-case "V" expects indexOf to match names without regard to case, while
            // fieldNames keeps the server's lower-case spelling.
            streamed = rows.value(rows.indexOf("V"));
            // The single row must also be the last.
            QVERIFY(!rows.next());
        });

        for (const QVariant& read : {held, streamed}) {
            // Type is compared first, so a value that equals the expected one only after
            // conversion still fails.
            QCOMPARE(read.metaType(), expected.metaType());
            QCOMPARE(read.isNull(), expected.isNull());
            QCOMPARE(read, expected);
        }
    }

    // Counted by a relay in front of the server: a begin costs no round trip of its own, a notification
    // goes with the commit, and a transaction that sent nothing sends nothing.
    void aTransactionWaitsForTheServerOnlyForItsStatements_data()
    {
        QTest::addColumn<QStringList>("body"); // "read", "write", "notice"
        // Round trips the relay counts from resetCounts on; stored is n after the commit, 1 when
        // untouched and 5 after the UPDATE.
        QTest::addColumn<int>("roundTrips");
        QTest::addColumn<int>("stored");
        QTest::newRow("nothing sent") << QStringList{} << 0 << 1;
        QTest::newRow("a notice alone") << QStringList{"notice"} << 1 << 1;
        // A write costs two: the UPDATE, which carries the begin, and the commit; its notice adds
        // nothing, and a read adds one more.
        QTest::newRow("a write") << QStringList{"write"} << 2 << 5;
        QTest::newRow("a write and its notice") << QStringList{"write", "notice"} << 2 << 5;
        QTest::newRow("a read, a write and a notice") << QStringList{"read", "write", "notice"} << 3 << 5;
    }

    void aTransactionWaitsForTheServerOnlyForItsStatements()
    {
        QFETCH(QStringList, body);
        QFETCH(int, roundTrips);
        QFETCH(int, stored);
        VELORA_SKIP_UNLESS_AVAILABLE(Backend::Postgres);
        testlib::FreshDatabase database(Backend::Postgres, testlib::Content::Tables);
        QVERIFY(database.isValid());
        // Setup and the final read go over Qt's direct connection, which bypasses the relay and so
        // never enters the counts.
        QSqlQuery setUp(database.direct());
        QVERIFY(setUp.exec("CREATE TABLE counted (n INTEGER)") &&
                setUp.exec("INSERT INTO counted VALUES (1)"));
        QString host;
        int port = 0;
        QVERIFY(testlib::postgresServer(&host, &port));
        pgrelay::Relay relay(host, quint16(port));
        QVERIFY(relay.start());
        platform::Connection connection;
        // The relay's port sends this connection through the relay, which forwards to the real
        // server.
        connection.setConnectionString(database.connectionString(relay.port()));
        connection.open();
        platform::Query read(connection);
        read.setText(platform::Statement("SELECT n FROM counted WHERE n > :PLeast"));
        read.setParam("PLeast", 0, platform::ParamType::Integer);
        platform::Query write(connection);
        write.setText(platform::Statement("UPDATE counted SET n = :PValue"));
        write.setParam("PValue", 5, platform::ParamType::Integer);
        // Counting starts only after the connection is open and both queries are prepared, so only
        // the transaction's own traffic is counted.
        relay.resetCounts();

        const bool committed = platform::runInTransaction(connection, "unused", [&] {
            for (const QString& step : body) {
                if (step == "read")
                    read.open();
                else if (step == "write")
                    QCOMPARE(write.execSQL(), 1);
                else
                    platform::sendNotification(connection, "counted_changes", "5");
            }
        });

        QVERIFY(committed);
        // After the commit the connection must have left its transaction.
        QVERIFY(!connection.inTransaction());
        QCOMPARE(relay.counts().total.roundTrips, roundTrips);
        QVERIFY(setUp.exec("SELECT n FROM counted") && setUp.next());
        // The stored value shows the write was committed, not rolled back, in rows that write.
        QCOMPARE(setUp.value(0).toInt(), stored);
    }
};

QTEST_GUILESS_MAIN(TestPostgresLink)
#include "tst_postgreslink.moc"
