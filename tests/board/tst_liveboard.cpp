// Two users of one database: what the colleague changes shows on the user's board without Refresh,
// and the user's place on the board stays as it was.

#include "BoardTestSupport.h"

#include "widgets/ElidedLabel.h"
#include "widgets/KanbanBoard.h"
#include "widgets/KanbanColumn.h"
#include "widgets/KanbanColumnView.h"
#include "widgets/KanbanDatabaseAdapter.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTest>
#include <QToolButton>

#include <map>
#include <memory>

using boardtest::BoardWindow;
using boardtest::Colleague;
using testlib::Backend;

namespace {

const QString updatedText = "The selected item has been updated by another user.\r"
                            "Click Refresh to see the changes and continue.";

// Where each of the demo company's tasks stands, and its title: {key: "column|title"}.
using Placement = std::map<QString, QString>;

Placement stored(BoardWindow& w, const QString& condition = QStringLiteral("1 = 1"))
{
    QSqlQuery query(w.direct());
    Placement tasks;
    if (!query.exec(QString("SELECT KBGuidKey, KBColumnNo, KBTitle FROM VL_KANBAN WHERE KBCoId = '%1' AND "
                            "KBColumnNo BETWEEN 0 AND 3 AND (%2)")
                        .arg(boardtest::demoCompany(), condition)))
        QTest::qFail(qPrintable(query.lastQuery()), __FILE__, __LINE__);
    while (query.next())
        tasks[query.value(0).toString()] = query.value(1).toString() + '|' + query.value(2).toString();
    return tasks;
}

// Every card the board holds, shown or filtered out.
Placement onBoard(BoardWindow& w)
{
    const widgets::KanbanModel& model = w.board().model();
    Placement cards;
    for (int column = 0; column < model.boardColumnCount(); ++column) {
        for (const widgets::KanbanCard& card : model.columnCards(column))
            cards[card.key] = QString::number(column) + '|' + card.title;
    }
    return cards;
}

widgets::KanbanDatabaseAdapter& adapter(BoardWindow& w)
{
    return *w.window->findChild<widgets::KanbanDatabaseAdapter*>();
}

// SQLite's boards look at the database file's change count every half second: the test looks at once.
// PostgreSQL's are told; QTRY_ then waits for the notice.
void lookNow(BoardWindow& w)
{
    w.requests.lookForChanges();
    QVERIFY(w.settle());
}

// The card at the top of a column's view: its key and how far from the view's top it stands.
std::pair<QString, int> topCard(widgets::KanbanColumnView* view)
{
    for (int row = 0; row < view->model()->rowCount(); ++row) {
        const QModelIndex index = view->model()->index(row, 0);
        const QRect rect = view->visualRect(index);
        if (rect.bottom() >= 0)
            return {index.data(widgets::KanbanModel::KeyRole).toString(), rect.top()};
    }
    return {};
}

QByteArray settings(const QString& colleagues, const QString& otherPrograms)
{
    QByteArray text = "[LIVEUPDATE]\n";
    if (!colleagues.isEmpty())
        text += "Colleagues=" + colleagues.toUtf8() + '\n';
    if (!otherPrograms.isEmpty())
        text += "OtherPrograms=" + otherPrograms.toUtf8() + '\n';
    return text;
}

} // namespace

class TestLiveBoard : public QObject
{
    Q_OBJECT

private slots:
    void eachKindOfChangeArrives_data()
    {
        testlib::addBackendColumn();
        QTest::addColumn<QString>("change");
        for (const Backend backend : {Backend::Sqlite, Backend::Postgres}) {
            for (const char* change : {"added", "saved in the editor", "moved", "edited in place", "deleted"})
                testlib::newBackendRow(change, backend) << QString(change);
        }
    }

