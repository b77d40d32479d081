// A statement waits for another session's lock only so long, and a connection the server dropped is
// opened again: reads go again, a write of unknown fate is reported, never sent twice.

#include "platform/Connection.h"
#include "platform/DatabaseError.h"
#include "platform/DatabaseWait.h"
#include "platform/LockTimeout.h"
#include "platform/Query.h"
#include "platform/Transactions.h"
#include "platform/UncaughtErrors.h"
#include "platformgui/Application.h"
#include "ScriptedDialogs.h"
#include "TestDatabases.h"
#include "TestFiles.h"

#include <QCursor>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <future>
#include <thread>

using platform::Connection;
using testlib::Backend;

namespace {

// A table of our own with one row, the product's connection to it with a lock timeout of a second, and
// the test's own connection, which plays the colleague.
struct Counter
{
    // ready is true only if the database is valid and both the CREATE and the INSERT succeed. The
    // lock timeout is set before the connection is ever opened.
    explicit Counter(Backend backend) : db(backend, testlib::Content::Tables)
    {
        QSqlQuery create(db.direct());
        ready = db.isValid() &&
                create.exec("CREATE TABLE COUNTER (CKey varchar(10) PRIMARY KEY, CCount int)") &&
                create.exec("INSERT INTO COUNTER (CKey, CCount) VALUES ('A', 1)");
        connection.setConnectionString(db.connectionString());
        connection.setLockTimeout(std::chrono::seconds(1));
    }

    int stored()
    {
        QSqlQuery read(db.direct());
        // Reads through the direct connection and returns -1 if the read fails, so a failed read
        // cannot pass for a stored count.
        return read.exec("SELECT CCount FROM COUNTER") && read.next() ? read.value(0).toInt() : -1;
    }

    // The colleague changes the row and keeps the transaction open.
    bool holdTheRow() { return db.holdRows(QStringLiteral("UPDATE COUNTER SET CCount = 2")); }

    // Rolls back the colleague's open update, so the row keeps CCount 1.
    bool releaseTheRow() { return QSqlQuery(db.direct()).exec("ROLLBACK"); }

    testlib::FreshDatabase db;
    Connection connection;
    bool ready = false;
};

// A colleague on a thread of their own who changes the row, keeps it locked for a moment and lets go.
class BriefLock
{
public:
    // The constructor returns at once; the promise is fulfilled on the thread once it has tried to
    // take the lock.
    BriefLock(const testlib::FreshDatabase& db, std::chrono::milliseconds held)
    {
        std::promise<bool> holding;
        m_holding = holding.get_future();
        // db is captured by reference, so it must outlive this object. The promise is moved in,
        // and mutable allows set_value.
        m_thread = std::thread([&db, held, holding = std::move(holding)]() mutable {
            const QString name = QStringLiteral("colleague");
            {
                // The inner braces destroy colleague and hold before removeDatabase, which Qt
                // requires of a named connection; the connection is opened and used on this thread
                // only.
                QSqlDatabase colleague = db.openConnection(name);
                QSqlQuery hold(colleague);
                const bool locked =
                    colleague.isOpen() &&
                    hold.exec(db.backend() == Backend::Postgres ? "BEGIN" : "BEGIN IMMEDIATE") &&
                    hold.exec("UPDATE COUNTER SET CCount = 2");
                // The result is published before the sleep, so waitUntilHeld returns while the
                // lock is still held. On failure it is false and the thread ends without sleeping.
                holding.set_value(locked);
                if (locked) {
                    std::this_thread::sleep_for(held);
                    hold.exec("ROLLBACK");
                }
                colleague.close();
            }
            QSqlDatabase::removeDatabase(name);
        });
    }
    // Joining waits until the lock is released and the named connection removed.
    ~BriefLock() { m_thread.join(); }
    BriefLock(const BriefLock&) = delete;
    BriefLock& operator=(const BriefLock&) = delete;

    // Once the row is locked: whether it could be.
    bool waitUntilHeld() { return m_holding.get(); }

private:
    std::future<bool> m_holding;
    std::thread m_thread;
};

// Opens the query, which runs its SELECT, and reads CCount from the row it is on.
int countIn(platform::Query& read)
{
    read.open();
    return read.fieldByName("CCount").toInt();
}

} // namespace

