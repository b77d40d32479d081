// How a session learns that others changed the database: PostgreSQL's notifications, SQLite's count of
// the file's changes, and a write that carries what it tells others in its own transaction.

#include "platform/Connection.h"
#include "platform/DatabaseError.h"
#include "platform/DatabaseWait.h"
#include "platform/DataSet.h"
#include "platform/DataVersion.h"
#include "platform/Notifications.h"
#include "TestDatabases.h"

#include <QSignalSpy>
#include <QSqlQuery>
#include <QTest>

#include <stdexcept>

using platform::Connection;
using testlib::Backend;

namespace {

// Two sessions of one database, each a product connection: one tells, the other listens.
struct TwoSessions
{
    // Members are built in declaration order, so db exists before either connection takes its
    // connection string; the constructor opens neither connection, leaving that to each test or to
    // a listener.
    explicit TwoSessions(Backend backend) : db(backend, testlib::Content::Tables)
    {
        teller.setConnectionString(db.connectionString());
        listening.setConnectionString(db.connectionString());
    }

    // Ends the listening session from the server side and reports whether both queries ran. It
    // reads that session's backend process id over the listening connection, then terminates it
    // through the test's direct connection, waiting up to 10000 ms. It works on PostgreSQL only.
    bool endTheListenersSession()
    {
        QSqlQuery end(db.direct());
        QSqlQuery pid(listening.database());
        // The && chain means the terminate statement is never sent unless the process id was read
        // first.
        return pid.exec("SELECT pg_backend_pid()") && pid.next() &&
               end.exec(QString("SELECT pg_terminate_backend(%1, 10000)").arg(pid.value(0).toInt()));
    }

    testlib::FreshDatabase db;
    Connection teller;
    Connection listening;
};

// Runs one statement on the connection's own QSqlDatabase rather than through platform::Query, and
// returns only whether exec succeeded.
bool exec(Connection& connection, const QString& statement)
{
    QSqlQuery query(connection.database());
    return query.exec(statement);
}

} // namespace

class TestChangeNotices : public QObject
{
    Q_OBJECT

private slots:
    void aNotificationReachesOtherSessionsOnceCommitted()
    {
        VELORA_SKIP_UNLESS_AVAILABLE(Backend::Postgres);
        TwoSessions sessions(Backend::Postgres);
        QVERIFY(sessions.db.isValid());
        // The listener sits on the other session. ownListener below shares the teller's session,
        // so it shows whether the sender hears its own notification.
        platform::NotificationListener listener(sessions.listening, "velora_test");
        QSignalSpy notified(&listener, &platform::NotificationListener::notified);
        QVERIFY2(listener.listen(), qPrintable(listener.errorText()));
        platform::NotificationListener ownListener(sessions.teller, "velora_test");
        QSignalSpy ownNotified(&ownListener, &platform::NotificationListener::notified);
        QVERIFY(ownListener.listen());

        // The notification sent in the rolled-back transaction must never arrive; that is why the
        // later count of exactly 1 leaves it out.
        sessions.teller.beginTrans();
        platform::sendNotification(sessions.teller, "velora_test", "rolled back");
        sessions.teller.rollbackTrans();
        sessions.teller.beginTrans();
        // A notification on another channel must not reach the listener, so the single arrival can
        // only be "{KEY-1}".
        platform::sendNotification(sessions.teller, "other_channel", "elsewhere");
        platform::sendNotification(sessions.teller, "velora_test", "{KEY-1}");
        // Events are processed before counting, so a zero count shows the notification is held
        // until commit rather than merely not yet delivered.
        QCoreApplication::processEvents();
        QCOMPARE(notified.count(), 0); // not before the commit
        sessions.teller.commitTrans();

        // QTRY_COMPARE processes events and polls until the count matches or its timeout passes.
        QTRY_COMPARE(notified.count(), 1);
        QCOMPARE(notified.first().first().toString(), QString("{KEY-1}"));
        // A session does not hear itself.
        QCOMPARE(ownNotified.count(), 0);
    }

    // On SQLite, carriesNotifications is false, listen fails and leaves the listener not
    // listening. sendNotification must return without throwing, or the test fails.
    void sqliteTellsNoOne()
    {
        TwoSessions sessions(Backend::Sqlite);
        QVERIFY(sessions.db.isValid());
        sessions.teller.open();
        QVERIFY(!platform::carriesNotifications(sessions.teller));
        platform::NotificationListener listener(sessions.teller, "velora_test");
        QVERIFY(!listener.listen());
        QVERIFY(!listener.isListening());
        platform::sendNotification(sessions.teller, "velora_test", "nothing is sent");
    }