    // Only the changed card is touched: no reset, no load; the chart follows.
    void eachKindOfChangeArrives()
    {
        QFETCH(Backend, backend);
        QFETCH(QString, change);
        VELORA_SKIP_UNLESS_AVAILABLE(backend);
        BoardWindow w(backend);
        QVERIFY(w.isReady());
        QVERIFY(w.show());
        Colleague colleague(w);
        QVERIFY(colleague.isReady());
        const QString key = w.shownKeys(1).first();
        QSignalSpy resets(&w.board().model(), &QAbstractItemModel::modelReset);
        QSignalSpy loads(&w.requests, &store::BoardRequests::loadFinished);
        const Placement before = onBoard(w);

        if (change == "added")
            QVERIFY(!colleague.add("Added by a colleague").isEmpty());
        else if (change == "saved in the editor")
            QVERIFY(colleague.change(key, "Saved by a colleague"));
        else if (change == "moved")
            QVERIFY(colleague.move(key, 3));
        else if (change == "edited in place")
            QVERIFY(colleague.editInPlace(key, "Retitled by a colleague"));
        else
            QVERIFY(colleague.remove(key));
        lookNow(w);

        QTRY_COMPARE(onBoard(w), stored(w));
        QVERIFY(onBoard(w) != before);
        QCOMPARE(w.chartBars(), w.storedChartBars());
        QCOMPARE(resets.count(), 0);
        QCOMPARE(loads.count(), 0);
        QVERIFY(w.dialogs.texts().isEmpty());
    }

    void theUsersPlaceIsKept_data() { testlib::addBackendRows(); }

    void theUsersPlaceIsKept()
    {
        QFETCH(Backend, backend);
        VELORA_SKIP_UNLESS_AVAILABLE(backend);
        BoardWindow w(backend);
        QVERIFY(w.isReady());
        QVERIFY(w.show());
        Colleague colleague(w);
        QVERIFY(colleague.isReady());
        widgets::KanbanBoard& board = w.board();
        // Selected: a card of "Complete".
        const QString selected = w.shownKeys(3).at(1);
        QVERIFY(w.selectCard(selected));
        // "To Do" scrolled half-way.
        widgets::KanbanColumnView* toDo = board.columnView(0);
        QTRY_VERIFY(toDo->verticalScrollBar()->maximum() > 0);
        toDo->verticalScrollBar()->setValue(toDo->verticalScrollBar()->maximum() / 2);
        const auto top = topCard(toDo);
        QVERIFY(!top.first.isEmpty() && top.first != w.shownKeys(0).first());
        // "Waiting" filtered to what a colleague's title will hold.
        board.column(2)->filterBox()->setText("colleague");
        QCOMPARE(board.model().cardCount(2), 0);
        // The task editor half filled in.
        w.control<QLineEdit>("edtKBTaskTitle")->setText("Typed title");
        w.control<QPlainTextEdit>("memKBTaskDesc")->setPlainText("Typed text");

        const QString firstOfToDo = w.shownKeys(0).first();
        const QString retitled = board.model().columnCards(2).front().key;
        const QString movedIn = w.shownKeys(1).first();
        QVERIFY(colleague.remove(firstOfToDo));                            // above the top of the view
        QVERIFY(!colleague.add("Added below").isEmpty());                  // at the end of "To Do"
        QVERIFY(colleague.editInPlace(retitled, "Call back a colleague")); // now matches the filter
        QVERIFY(colleague.move(movedIn, 2));                               // does not match it
        lookNow(w);

        QTRY_COMPARE(onBoard(w), stored(w));
        QCOMPARE(topCard(toDo), top);
        QCOMPARE(board.column(2)->filterBox()->text(), QString("colleague"));
        QCOMPARE(w.shownKeys(2), QStringList{retitled});
        const QModelIndexList selection = board.columnView(3)->selectionModel()->selectedIndexes();
        QCOMPARE(selection.size(), 1);
        QCOMPARE(selection.first().data(widgets::KanbanModel::KeyRole).toString(), selected);
        QCOMPARE(w.window->LastSelectedKey, selected);
        QCOMPARE(w.control<QLineEdit>("edtKBTaskTitle")->text(), QString("Typed title"));
        QCOMPARE(w.control<QPlainTextEdit>("memKBTaskDesc")->toPlainText(), QString("Typed text"));
    }

