// The delaying, counting relay in front of PostgreSQL that the slow-link tests and benchmarks measure
// through: how it reads the protocol's framing, and what it counts and passes on for a real client.

#include "Conversation.h"
#include "Relay.h"
#include "TestDatabases.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QTcpSocket>
#include <QtEndian>
#include <QTest>

#include <climits>

using pgrelay::Conversation;
using pgrelay::MessageCounts;
using pgrelay::Relay;

namespace {

// Four bytes, most significant first, as the protocol's lengths and codes are sent.
QByteArray int32(qint32 value)
{
    QByteArray bytes(4, '\0');
    qToBigEndian(value, bytes.data());
    return bytes;
}

// Type byte, then a length counting itself and the body but not the type byte: a 9-byte body gives
// length 13 and a 14-byte message.
QByteArray typed(char type, const QByteArray& body)
{
    return type + int32(qint32(body.size()) + 4) + body;
}

// No type byte here; the length 8 counts itself and the code.
QByteArray sslRequest()
{
    return int32(8) + int32(80877103);
}

QByteArray startupPacket()
{
    // Name and value pairs, each ended by a NUL, closed by one more NUL; the explicit size 33
    // keeps the embedded NULs that a plain string constructor would stop at. The whole packet is 4
    // + 4 + 33 = 41 bytes.
    const QByteArray body = int32(196608) + QByteArray("user\0postgres\0database\0postgres\0\0", 33);
    return int32(qint32(body.size()) + 4) + body;
}

QByteArray simpleQuery(const QByteArray& text)
{
    return typed('Q', text + '\0');
}

// Parse, Bind, Execute and Sync of one unnamed statement with one text parameter.
QByteArray extendedQuery(const QByteArray& text, const QByteArray& value)
{
    // Empty statement name, the text, and a zero count of parameter types.
    const QByteArray parse = typed('P', QByteArray(1, '\0') + text + '\0' + QByteArray(2, '\0'));
    // Empty portal and statement names, no format codes, one parameter with its length and value,
    // and no result formats.
    const QByteArray bind = typed('B', QByteArray(2, '\0') + QByteArray(2, '\0') + QByteArray("\0\x01", 2) +
                                           int32(qint32(value.size())) + value + QByteArray(2, '\0'));
    // Empty portal name and a row limit of 0.
    const QByteArray execute = typed('E', QByteArray(1, '\0') + int32(0));
    return parse + bind + execute + typed('S', {});
}

QByteArray readyForQuery()
{
    // ReadyForQuery with the idle status.
    return typed('Z', "I");
}

QByteArray notification(const QByteArray& channel)
{
    // A process id field, the channel and the payload, each string ended by a NUL.
    return typed('A', int32(4242) + channel + '\0' + "payload" + '\0');
}

// First word of each text, trimmed and uppercased: "  select 1" gives "SELECT".
QStringList firstWords(const QStringList& texts)
{
    QStringList words;
    for (const QString& text : texts)
        words.append(text.trimmed().section(QLatin1Char(' '), 0, 0).toUpper());
    return words;
}

// A plain Qt connection to the "postgres" database, through the relay or straight to the server.
struct Session
{
    // The static counter gives each session its own connection name, so several may be open at
    // once; relayPort 0 means straight to the server.
    explicit Session(quint16 relayPort = 0) : name(QStringLiteral("relay-test-%1").arg(++opened))
    {
        QString host;
        int port = 0;
        testlib::postgresServer(&host, &port);
        db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
        db.setHostName(relayPort ? QStringLiteral("127.0.0.1") : host);
        db.setPort(relayPort ? relayPort : port);
        db.setUserName(QStringLiteral("postgres"));
        db.setDatabaseName(QStringLiteral("postgres"));
        // A failed open only warns; the tests check isOpen themselves.
        if (!db.open())
            qWarning("%s", qPrintable(db.lastError().text()));
    }
    // The handle is dropped before removeDatabase so the connection is no longer in use.
    ~Session()
    {
        db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(name);
    }
    bool exec(const QString& statement)
    {
        QSqlQuery query(db);
        return query.exec(statement);
    }

    static inline int opened = 0;
    QString name;
    QSqlDatabase db;
};

// A failed start only warns and the relay is still returned; the test then fails when its session
// cannot open.
std::unique_ptr<Relay> startedRelay()
{
    QString host;
    int port = 0;
    testlib::postgresServer(&host, &port);
    auto relay = std::make_unique<Relay>(host, quint16(port));
    QString error;
    if (!relay->start(&error))
        qWarning("%s", qPrintable(error));
    return relay;
}

} // namespace

class TestPgRelay : public QObject
{
    Q_OBJECT

private slots:
    // However the bytes are cut on their way, the same conversation counts the same; a notification
    // that arrives while the client is still sending is no answer it waited for.
    void aConversationCountsTheSameHoweverItsBytesAreCut_data()
    {
        QTest::addColumn<int>("piece");
        QTest::newRow("whole bursts") << INT_MAX;
        QTest::newRow("byte by byte") << 1;
        QTest::newRow("seven bytes at a time") << 7;
    }