    // The subscription ends with the session: the listener sees that at once, and subscribes anew once
    // the connection has opened again.
    void aListenerListensAgainOnceItsConnectionOpensAgain()
    {
        VELORA_SKIP_UNLESS_AVAILABLE(Backend::Postgres);
        TwoSessions sessions(Backend::Postgres);
        QVERIFY(sessions.db.isValid());
        platform::NotificationListener listener(sessions.listening, "velora_test");
        QSignalSpy notified(&listener, &platform::NotificationListener::notified);
        QSignalSpy again(&listener, &platform::NotificationListener::listeningAgain);
        QVERIFY(listener.listen());
        // The state spy is made after listen(), so any open done for listening is not counted;
        // only the loss and the reopening are.
        QSignalSpy states(&sessions.listening, &Connection::stateChanged);
        QVERIFY(!listener.sessionEnded());

        QVERIFY(sessions.endTheListenersSession());
        // The listener notices the ended session through the event loop, while the connection
        // itself still reports Open until open() is called.
        QTRY_VERIFY(listener.sessionEnded());
        QCOMPARE(sessions.listening.state(), Connection::State::Open);
        // Reopening the dropped session is expected to emit Lost and then Open, and the listener
        // subscribes again, signalling listeningAgain(true) once.
        sessions.listening.open();

        QCOMPARE(states.count(), 2);
        QCOMPARE(states.at(0).first().value<Connection::State>(), Connection::State::Lost);
        QCOMPARE(states.at(1).first().value<Connection::State>(), Connection::State::Open);
        QCOMPARE(again.count(), 1);
        QCOMPARE(again.first().first().toBool(), true);
        QVERIFY(listener.isListening() && !listener.sessionEnded());
        platform::sendNotification(sessions.teller, "velora_test", "after the loss");
        QTRY_COMPARE(notified.count(), 1);
        QCOMPARE(notified.first().first().toString(), QString("after the loss"));

        // After stop() the server may still send the notification. SELECT 1 is an exchange on
        // which it would arrive, and processEvents would deliver it, so a count still at 1 shows
        // the subscription ended.
        listener.stop();
        platform::sendNotification(sessions.teller, "velora_test", "not heard");
        QVERIFY(exec(sessions.listening, "SELECT 1")); // a notification would arrive with this exchange
        QCoreApplication::processEvents();
        QCOMPARE(notified.count(), 1);
    }

    void theDataVersionCountsOtherConnectionsChanges()
    {
        TwoSessions sessions(Backend::Sqlite);
        QVERIFY(sessions.db.isValid());
        QSqlQuery create(sessions.db.direct());
        // The table is made through the direct connection before listening opens, so the baseline
        // below already includes it.
        QVERIFY(create.exec("CREATE TABLE NOTES (NKey int)"));
        sessions.listening.open();
        // Baseline data version of the listening connection, read after it opened.
        const long long first = platform::dataVersion(sessions.listening);

        QVERIFY(exec(sessions.listening, "INSERT INTO NOTES VALUES (1)"));
        // The connection's own insert leaves its data version unchanged.
        QCOMPARE(platform::dataVersion(sessions.listening), first); // its own change
        sessions.teller.open();
        // An insert through the teller, a second connection to the same file, changes the
        // listener's version.
        QVERIFY(exec(sessions.teller, "INSERT INTO NOTES VALUES (2)"));
        const long long second = platform::dataVersion(sessions.listening);
        QVERIFY(second != first);
        // Two reads with no change between them agree, so reading alone does not move the version.
        QCOMPARE(platform::dataVersion(sessions.listening), second);
        QVERIFY(QSqlQuery(sessions.db.direct()).exec("UPDATE NOTES SET NKey = 3")); // another program
        QVERIFY(platform::dataVersion(sessions.listening) != second);
    }

    // Background checks show no busy cursor; waits around them still do.
    void unmarkedWaitsAreNotShown()
    {
        QList<bool> shown;
        // The indicator records each show (true) and hide (false) it is told of, in order.
        platform::DatabaseWait::setIndicator([&](bool waiting) { shown.append(waiting); });
        {
            // With UnmarkedWaits outermost, every wait inside it, nested or not, reports nothing.
            const platform::UnmarkedWaits background;
            const platform::DatabaseWait wait;
            const platform::DatabaseWait nested;
        }
        QVERIFY(shown.isEmpty());
        {
            // With a marked wait outermost, the indicator shows once on entry and hides once when
            // wait ends, even though an UnmarkedWaits and another wait sit inside; the expected
            // list is {true, false}.
            const platform::DatabaseWait wait;
            const platform::UnmarkedWaits background;
            const platform::DatabaseWait inner;
        }
        QCOMPARE(shown, (QList<bool>{true, false}));
        // The indicator lambda refers to the local list shown, which ends with this function, so
        // it is cleared here.
        platform::DatabaseWait::setIndicator({});
    }

