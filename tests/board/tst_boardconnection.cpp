// The board beside a colleague who holds a task's row locked, and after the server dropped its
// connection. Runs alone: one test restarts the PostgreSQL server.

#include "BoardTestSupport.h"

#include "widgets/KanbanBoard.h"

#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTest>
#include <QThread>

#include <functional>
#include <thread>

using boardtest::BoardWindow;
using testlib::Backend;

namespace {

const QString updateFailure = QStringLiteral("DoUpdateKanbanItem: Problem updating - KB TASK : Details\r");

QByteArray lockTimeoutSetting(int seconds)
{
    return QStringLiteral("[DATABASE]\nLockTimeout=%1\n").arg(seconds).toUtf8();
}

// The colleague changes the task and keeps the transaction open.
bool holdTheRow(BoardWindow& w, const QString& key)
{
    return w.database.holdRows(
        QStringLiteral("UPDATE VL_KANBAN SET KBText = KBText WHERE KBGuidKey = '%1'").arg(key));
}

// Selects the first task of "To Do"; with a title, loads it into the editor and types that title.
QString selectFirstTask(BoardWindow& w, const QString& typedTitle = QString())
{
    const QString key = w.shownKeys(0).first();
    if (!w.selectCard(key))
        return QString();
    if (!typedTitle.isEmpty()) {
        w.control<QPushButton>("btnKBEditTask")->click();
        if (!w.settle())
            return QString();
        w.control<QLineEdit>("edtKBTaskTitle")->setText(typedTitle);
    }
    return key;
}

// The server goes away under the board: its session ended, or the whole server restarted (the test's
// own connection then opens again).
bool loseTheConnection(BoardWindow& w, bool restart)
{
    if (!restart)
        return w.database.endOtherSessions();
    QString error;
    if (!testlib::restartPostgres(&error)) {
        QTest::qFail(qPrintable(error), __FILE__, __LINE__);
        return false;
    }
    w.direct().close();
    return w.direct().open();
}

// From a connection of its own on another thread, ends the session of the database that waits for a
// lock, as soon as one does; gives up after half a minute.
class SessionEnder
{
public:
    explicit SessionEnder(const QSqlDatabase& like)
        : m_thread([host = like.hostName(), port = like.port(), user = like.userName(),
                    database = like.databaseName()] {
              const QString name = QStringLiteral("session-ender");
              {
                  QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
                  db.setHostName(host);
                  db.setPort(port);
                  db.setUserName(user);
                  db.setDatabaseName(database);
                  if (db.open()) {
                      QSqlQuery end(db);
                      for (int attempt = 0; attempt < 600; ++attempt) {
                          if (end.exec("SELECT pg_terminate_backend(pid, 10000) FROM pg_stat_activity "
                                       "WHERE datname = current_database() AND wait_event_type = 'Lock'") &&
                              end.next())
                              break;
                          QThread::msleep(50);
                      }
                  }
                  db.close();
              }
              QSqlDatabase::removeDatabase(name);
          })
    {
    }
    ~SessionEnder() { m_thread.join(); }

private:
    std::thread m_thread;
};

// Records, as each box shows, the column where the board then shows a card.
class BoxWatch : public testlib::ScriptedDialogs
{
public:
    explicit BoxWatch(std::function<int()> column) : m_column(std::move(column)) {}
    platform::BoxButton showBox(const platform::BoxRequest& request) override
    {
        columnsAtBoxes.append(m_column());
        return ScriptedDialogs::showBox(request);
    }
    QList<int> columnsAtBoxes;

private:
    std::function<int()> m_column;
};

} // namespace

class TestBoardConnection : public QObject
{
    Q_OBJECT

private slots:
    void aLockedTaskFailsTheWriteAndKeepsEverything_data()
    {
        testlib::addBackendColumn();
        QTest::addColumn<bool>("saving"); // else moving
        for (const Backend backend : {Backend::Sqlite, Backend::Postgres}) {
            testlib::newBackendRow("moved", backend) << false;
            testlib::newBackendRow("saved", backend) << true;
        }
    }