    void aConversationCountsTheSameHoweverItsBytesAreCut()
    {
        QFETCH(int, piece);
        Conversation conversation;
        MessageCounts counts;
        // Feeds the bytes in pieces of the row's size and adds up what each piece counts.
        const auto client = [&](const QByteArray& bytes) {
            for (qsizetype at = 0; at < bytes.size(); at += piece)
                counts += conversation.clientSent(bytes.mid(at, piece));
        };
        // Whenever serverSent returns true, the test reports answerDelivered before the next
        // piece.
        const auto server = [&](const QByteArray& bytes) {
            for (qsizetype at = 0; at < bytes.size(); at += piece) {
                if (conversation.serverSent(bytes.mid(at, piece)))
                    conversation.answerDelivered();
            }
        };

        // "N" refuses the SSL request.
        client(sslRequest());
        server("N");
        client(startupPacket());
        server(typed('R', int32(0)) + typed('S', QByteArray("TimeZone\0UTC\0", 13)) + readyForQuery());
        client(simpleQuery("SELECT 1"));
        server(typed('C', QByteArray("SELECT 1\0", 9)) + readyForQuery());
        // The first 6 bytes are the type, the length and one byte of text, so the notification
        // falls in the middle of the client's message.
        const QByteArray second = simpleQuery("SELECT 2");
        client(second.first(6));
        server(notification("velora_tasks"));
        client(second.sliced(6));
        server(typed('C', QByteArray("SELECT 1\0", 9)) + readyForQuery());
        client(extendedQuery("SELECT $1::int", "7"));
        server(typed('1', {}) + typed('2', {}) + typed('C', QByteArray("SELECT 1\0", 9)) + readyForQuery());
        client(typed('X', {}));

        // Five round trips: SSL request, startup, the two simple queries and the extended query;
        // Terminate gets no answer and the notification is none.
        QCOMPARE(counts.roundTrips, 5);
        QCOMPARE(counts.simpleQueries, 2);
        QCOMPARE(counts.parses, 1);
        QCOMPARE(counts.binds, 1);
        QCOMPARE(counts.executes, 1);
        QCOMPARE(counts.syncs, 1);
        // Two simple queries and one extended query, whose texts are kept in the order sent.
        QCOMPARE(counts.statements(), 3);
        QCOMPARE(counts.texts, QStringList({"SELECT 1", "SELECT 2", "SELECT $1::int"}));
    }