    // Updates, conditional deletes and inserts alike.
    void aWriteCompanionSharesTheWritesTransaction_data()
    {
        testlib::addBackendColumn();
        QTest::addColumn<QString>("write");
        QTest::addColumn<bool>("companionFails");
        // Each row runs one write kind on both backends, with the companion either succeeding or
        // throwing; notes lists the rows NOTES must hold afterwards.
        QTest::addColumn<QStringList>("notes"); // the table's rows afterwards, "key text"
        for (const Backend backend : {Backend::Sqlite, Backend::Postgres}) {
            testlib::newBackendRow("an update, both kept", backend)
                << "update" << false << QStringList{"n1 after"};
            testlib::newBackendRow("an update, both undone", backend)
                << "update" << true << QStringList{"n1 before"};
            testlib::newBackendRow("a delete, both kept", backend) << "delete" << false << QStringList{};
            testlib::newBackendRow("a delete, both undone", backend)
                << "delete" << true << QStringList{"n1 before"};
            testlib::newBackendRow("an insert, both kept", backend)
                << "insert" << false << QStringList{"n1 before", "n2 after"};
            testlib::newBackendRow("an insert, both undone", backend)
                << "insert" << true << QStringList{"n1 before"};
        }
    }

    void aWriteCompanionSharesTheWritesTransaction()
    {
        QFETCH(Backend, backend);
        QFETCH(QString, write);
        QFETCH(bool, companionFails);
        QFETCH(QStringList, notes);
        VELORA_SKIP_UNLESS_AVAILABLE(backend);
        testlib::FreshDatabase db(backend, testlib::Content::Tables);
        QSqlQuery direct(db.direct());
        // TOLD records what the companion inserts, so its row count shows whether the companion's
        // write was kept.
        QVERIFY(direct.exec("CREATE TABLE NOTES (NKey varchar(10), NText varchar(20))"));
        QVERIFY(direct.exec("CREATE TABLE TOLD (TKey varchar(10))"));
        QVERIFY(direct.exec("INSERT INTO NOTES VALUES ('n1', 'before')"));
        Connection connection;
        connection.setConnectionString(db.connectionString());
        platform::DataSet dataSet(connection);
        dataSet.setUpdateTarget("NOTES", {"NKey"});
        QStringList told;
        // The companion gets the key values of the row being written. It records the first key and
        // inserts it into TOLD over the same connection. When it throws, the test expects the
        // write itself to be undone, as the notes column shows.
        dataSet.setWriteCompanion([&](const QList<platform::DataSet::FieldValue>& keys) {
            told.append(keys.first().value.toString());
            platform::Query tell(connection);
            tell.setText(platform::Statement("INSERT INTO TOLD (TKey) VALUES (:PKey)"));
            tell.setParam("PKey", keys.first().value, platform::ParamType::Text);
            tell.execSQL();
            if (companionFails)
                throw platform::DatabaseError("The companion failed.");
        });
        // The write's "as read" row is key n1 with the given text. Update and delete act only
        // while the stored row still matches it. The insert ignores the text and adds row n2.
        const auto writeAsRead = [&](const QString& text) {
            const QList<platform::DataSet::FieldValue> asRead{{"NKey", "n1", platform::ParamType::Text},
                                                              {"NText", text, platform::ParamType::Text}};
            if (write == "update")
                return dataSet.writeFieldsIfUnchanged(asRead,
                                                      {{"NText", "after", platform::ParamType::Text}});
            if (write == "delete")
                return dataSet.deleteIfUnchanged(asRead);
            return dataSet.insertRow(
                {{"NKey", "n2", platform::ParamType::Text}, {"NText", "after", platform::ParamType::Text}});
        };

        // A write that changes no row asks nothing of the companion.
        if (write != "insert") {
            // "other" differs from the stored text "before", so the conditional write changes 0
            // rows.
            QCOMPARE(writeAsRead("other"), 0);
            QVERIFY(told.isEmpty());
        }
        // A companion that throws makes the DatabaseError leave the write itself.
        if (companionFails)
            QVERIFY_THROWS_EXCEPTION(platform::DatabaseError, writeAsRead("before"));
        else
            QCOMPARE(writeAsRead("before"), 1);

        // The companion runs exactly once, even when it throws, with the new row's key for an
        // insert (n2) and n1 otherwise.
        QCOMPARE(told, QStringList{write == "insert" ? "n2" : "n1"});
        // No transaction is left open, whether the write was kept or undone.
        QVERIFY(!connection.inTransaction());
        QStringList stored;
        QVERIFY(direct.exec("SELECT NKey, NText FROM NOTES ORDER BY NKey"));
        while (direct.next())
            stored.append(direct.value(0).toString() + ' ' + direct.value(1).toString());
        QCOMPARE(stored, notes);
        // One TOLD row when the companion succeeds, none when it failed: its insert is undone
        // together with the write.
        QVERIFY(direct.exec("SELECT COUNT(*) FROM TOLD") && direct.next());
        QCOMPARE(direct.value(0).toInt(), companionFails ? 0 : 1);
    }
};

QTEST_GUILESS_MAIN(TestChangeNotices)
#include "tst_changenotices.moc"
