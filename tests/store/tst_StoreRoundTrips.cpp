// How often each of the board's actions waits for PostgreSQL's answer: a relay on loopback between the
// board's database side and the server counts the round trips, which a slow link multiplies by its delay.

#include "StoreTestSupport.h"

#include "Relay.h"
#include "store/BoardRequests.h"
#include "store/TaskNotices.h"

#include <QSignalSpy>
#include <QSqlQuery>
#include <QTest>

using platform::ParamType;
using store::BoardRequests;
using testlib::Backend;

namespace {

// One user's board, connected through the relay, its live updating started and its cards loaded.
struct RelayedBoard
{
    // Each failing step returns early and leaves ready false. The steps are: no valid database or
    // server address, a relay that will not start, or no data-link file. The test then stops at
    // QVERIFY(board.ready).
    RelayedBoard() : database(Backend::Postgres)
    {
        QString host;
        int port = 0;
        if (!database.isValid() || !testlib::postgresServer(&host, &port))
            return;
        // The relay is built only once the real server's host and port are known. It forwards to
        // that address.
        relay.emplace(host, quint16(port));
        QString error;
        if (!relay->start(&error)) {
            qWarning("%s", qPrintable(error));
            return;
        }
        // The data-link file points the board at the relay's port instead of the server's. As a
        // result, every statement the board sends passes through the counters.
        if (database.writeDataLinkFile(folder.path() + '/', relay->port()).isEmpty())
            return;
        requests.emplace(folder.path() + '/');
        requests->connectDatabase();
        WorkContext work;
        work.CompanyCode = storetest::demoCompany();
        requests->setWorkContext(work);
        // Connecting is asynchronous. The board is ready only once its requests are idle and the
        // connection reports success.
        ready = settle() && requests->dbConnected();
        // Keeps the round trips spent connecting. The test resets the counts later and prints this
        // number for comparison.
        connectionRoundTrips = relay->counts().total.roundTrips;
    }

    // Waits up to 60 seconds for the board's requests to go idle. It returns false on timeout.
    bool settle()
    {
        return QTest::qWaitFor([this] { return !requests->isBusy(); }, 60000);
    }

    // What the board asks for at start-up once connected: live updating, every task, the consultants.
    void startUp()
    {
        requests->startLiveUpdates(store::LiveUpdateSettings{});
        requests->load(store::TaskSearch::All);
        requests->consultants([](const platform::RowBatch&) {});
    }

    // Returns the first matching key, ordered by key, or an empty string when none matches. The
    // condition is pasted into the WHERE clause as SQL text.
    QString firstKey(const QString& condition)
    {
        QSqlQuery query(database.direct());
        query.exec(QString("SELECT KBGuidKey FROM VL_KANBAN WHERE KBCoId = '%1' AND %2 ORDER BY KBGuidKey")
                       .arg(storetest::demoCompany(), condition));
        return query.next() ? query.value(0).toString() : QString();
    }

    // Reads a field of the stored row directly, bypassing the relay, so the check adds no counted
    // round trips.
    QString stored(const QString& key, const char* field)
    {
        return storetest::taskRow(database.direct(), key).value(field).toString();
    }

    // The card's row as read and its new column, as a move asks for it.
    store::CardWrite move(const QString& key, int toColumn)
    {
        // The first list is the row as read, which the write is guarded against. The second is
        // what to write, where only KBColumnNo changes. NULL fields become an invalid QVariant
        // rather than the record's value.
        const QSqlRecord row = storetest::taskRow(database.direct(), key);
        const auto value = [&](const char* field) {
            return row.isNull(field) ? QVariant() : row.value(field);
        };
        return {{{"KBGuidKey", key, ParamType::Text},
                 {"KBTitle", value("KBTitle"), ParamType::Text},
                 {"KBText", value("KBText"), ParamType::Text},
                 {"KBColumnNo", value("KBColumnNo"), ParamType::Integer},
                 {"KBCoId", value("KBCoId"), ParamType::Text}},
                {{"KBTitle", value("KBTitle"), ParamType::Text},
                 {"KBText", value("KBText"), ParamType::Text},
                 {"KBColumnNo", toColumn, ParamType::Integer}}};
    }

    // Records any message box the board shows. Each action must finish with none.
    testlib::ScriptedDialogs dialogs;
    testlib::FreshDatabase database;
    std::optional<pgrelay::Relay> relay;
    QTemporaryDir folder;
    // Built only after the data-link file exists, because its constructor is given the folder that
    // holds that file.
    std::optional<BoardRequests> requests;
    bool ready = false;
    int connectionRoundTrips = 0;
};

} // namespace