    // Qt's driver sends a prepared statement as three statements in SQL, each its own round trip.
    void whatTheDriverSendsIsCounted_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QStringList>("statements");
        QTest::addColumn<int>("besidesPreparing");
        QTest::newRow("an unprepared statement") << "unprepared" << QStringList{"SELECT"} << 1;
        QTest::newRow("a prepared statement")
            << "prepared" << QStringList{"PREPARE", "EXECUTE", "DEALLOCATE"} << 1;
        QTest::newRow("a statement in a transaction")
            << "transaction" << QStringList{"BEGIN", "SELECT", "COMMIT"} << 3;
    }

    void whatTheDriverSendsIsCounted()
    {
        QFETCH(QString, kind);
        QFETCH(QStringList, statements);
        QFETCH(int, besidesPreparing);
        VELORA_SKIP_UNLESS_AVAILABLE(testlib::Backend::Postgres);
        const std::unique_ptr<Relay> relay = startedRelay();
        Session session(relay->port());
        QVERIFY(session.db.isOpen());
        // Resetting after the session opens keeps its startup traffic out of the counts.
        relay->resetCounts();

        if (kind == QLatin1String("unprepared")) {
            QVERIFY(session.exec(QStringLiteral("SELECT 1")));
        } else if (kind == QLatin1String("prepared")) {
            QSqlQuery query(session.db);
            QVERIFY(query.prepare(QStringLiteral("SELECT ?")));
            query.addBindValue(1);
            QVERIFY(query.exec());
        } else {
            QVERIFY(session.db.transaction());
            QVERIFY(session.exec(QStringLiteral("SELECT 1")));
            QVERIFY(session.db.commit());
        }

        const pgrelay::RelayCounts counts = relay->counts();
        QCOMPARE(firstWords(counts.total.texts), statements);
        // Each statement is its own simple query and its own round trip.
        QCOMPARE(counts.total.roundTrips, int(statements.size()));
        QCOMPARE(counts.total.simpleQueries, int(statements.size()));
        QCOMPARE(counts.total.statementsBesidesPreparing(), besidesPreparing);
        // All traffic came through the one connection, which counts the same round trips as the
        // total.
        QCOMPARE(counts.connections.size(), 1);
        QCOMPARE(counts.connections.first().roundTrips, counts.total.roundTrips);
    }

    // A client of its own speaks the extended protocol: one burst, one round trip, each message counted.
    void theExtendedProtocolIsCounted()
    {
        VELORA_SKIP_UNLESS_AVAILABLE(testlib::Backend::Postgres);
        const std::unique_ptr<Relay> relay = startedRelay();
        QTcpSocket client;
        client.connectToHost(QStringLiteral("127.0.0.1"), relay->port());
        QVERIFY(client.waitForConnected(10000));
        QByteArray received;
        // Reads until the buffer ends with an idle ReadyForQuery; false if ten seconds pass with
        // nothing more to read.
        const auto answered = [&] {
            while (!received.endsWith(readyForQuery()) && client.waitForReadyRead(10000))
                received += client.readAll();
            return received.endsWith(readyForQuery());
        };
        client.write(sslRequest());
        QVERIFY(client.waitForReadyRead(10000));
        // The single byte answering the SSL request.
        QCOMPARE(client.read(1), QByteArray("N"));
        client.write(startupPacket());
        QVERIFY(answered());
        // SSL request and startup are two round trips.
        QCOMPARE(relay->counts().total.roundTrips, 2);
        relay->resetCounts();
        received.clear();

        client.write(extendedQuery("SELECT $1::int + 1", "41"));
        QVERIFY(answered());
        // The sum arrives as text in the answer's bytes.
        QVERIFY(received.contains("42"));

        const MessageCounts counts = relay->counts().total;
        QCOMPARE(counts.roundTrips, 1);
        QCOMPARE(counts.parses, 1);
        QCOMPARE(counts.binds, 1);
        QCOMPARE(counts.executes, 1);
        QCOMPARE(counts.syncs, 1);
        QCOMPARE(counts.texts, QStringList{"SELECT $1::int + 1"});
    }

    void aNotificationToAnIdleConnectionIsNoRoundTrip()
    {
        VELORA_SKIP_UNLESS_AVAILABLE(testlib::Backend::Postgres);
        const std::unique_ptr<Relay> relay = startedRelay();
        Session listening(relay->port());
        Session teller;
        QVERIFY(listening.db.isOpen() && teller.db.isOpen());
        // The process id keeps concurrent runs from hearing each other.
        const QString channel = QStringLiteral("relay_test_%1").arg(QCoreApplication::applicationPid());
        QSqlDriver* driver = listening.db.driver();
        QSignalSpy notified(driver, &QSqlDriver::notification);
        QVERIFY(driver->subscribeToNotification(channel));
        // Resetting after subscribing keeps the LISTEN out of the counts.
        relay->resetCounts();

        // The teller goes straight to the server, so only the notification passes the relay.
        QVERIFY(teller.exec(QStringLiteral("NOTIFY %1, 'payload'").arg(channel)));
        QTRY_COMPARE(notified.count(), 1);
        QCOMPARE(relay->counts().total.roundTrips, 0);

        QVERIFY(listening.exec(QStringLiteral("SELECT 1")));
        QCOMPARE(relay->counts().total.roundTrips, 1);
    }

    // A statement takes at least the delay there and back, and a long answer arrives whole, in order.
    void eachDirectionIsDelayedWithItsBytesInOrder()
    {
        VELORA_SKIP_UNLESS_AVAILABLE(testlib::Backend::Postgres);
        const std::unique_ptr<Relay> relay = startedRelay();
        // 25 ms each way, so a statement takes at least 50 ms.
        relay->setDelay(std::chrono::milliseconds(25));
        Session session(relay->port());
        QVERIFY(session.db.isOpen());

        QElapsedTimer timer;
        timer.start();
        QVERIFY(session.exec(QStringLiteral("SELECT 1")));
        QVERIFY2(timer.elapsed() >= 50, qPrintable(QString::number(timer.elapsed())));

        QSqlQuery query(session.db);
        // The answer is about 589,000 characters, enough to cross the relay in many pieces;
        // comparing it whole checks that none is lost or reordered.
        QVERIFY(query.exec(
            QStringLiteral("SELECT string_agg(i::text, ',' ORDER BY i) FROM generate_series(1, 100000) i")));
        QVERIFY(query.next());
        QStringList expected;
        for (int i = 1; i <= 100000; ++i)
            expected.append(QString::number(i));
        QCOMPARE(query.value(0).toString(), expected.join(QLatin1Char(',')));
    }

    // The server's goodbye reaches the client, which then fails instead of waiting without end.
    void aSessionTheServerEndsEndsForTheClient()
    {
        VELORA_SKIP_UNLESS_AVAILABLE(testlib::Backend::Postgres);
        const std::unique_ptr<Relay> relay = startedRelay();
        Session session(relay->port());
        Session administrator;
        QSqlQuery pid(session.db);
        QVERIFY(pid.exec(QStringLiteral("SELECT pg_backend_pid()")) && pid.next());
        // The administrator goes straight to the server and ends the session's backend, waiting up
        // to ten seconds.
        QVERIFY(administrator.exec(
            QStringLiteral("SELECT pg_terminate_backend(%1, 10000)").arg(pid.value(0).toInt())));

        QSqlQuery after(session.db);
        // The next statement must fail rather than hang.
        QVERIFY(!after.exec(QStringLiteral("SELECT 1")));
    }
};

// No GUI application is needed.
QTEST_GUILESS_MAIN(TestPgRelay)
#include "tst_pgrelay.moc"