    void aSearchTakesInAndLetsGo_data() { testlib::addBackendRows(); }

    // A task that now matches the search comes in, one that no longer does goes; the chart counts them
    // all.
    void aSearchTakesInAndLetsGo()
    {
        QFETCH(Backend, backend);
        VELORA_SKIP_UNLESS_AVAILABLE(backend);
        BoardWindow w(backend);
        QVERIFY(w.isReady());
        QVERIFY(w.show());
        Colleague colleague(w);
        QVERIFY(colleague.isReady());
        const QStringList high = w.keysWhere("KBPriority = 'High'");
        const QStringList low = w.keysWhere("KBPriority = 'Low'");
        QVERIFY(high.size() >= 2 && !low.isEmpty());
        w.control<QComboBox>("cboKBSearch")->setEditText("Priority");
        w.control<QLineEdit>("edtKBsearchCrit")->setText("High");
        w.control<QToolButton>("btnKBSearch")->click();
        QCOMPARE(onBoard(w), stored(w, "KBPriority LIKE 'High%'"));

        QVERIFY(colleague.change(high.at(0), "No longer urgent", "Low"));
        QVERIFY(colleague.change(low.first(), "Urgent now", "High"));
        QVERIFY(colleague.move(high.at(1), 3));
        lookNow(w);

        QTRY_COMPARE(onBoard(w), stored(w, "KBPriority LIKE 'High%'"));
        QVERIFY(onBoard(w).count(low.first()) == 1 && onBoard(w).count(high.at(0)) == 0);
        QTRY_COMPARE(w.chartBars(), w.storedChartBars());
    }

    void anInPlaceEditWaitsUntilItEnds_data() { testlib::addBackendRows(); }

    // The colleague's change does not overwrite what the user types; the user's write-back then meets
    // the guard, and the board shows the colleague's change.
    void anInPlaceEditWaitsUntilItEnds()
    {
        QFETCH(Backend, backend);
        VELORA_SKIP_UNLESS_AVAILABLE(backend);
        BoardWindow w(backend);
        QVERIFY(w.isReady());
        QVERIFY(w.show());
        Colleague colleague(w);
        QVERIFY(colleague.isReady());
        const QString key = w.shownKeys(1).first();
        const QString title = w.board().model().card(1, 0).title;
        widgets::KanbanColumnView* view = w.board().columnView(1);
        const QModelIndex index = view->model()->index(0, 0);
        view->setCurrentIndex(index);
        view->edit(index);
        auto* editor = qobject_cast<QLineEdit*>(view->indexWidget(index));
        QVERIFY(editor);
        editor->setText("Mine");

        QVERIFY(colleague.editInPlace(key, "Theirs"));
        lookNow(w);

        QTRY_VERIFY(adapter(w).holdsBackChanges());
        QCOMPARE(w.board().model().card(1, 0).title, title);
        QCOMPARE(editor->text(), QString("Mine"));
        QTest::keyClick(editor, Qt::Key_Return);
        QTRY_COMPARE(w.board().model().card(1, 0).title, QString("Theirs"));
        QCOMPARE(w.taskRow(key).value("KBTitle").toString(), QString("Theirs"));
        QTRY_COMPARE(w.dialogs.texts(), QStringList{updatedText});
        QVERIFY(!adapter(w).holdsBackChanges());
    }

    void theSelectedCardDeletedElsewhereLeaves_data() { testlib::addBackendRows(); }