class TestConnectionRecovery : public QObject
{
    Q_OBJECT

private slots:
    void theLockTimeoutComesFromTheSettingsFile_data()
    {
        QTest::addColumn<QByteArray>("settings");
        QTest::addColumn<int>("seconds");
        // No file gives the default of 5 s. Section and key names match in any case. 60 is the
        // longest accepted; 61, 0 and a non-number each fall back to 5.
        QTest::newRow("no settings file") << QByteArray() << 5;
        QTest::newRow("set") << QByteArray("[database]\nlocktimeout = 12\n") << 12;
        QTest::newRow("the longest") << QByteArray("[DATABASE]\nLockTimeout=60\n") << 60;
        QTest::newRow("too long") << QByteArray("[DATABASE]\nLockTimeout=61\n") << 5;
        QTest::newRow("never ending") << QByteArray("[DATABASE]\nLockTimeout=0\n") << 5;
        QTest::newRow("not a number") << QByteArray("[DATABASE]\nLockTimeout=ten\n") << 5;
    }

    void theLockTimeoutComesFromTheSettingsFile()
    {
        QFETCH(QByteArray, settings);
        QFETCH(int, seconds);
        QTemporaryDir folder;
        if (!settings.isEmpty())
            QVERIFY(testlib::writeBytes(folder.filePath("IniVelora.ini"), settings));
        // Seconds are compared as milliseconds: the row "set" expects 12 s, that is 12000 ms.
        QCOMPARE(platform::lockTimeoutSetting(folder.path()), std::chrono::milliseconds(seconds * 1000));
    }

    void aLockedRowFailsTheStatementAfterTheTimeout_data() { testlib::addBackendRows(); }

    void aLockedRowFailsTheStatementAfterTheTimeout()
    {
        QFETCH(Backend, backend);
        VELORA_SKIP_UNLESS_AVAILABLE(backend);
        Counter counter(backend);
        QVERIFY(counter.ready);
        testlib::ScriptedDialogs dialogs;
        platform::Query write(counter.connection);
        write.setText("UPDATE COUNTER SET CCount = 3");
        counter.connection.open();
        QSignalSpy states(&counter.connection, &Connection::stateChanged);
        // The colleague holds the row before the write, so the write waits out the one-second
        // timeout and fails.
        QVERIFY(counter.holdTheRow());

        // A failed runInTransaction returns false and shows one dialog whose text starts with the
        // given caption and contains the backend's lock-failure text.
        QVERIFY(!platform::runInTransaction(counter.connection, "Counting failed : Details\r",
                                            [&] { write.execSQL(); }));

        QCOMPARE(dialogs.boxes().size(), 1);
        QVERIFY2(dialogs.texts().first().startsWith("Counting failed : Details\r") &&
                     dialogs.texts().first().contains(testlib::lockFailureText(backend)),
                 qPrintable(dialogs.texts().first()));
        // The busy cursor is gone after the failure.
        QVERIFY(!QGuiApplication::overrideCursor());
        // A lock is no lost connection: the session stays as it was.
        QCOMPARE(states.count(), 0);
        // The failed transaction was rolled back, not left open.
        QVERIFY(!counter.connection.inTransaction());
        QVERIFY(counter.releaseTheRow());
        // Still 1 after the colleague let go: the timed-out write changed nothing. The same write
        // then succeeds and stores 3.
        QCOMPARE(counter.stored(), 1);
        QVERIFY(platform::runInTransaction(counter.connection, "unused", [&] { write.execSQL(); }));
        QCOMPARE(counter.stored(), 3);
    }

    void aBriefLockIsWaitedFor_data() { testlib::addBackendRows(); }

    // The timeout reaches the database in its own unit: a lock held a fraction of it holds a write up,
    // and the write then goes through.
    void aBriefLockIsWaitedFor()
    {
        QFETCH(Backend, backend);
        VELORA_SKIP_UNLESS_AVAILABLE(backend);
        Counter counter(backend);
        QVERIFY(counter.ready);
        // A 5 s timeout against a 300 ms hold leaves a wide margin, so only a timeout far shorter
        // than the one set would fail the write.
        counter.connection.setLockTimeout(std::chrono::seconds(5));
        testlib::ScriptedDialogs dialogs;
        platform::Query write(counter.connection);
        write.setText("UPDATE COUNTER SET CCount = 3");
        counter.connection.open();
        BriefLock colleague(counter.db, std::chrono::milliseconds(300));
        // Blocks until the colleague holds the lock, so the write surely meets it.
        QVERIFY(colleague.waitUntilHeld());

        QVERIFY(platform::runInTransaction(counter.connection, "Counting failed : Details\r",
                                           [&] { write.execSQL(); }));

        QCOMPARE(dialogs.boxes().size(), 0);
        QCOMPARE(counter.stored(), 3);
    }

    void aSessionTheServerEndedIsOpenedAgain_data()
    {
        QTest::addColumn<QString>("exchange");
        QTest::addColumn<bool>("fails");
        QTest::newRow("a read goes again") << "read" << false;
        QTest::newRow("a transaction begins again") << "transaction" << false;
        // On PostgreSQL its begin goes with its first statement, which then carries values.
        QTest::newRow("a transaction of a statement with values begins again")
            << "transaction with values" << false;
        QTest::newRow("a write is reported and not sent again") << "write" << true;
    }