class TestStoreRoundTrips : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // QSignalSpy can store these signal arguments only when their types are registered.
        qRegisterMetaType<store::LoadOutcome>();
        qRegisterMetaType<platform::RowBatch>();
    }

    // Each action, after the board started, against the most round trips it may take; the action's effect is
    // checked too, so that an action that never reached the server cannot pass.
    void eachActionWaitsForTheServerAFewTimes_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("mostRoundTrips");
        QTest::newRow("start-up load") << "start-up" << 4;
        QTest::newRow("move by a drop, guarded") << "move" << 3;
        QTest::newRow("Save Task of an edited title") << "save" << 3;
        QTest::newRow("Edit of a consultant's task") << "edit" << 1;
        QTest::newRow("Refresh") << "refresh" << 1;
        QTest::newRow("search") << "search" << 1;
        QTest::newRow("delete") << "delete" << 3;
        QTest::newRow("a colleague's change read") << "colleague" << 1;
    }

    void eachActionWaitsForTheServerAFewTimes()
    {
        QFETCH(QString, action);
        QFETCH(int, mostRoundTrips);
        VELORA_SKIP_UNLESS_AVAILABLE(Backend::Postgres);
        RelayedBoard board;
        QVERIFY(board.ready);
        // Connecting must have passed through the relay, or the counts below would measure
        // nothing.
        QVERIFY(board.connectionRoundTrips > 0);
        // For every action except start-up, the board is started and settled first. The counters
        // then see only the action's own traffic.
        if (action != "start-up") {
            board.startUp();
            QVERIFY(board.settle());
        }
        QSignalSpy loaded(&*board.requests, &BoardRequests::loadFinished);
        QSignalSpy changed(&*board.requests, &BoardRequests::rowsChanged);
        // The task must be in column 0, which the move guard expects, and have an agent, which the
        // edit check requires.
        const QString key = board.firstKey("KBColumnNo = 0 AND KBAgentID IS NOT NULL AND KBAgentID <> ''");
        QVERIFY(!key.isEmpty());
        CurrentTask task = storetest::sampleTask(key);
        // Zeroes the counters after all setup reads. From here on, every round trip belongs to the
        // action.
        board.relay->resetCounts();

        bool answered = false;
        if (action == "start-up") {
            board.startUp();
        } else if (action == "move") {
            // The guard carries the key and columns 0 and 1, and the single card moves to column
            // 1. The callback accepts only exactly one Stored result.
            board.requests->writeCards(store::DropGuard{key, 0, 1}, {board.move(key, 1)},
                                       [&](const store::MoveOutcome& outcome) {
                                           answered = outcome.results == QList{store::WriteResult::Stored};
                                       });
        } else if (action == "save") {
            // The board reads its own write's row again once answered, as it does any row it wrote.
            board.requests->updateTask(task, [&](std::optional<int> rows) {
                answered = rows == 1;
                board.requests->readAgain({key});
            });
        } else if (action == "edit") {
            board.requests->fetchTaskForEdit(task, [&](const store::TaskForEdit& found) {
                answered = found.ok && !found.task.isEmpty() && !found.agent.isEmpty();
            });
        } else if (action == "refresh") {
            board.requests->load(store::TaskSearch::All);
        } else if (action == "search") {
            board.requests->load(store::TaskSearch::Priority, "High");
        } else if (action == "delete") {
            board.requests->deleteTask(task, [&](bool deleted) {
                answered = deleted;
                board.requests->readAgain({key});
            });
        } else if (action == "colleague") {
            // The colleague's write goes through the direct connection, outside the relay. Only
            // the board's reaction to the notice is counted.
            QVERIFY(storetest::execDirect(board.database.direct(),
                                          QString("UPDATE VL_KANBAN SET KBTitle = 'Changed elsewhere' "
                                                  "WHERE KBGuidKey = '%1'")
                                              .arg(key)));
            // Sends the notice a colleague's board would send: the demo company's channel with the
            // task key as payload.
            QVERIFY(storetest::execDirect(board.database.direct(),
                                          QString("SELECT pg_notify('%1', '%2')")
                                              .arg(store::taskChannel(storetest::demoCompany()), key)));
            // Waits for rowsChanged. The board must have read the changed row again after the
            // notice.
            QVERIFY(QTest::qWaitFor([&] { return !changed.isEmpty(); }, 30000));
        }
        QVERIFY(board.settle());

        // Load actions must report exactly one successful load. The colleague's read must carry
        // the new title. Callback actions must have set answered.
        if (action == "start-up" || action == "refresh" || action == "search")
            QVERIFY(loaded.count() == 1 && loaded.first().at(1).value<store::LoadOutcome>().ok);
        else if (action == "colleague")
            QCOMPARE(changed.first().at(1).value<platform::RowBatch>().value(0, "KBTitle").toString(),
                     QString("Changed elsewhere"));
        else
            QVERIFY(answered);
        // Reads the stored row directly to show each write reached the database, not just the
        // callback.
        if (action == "move")
            QCOMPARE(board.stored(key, "KBColumnNo"), QString("1"));
        if (action == "save")
            QCOMPARE(board.stored(key, "KBTitle"), task.Title);
        if (action == "delete")
            QVERIFY(storetest::taskRow(board.database.direct(), key).isEmpty());
        QVERIFY(board.dialogs.boxes().isEmpty());

        // Logs the round trips, the statements and up to 600 characters of their text. This helps
        // when a limit is exceeded.
        const pgrelay::MessageCounts counts = board.relay->counts().total;
        qInfo("%s: %d round trips, %d statements (connecting took %d round trips): %s", qPrintable(action),
              counts.roundTrips, counts.statements(), board.connectionRoundTrips,
              qPrintable(counts.texts.join(" | ").simplified().left(600)));
        QVERIFY(counts.roundTrips > 0);
        // The failure message shows the measured count.
        QVERIFY2(counts.roundTrips <= mostRoundTrips, qPrintable(QString::number(counts.roundTrips)));
    }
};

QTEST_GUILESS_MAIN(TestStoreRoundTrips)
#include "tst_StoreRoundTrips.moc"