    void theSelectedCardDeletedElsewhereLeaves()
    {
        QFETCH(Backend, backend);
        VELORA_SKIP_UNLESS_AVAILABLE(backend);
        BoardWindow w(backend);
        QVERIFY(w.isReady());
        QVERIFY(w.show());
        Colleague colleague(w);
        QVERIFY(colleague.isReady());
        const QString key = w.shownKeys(2).at(1);
        QVERIFY(w.selectCard(key));
        QCOMPARE(w.control<QLabel>("lblGuidKey")->text(), key);

        QVERIFY(colleague.remove(key));
        lookNow(w);

        QTRY_COMPARE(w.cardPlace(key).first, -1);
        QVERIFY(w.board().columnView(2)->selectionModel()->selectedIndexes().isEmpty());
        QVERIFY(w.window->LastSelectedKey.isEmpty());
        QVERIFY(w.control<QLabel>("lblGuidKey")->text().isEmpty());
        QVERIFY(w.control<widgets::ElidedLabel>("lblKBTaskName")->text().isEmpty());
        QCOMPARE(w.chartBars(), w.storedChartBars());
    }

    void aBurstIsAppliedAsOneUpdate_data() { testlib::addBackendRows(); }

    void aBurstIsAppliedAsOneUpdate()
    {
        QFETCH(Backend, backend);
        VELORA_SKIP_UNLESS_AVAILABLE(backend);
        BoardWindow w(backend);
        QVERIFY(w.isReady());
        QVERIFY(w.show());
        Colleague colleague(w);
        QVERIFY(colleague.isReady());
        QSignalSpy updates(&w.requests, &store::BoardRequests::tasksChangedElsewhere);
        QSignalSpy applied(&adapter(w), &widgets::KanbanDatabaseAdapter::changedElsewhere);
        QSignalSpy resets(&w.board().model(), &QAbstractItemModel::modelReset);

        for (int i = 0; i < 100; ++i)
            QVERIFY(!colleague.add(QString("Burst %1").arg(i)).isEmpty());
        lookNow(w);

        QTRY_COMPARE(onBoard(w), stored(w));
        QCOMPARE(updates.count(), 1);
        QCOMPARE(applied.count(), 1);
        QCOMPARE(applied.first().at(0).toStringList().size(), 100);
        QCOMPARE(resets.count(), 0);
        QCOMPARE(w.chartBars(), w.storedChartBars());
    }

    void theStatusSaysHowUpdatingIsSet_data()
    {
        testlib::addBackendColumn();
        QTest::addColumn<QByteArray>("settings");
        QTest::addColumn<QString>("status");
        for (const Backend backend : {Backend::Sqlite, Backend::Postgres}) {
            testlib::newBackendRow("as it comes", backend) << QByteArray() << "";
            testlib::newBackendRow("off", backend)
                << settings("0", "0") << "Live updates off: Refresh shows others' changes";
            testlib::newBackendRow("only the slow check", backend)
                << settings("0", "12.5") << "Live updates every 12.5 s";
            testlib::newBackendRow("values out of range are the defaults", backend)
                << settings("-1", "7200") << "";
        }
        // SQLite's file count sees other programs' changes too.
        testlib::newBackendRow("no slow check", Backend::Sqlite) << settings("5", "0") << "";
        testlib::newBackendRow("no slow check", Backend::Postgres)
            << settings("5", "0") << "Other programs' changes show at Refresh";
    }

    void theStatusSaysHowUpdatingIsSet()
    {
        QFETCH(Backend, backend);
        QFETCH(QByteArray, settings);
        QFETCH(QString, status);
        VELORA_SKIP_UNLESS_AVAILABLE(backend);
        BoardWindow w(backend, testlib::Content::Demo, true, settings);
        QVERIFY(w.isReady());
        QVERIFY(w.show());
        QCOMPARE(w.window->statusPanelText(2), status);
    }

    void updatingSwitchedOffShowsNothingUntilRefresh_data() { testlib::addBackendRows(); }