    void aSessionTheServerEndedIsOpenedAgain()
    {
        QFETCH(QString, exchange);
        QFETCH(bool, fails);
        VELORA_SKIP_UNLESS_AVAILABLE(Backend::Postgres);
        Counter counter(Backend::Postgres);
        QVERIFY(counter.ready);
        testlib::ScriptedDialogs dialogs;
        platform::Query query(counter.connection);
        query.setText("SELECT CCount FROM COUNTER");
        // The first read opens the connection and shows it works before the server ends its
        // session.
        QCOMPARE(countIn(query), 1);
        // The product connection's session is ended from the server side.
        QVERIFY(counter.db.endOtherSessions());
        QList<Connection::State> states;
        QList<bool> busyWhileChanging;
        // Records each state change and whether the wait cursor was showing at that moment.
        connect(&counter.connection, &Connection::stateChanged, this, [&](Connection::State state) {
            states.append(state);
            busyWhileChanging.append(QGuiApplication::overrideCursor() &&
                                     QGuiApplication::overrideCursor()->shape() == Qt::WaitCursor);
        });

        bool failed = false;
        try {
            if (exchange == "read") {
                QCOMPARE(countIn(query), 1);
            } else if (exchange.startsWith("transaction")) {
                if (exchange == "transaction") {
                    query.setText("UPDATE COUNTER SET CCount = 5");
                } else {
                    query.setText("UPDATE COUNTER SET CCount = :PCount");
                    query.setParam("PCount", 5, platform::ParamType::Integer);
                }
                QVERIFY(platform::runInTransaction(counter.connection, "unused", [&] { query.execSQL(); }));
            } else {
                query.setText("UPDATE COUNTER SET CCount = 5");
                query.execSQL();
            }
        } catch (const platform::DatabaseError&) {
            failed = true;
        }

        QCOMPARE(failed, fails);
        QCOMPARE(dialogs.boxes().size(), 0);
        // In every case the connection reports Lost, then Open, with the busy cursor shown at both
        // changes and removed afterwards, and no dialog.
        QCOMPARE(states, (QList<Connection::State>{Connection::State::Lost, Connection::State::Open}));
        QCOMPARE(busyWhileChanging, (QList<bool>{true, true}));
        QVERIFY(!QGuiApplication::overrideCursor());
        // 5 after a transaction that began again. 1 after the read, and after the failed write,
        // which shows the write was not sent twice.
        QCOMPARE(counter.stored(), exchange.startsWith("transaction") ? 5 : 1);
        // Open again for what comes next.
        query.setText("UPDATE COUNTER SET CCount = 7");
        // Even after the reported write the connection is open again, so the next update changes
        // its one row.
        QCOMPARE(query.execSQL(), 1);
        QCOMPARE(counter.stored(), 7);
    }

    void aServerThatTakesNoConnectionLeavesItLost()
    {
        VELORA_SKIP_UNLESS_AVAILABLE(Backend::Postgres);
        Counter counter(Backend::Postgres);
        QVERIFY(counter.ready);
        platform::Query read(counter.connection);
        read.setText("SELECT CCount FROM COUNTER");
        QCOMPARE(countIn(read), 1);
        // With new connections refused and the session ended, reopening cannot succeed.
        QVERIFY(counter.db.allowConnections(false));
        QVERIFY(counter.db.endOtherSessions());

        // Each read throws and leaves the state Lost, the second as much as the first. Once
        // connections are allowed again, the next read reopens and returns 1.
        QVERIFY_THROWS_EXCEPTION(platform::DatabaseError, countIn(read));
        QCOMPARE(counter.connection.state(), Connection::State::Lost);
        QVERIFY_THROWS_EXCEPTION(platform::DatabaseError, countIn(read));
        QCOMPARE(counter.connection.state(), Connection::State::Lost);

        QVERIFY(counter.db.allowConnections(true));
        QCOMPARE(countIn(read), 1);
        QCOMPARE(counter.connection.state(), Connection::State::Open);
    }

    void waitsShowTheBusyCursorOnce()
    {
        QVERIFY(!QGuiApplication::overrideCursor());
        {
            const platform::DatabaseWait outer;
            const platform::DatabaseWait inner;
            // While either wait is alive the override cursor is the wait cursor; once both end, no
            // override cursor remains.
            QCOMPARE(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
        }
        QVERIFY(!QGuiApplication::overrideCursor());
    }
};

int main(int argc, char** argv)
{
    // The product's Application object is made before the tests run, and the cursor checks in
    // these tests read the GUI application's override cursor.
    platform::Application app(argc, argv);
    TestConnectionRecovery test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_connectionrecovery.moc"