    // The wait ends by the lock timeout of the settings file: a missing one would leave the test waiting
    // until the colleague's session is ended, and the write would then go through.
    void aLockedTaskFailsTheWriteAndKeepsEverything()
    {
        QFETCH(Backend, backend);
        QFETCH(bool, saving);
        VELORA_SKIP_UNLESS_AVAILABLE(backend);
        BoardWindow w(backend, testlib::Content::Demo, true, lockTimeoutSetting(1));
        QVERIFY(w.isReady());
        QVERIFY(w.show());
        const QString key = selectFirstTask(w, saving ? QString("Typed while locked") : QString());
        QVERIFY(!key.isEmpty());
        const QSqlRecord before = w.taskRow(key);
        auto* title = w.control<QLineEdit>("edtKBTaskTitle");
        QVERIFY(holdTheRow(w, key));
        BoxWatch dialogs([&] { return w.cardPlace(key).first; });

        const auto act = [&] {
            if (saving)
                w.control<QPushButton>("btnKBAddTask")->click();
            else
                w.board().dropCards(0, {w.cardPlace(key).second}, 1, -1);
        };
        act();
        QVERIFY(w.settle());

        QCOMPARE(dialogs.boxes().size(), 1);
        const QString message = dialogs.texts().first();
        QCOMPARE(dialogs.boxes().first().kind, platform::BoxKind::Error);
        QVERIFY2((!saving || message.startsWith(updateFailure)) &&
                     message.contains(testlib::lockFailureText(backend)),
                 qPrintable(message));
        if (saving) {
            QCOMPARE(title->text(), QString("Typed while locked"));
            QCOMPARE(w.window->EditMode, QString("KBChange"));
        }
        // The card was back where it stood by the time the box told why.
        QCOMPARE(dialogs.columnsAtBoxes, QList<int>{0});
        QCOMPARE(w.cardPlace(key).first, 0);
        QVERIFY(w.execDirect("ROLLBACK"));
        QCOMPARE(w.taskRow(key), before);

        // Once the colleague is done, the same action goes through.
        act();
        QVERIFY(w.settle());
        QCOMPARE(dialogs.boxes().size(), 1);
        if (saving)
            QVERIFY(w.taskRow(key).value("KBTitle").toString().startsWith("Typed while locked"));
        else
            QCOMPARE(w.taskRow(key).value("KBColumnNo").toInt(), 1);
    }

    void theBoardComesBackAfterItsConnectionWasLost_data()
    {
        QTest::addColumn<bool>("restart");
        QTest::newRow("its session ended") << false;
        QTest::newRow("the server restarted") << true;
    }

    // Reads, and writes that begin with a read or a transaction (on PostgreSQL every write of the board
    // does), meet the lost connection first in a statement that can go again: no box.
    void theBoardComesBackAfterItsConnectionWasLost()
    {
        QFETCH(bool, restart);
        VELORA_SKIP_UNLESS_AVAILABLE(Backend::Postgres);
        BoardWindow w(Backend::Postgres);
        QVERIFY(w.isReady());
        QVERIFY(w.show());
        const QString status = w.window->statusPanelText(0);
        QVERIFY(status.startsWith("DB connection OK - "));

        QVERIFY(loseTheConnection(w, restart));
        w.control<QPushButton>("btnKBRefresh")->click();
        QVERIFY(w.settle());
        QVERIFY2(w.dialogs.boxes().isEmpty(), qPrintable(w.dialogs.texts().join('|')));
        QCOMPARE(w.shownKeys().size(), w.keysWhere("KBColumnNo BETWEEN 0 AND 3").size());

        const QString moved = w.shownKeys(0).first();
        QVERIFY(loseTheConnection(w, restart));
        QVERIFY(w.selectCard(moved));
        QVERIFY(w.board().dropCards(0, {w.cardPlace(moved).second}, 1, -1));
        QVERIFY(w.settle());
        QVERIFY2(w.dialogs.boxes().isEmpty(), qPrintable(w.dialogs.texts().join('|')));
        QCOMPARE(w.taskRow(moved).value("KBColumnNo").toInt(), 1);

        w.control<QPushButton>("btnKBEditTask")->click();
        QVERIFY(w.settle());
        w.control<QLineEdit>("edtKBTaskTitle")->setText("Saved after a loss");
        QVERIFY(loseTheConnection(w, restart));
        w.control<QPushButton>("btnKBAddTask")->click();
        QVERIFY(w.settle());
        QVERIFY2(w.dialogs.boxes().isEmpty(), qPrintable(w.dialogs.texts().join('|')));
        QVERIFY(w.taskRow(moved).value("KBTitle").toString().startsWith("Saved after a loss"));

        // A card edited in place is written in a transaction of its own, with the notice to the other
        // boards: its begin meets the loss and goes again, as a save's does.
        const auto [column, row] = w.cardPlace(moved);
        QVERIFY(loseTheConnection(w, restart));
        QVERIFY(w.board().model().editCard(column, row, "Edited in place", "Its text"));
        QVERIFY(w.settle());
        QVERIFY2(w.dialogs.boxes().isEmpty(), qPrintable(w.dialogs.texts().join('|')));
        QCOMPARE(w.taskRow(moved).value("KBTitle").toString(), QString("Edited in place"));
        QCOMPARE(w.board().model().card(column, row).title, QString("Edited in place"));
        QCOMPARE(w.window->statusPanelText(0), status);
    }