    void updatingSwitchedOffShowsNothingUntilRefresh()
    {
        QFETCH(Backend, backend);
        VELORA_SKIP_UNLESS_AVAILABLE(backend);
        BoardWindow w(backend, testlib::Content::Demo, true, settings("0", "0"));
        QVERIFY(w.isReady());
        QVERIFY(w.show());
        Colleague colleague(w);
        QVERIFY(colleague.isReady());
        const Placement before = onBoard(w);
        QVERIFY(colleague.move(w.shownKeys(0).first(), 2));

        lookNow(w);

        QCOMPARE(onBoard(w), before);
        if (backend == Backend::Postgres) {
            // No notice reaches the board: no session of it listens.
            QSqlQuery listening(w.direct());
            QVERIFY(listening.exec("SELECT 1 FROM pg_stat_activity WHERE query ILIKE 'LISTEN%'"));
            QVERIFY(!listening.next());
        }
        w.control<QPushButton>("btnKBRefresh")->click();
        QVERIFY(w.settle());
        QCOMPARE(onBoard(w), stored(w));
    }

    void theSlowCheckFindsWhatOtherProgramsWrite_data()
    {
        testlib::addBackendColumn();
        QTest::addColumn<QByteArray>("settings");
        // SQLite's colleagues' check would see the change first.
        testlib::newBackendRow("sqlite", Backend::Sqlite) << settings("0", "0.2");
        testlib::newBackendRow("postgres", Backend::Postgres) << settings("", "0.2");
    }

    void theSlowCheckFindsWhatOtherProgramsWrite()
    {
        QFETCH(Backend, backend);
        QFETCH(QByteArray, settings);
        VELORA_SKIP_UNLESS_AVAILABLE(backend);
        BoardWindow w(backend, testlib::Content::Demo, true, settings);
        QVERIFY(w.isReady());
        QVERIFY(w.show());
        const QStringList keys = w.shownKeys(1);

        QVERIFY(w.execDirect(
            QString("UPDATE VL_KANBAN SET KBTitle = 'Written by a script' WHERE KBGuidKey = '%1'")
                .arg(keys.at(0))));
        QVERIFY(w.execDirect(QString("DELETE FROM VL_KANBAN WHERE KBGuidKey = '%1'").arg(keys.at(1))));

        QTRY_COMPARE(onBoard(w), stored(w));
        QCOMPARE(w.chartBars(), w.storedChartBars());
    }

    // The board's session ended and the server refuses new ones: the status soon says so, unasked; once
    // the server takes the board again, it listens again and catches up with what it missed.
    void theStatusSaysWhenUpdatingCannotWork()
    {
        VELORA_SKIP_UNLESS_AVAILABLE(Backend::Postgres);
        BoardWindow w(Backend::Postgres);
        QVERIFY(w.isReady());
        QVERIFY(w.show());
        QVERIFY(w.window->statusPanelText(2).isEmpty());
        const QString key = w.shownKeys(0).first();
        QVERIFY(w.database.allowConnections(false));
        QVERIFY(w.database.endOtherSessions());

        QTRY_COMPARE(w.window->statusPanelText(2), QString("Live updates paused: the connection is lost"));
        QVERIFY(w.window->statusPanelText(0).startsWith("DB connection lost"));
        QVERIFY(w.dialogs.texts().isEmpty());
        QVERIFY(w.execDirect(
            QString("UPDATE VL_KANBAN SET KBTitle = 'Changed meanwhile' WHERE KBGuidKey = '%1'").arg(key)));

        QVERIFY(w.database.allowConnections(true));
        lookNow(w);
        QTRY_COMPARE(onBoard(w), stored(w));
        QVERIFY(w.window->statusPanelText(2).isEmpty());
        // Listening again: a colleague's move arrives as a notice.
        Colleague colleague(w);
        QVERIFY(colleague.isReady());
        QVERIFY(colleague.move(w.shownKeys(1).first(), 3));
        QTRY_COMPARE(onBoard(w), stored(w));
        QVERIFY(w.dialogs.texts().isEmpty());
    }

    void aDragInProgressKeepsItsCards_data()
    {
        testlib::addBackendColumn();
        QTest::addColumn<QString>("meanwhile"); // what the colleague does while the user drags
        QTest::addColumn<bool>("dropped");
        for (const Backend backend : {Backend::Sqlite, Backend::Postgres}) {
            testlib::newBackendRow("a card above it deleted", backend) << "delete above" << true;
            testlib::newBackendRow("the dragged card edited", backend) << "edit" << true;
            testlib::newBackendRow("the dragged card moved elsewhere", backend) << "move" << false;
            testlib::newBackendRow("the dragged card deleted", backend) << "delete" << false;
        }
    }

    // The drag carries its cards by key: the card dragged is the card dropped, or the drop is refused
    // with the guard's message when that card left its column meanwhile. Nothing a colleague did is
    // overwritten.
    void aDragInProgressKeepsItsCards()
    {
        QFETCH(Backend, backend);
        QFETCH(QString, meanwhile);
        QFETCH(bool, dropped);
        VELORA_SKIP_UNLESS_AVAILABLE(backend);
        BoardWindow w(backend);
        QVERIFY(w.isReady());
        QVERIFY(w.show());
        Colleague colleague(w);
        QVERIFY(colleague.isReady());
        widgets::KanbanModel& model = w.board().model();
        const QString key = w.shownKeys(0).at(2);
        QVERIFY(w.selectCard(key));
        const std::unique_ptr<QMimeData> drag(model.mimeData({model.cardIndex(0, 2)}));

        if (meanwhile == "delete above")
            QVERIFY(colleague.remove(w.shownKeys(0).first()));
        else if (meanwhile == "edit")
            QVERIFY(colleague.editInPlace(key, "Edited while dragged"));
        else if (meanwhile == "move")
            QVERIFY(colleague.move(key, 3));
        else
            QVERIFY(colleague.remove(key));
        lookNow(w);
        QTRY_COMPARE(onBoard(w), stored(w));
        const QSqlRecord theirs = w.taskRow(key);

        QCOMPARE(model.dropMimeData(drag.get(), Qt::MoveAction, -1, 0, model.columnIndex(1)), dropped);

        if (dropped) {
            QCOMPARE(w.cardPlace(key).first, 1);
            QCOMPARE(w.taskRow(key).value("KBColumnNo").toInt(), 1);
            QCOMPARE(w.taskRow(key).value("KBTitle"), theirs.value("KBTitle"));
            QVERIFY(w.dialogs.texts().isEmpty());
        } else {
            QTRY_COMPARE(w.dialogs.texts(), QStringList{updatedText});
            QCOMPARE(w.taskRow(key), theirs);
        }
        QCOMPARE(onBoard(w), stored(w));
    }

    void aMoveTheGuardRefusesShowsTheColleaguesChange_data() { testlib::addBackendRows(); }

    void aMoveTheGuardRefusesShowsTheColleaguesChange()
    {
        QFETCH(Backend, backend);
        VELORA_SKIP_UNLESS_AVAILABLE(backend);
        BoardWindow w(backend);
        QVERIFY(w.isReady());
        QVERIFY(w.show());
        Colleague colleague(w);
        QVERIFY(colleague.isReady());
        const QString key = w.shownKeys(0).first();
        // Before this board has heard of it.
        QVERIFY(colleague.move(key, 2));
        QVERIFY(w.selectCard(key));

        QVERIFY(!w.board().dropCards(0, {0}, 1, -1));

        QCOMPARE(w.dialogs.texts(), QStringList{updatedText});
        QTRY_COMPARE(w.cardPlace(key).first, 2);
        QCOMPARE(w.taskRow(key).value("KBColumnNo").toInt(), 2);
    }
};

QTEST_MAIN(TestLiveBoard)
#include "tst_liveboard.moc"