    // The save is sent and waits for the colleague's lock when the server ends the board's session:
    // whether it was stored is unknown, so it is reported, never sent twice, and the next save works.
    void aSaveCutOffByALostConnectionIsReportedOnce()
    {
        VELORA_SKIP_UNLESS_AVAILABLE(Backend::Postgres);
        BoardWindow w(Backend::Postgres, testlib::Content::Demo, true, lockTimeoutSetting(30));
        QVERIFY(w.isReady());
        QVERIFY(w.show());
        const QString key = selectFirstTask(w, "Typed before the loss");
        QVERIFY(!key.isEmpty());
        const QSqlRecord before = w.taskRow(key);
        auto* title = w.control<QLineEdit>("edtKBTaskTitle");
        QSignalSpy states(&w.requests, &store::BoardRequests::connectionStatusChanged);
        QVERIFY(holdTheRow(w, key));
        {
            const SessionEnder ender(w.direct());
            w.control<QPushButton>("btnKBAddTask")->click();
        }
        QVERIFY(w.settle());

        QCOMPARE(w.dialogs.boxes().size(), 1);
        QVERIFY2(w.dialogs.texts().first().startsWith(updateFailure), qPrintable(w.dialogs.texts().first()));
        QCOMPARE(title->text(), QString("Typed before the loss"));
        QCOMPARE(w.window->EditMode, QString("KBChange"));
        QCOMPARE(states.count(), 2);
        QVERIFY(w.window->statusPanelText(0).startsWith("DB connection OK"));
        QVERIFY(w.execDirect("ROLLBACK"));
        QCOMPARE(w.taskRow(key), before);

        w.control<QPushButton>("btnKBAddTask")->click();
        QVERIFY(w.settle());
        QCOMPARE(w.dialogs.boxes().size(), 1);
        QVERIFY(w.taskRow(key).value("KBTitle").toString().startsWith("Typed before the loss"));
    }

    void theStatusBarSaysWhileTheConnectionIsLost()
    {
        VELORA_SKIP_UNLESS_AVAILABLE(Backend::Postgres);
        BoardWindow w(Backend::Postgres);
        QVERIFY(w.isReady());
        QVERIFY(w.show());
        const QString dataLink = w.programFolder + "ZRVelora.udl";
        QCOMPARE(w.window->statusPanelText(0), "DB connection OK - " + dataLink);
        QVERIFY(w.database.allowConnections(false));
        QVERIFY(w.database.endOtherSessions());

        w.control<QPushButton>("btnKBRefresh")->click();
        QVERIFY(w.settle());

        QVERIFY(!w.dialogs.boxes().isEmpty());
        QCOMPARE(w.window->statusPanelText(0),
                 "DB connection lost - it is opened again at the next action - " + dataLink);

        QVERIFY(w.database.allowConnections(true));
        w.dialogs.clear();
        w.control<QPushButton>("btnKBRefresh")->click();
        QVERIFY(w.settle());
        QVERIFY2(w.dialogs.boxes().isEmpty(), qPrintable(w.dialogs.texts().join('|')));
        QCOMPARE(w.window->statusPanelText(0), "DB connection OK - " + dataLink);
        QCOMPARE(w.shownKeys().size(), w.keysWhere("KBColumnNo BETWEEN 0 AND 3").size());
    }
};

QTEST_MAIN(TestBoardConnection)
#include "tst_boardconnection.moc"
