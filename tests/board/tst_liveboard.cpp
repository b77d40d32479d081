// Two users of one database: what the colleague changes shows on the user's board without Refresh,
// and the user's place on the board stays as it was.

#include "LiveBoardSupport.h"

#include "widgets/ElidedLabel.h"
#include "widgets/KanbanBoard.h"
#include "widgets/KanbanColumn.h"
#include "widgets/KanbanColumnView.h"
#include "widgets/KanbanDatabaseAdapter.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTest>
#include <QToolButton>
#include <QUuid>

using boardtest::adapter;
using boardtest::BoardWindow;
using boardtest::Change;
using boardtest::Colleague;
using boardtest::commitAsColleague;
using boardtest::lookNow;
using boardtest::newRow;
using boardtest::onBoard;
using boardtest::Placement;
using boardtest::stored;
using testlib::Backend;

namespace {

// The card at the top of a column's view: its key and how far from the view's top it stands.
std::pair<QString, int> topCard(widgets::KanbanColumnView* view)
{
    // Walks the rows in model order and returns the first whose visual rectangle reaches the
    // view's top edge or below it (bottom >= 0), so a card partly scrolled out counts and its top
    // is negative: a card spanning -12 to 40 gives its key with -12.
    for (int row = 0; row < view->model()->rowCount(); ++row) {
        const QModelIndex index = view->model()->index(row, 0);
        const QRect rect = view->visualRect(index);
        if (rect.bottom() >= 0)
            return {index.data(widgets::KanbanModel::KeyRole).toString(), rect.top()};
    }
    // An empty key and 0 when the model has no rows or every row lies above the view;
    // theUsersPlaceIsKept rejects this by requiring a non-empty key.
    return {};
}

// Builds the text of a [LIVEUPDATE] group, writing a key only when its value is non-empty:
// settings("0", "0.2") gives Colleagues=0 and OtherPrograms=0.2, while settings("", "0.2") gives
// only the OtherPrograms line, so the other key keeps its default.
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
    void aChangeMadeElsewhereShowsCardByCard_data()
    {
        testlib::addBackendColumn();
        QTest::addColumn<QByteArray>("settings"); // none: the board is made to look at once
        QTest::addColumn<QString>("search");      // the priority searched for first; none: every task
        QTest::addColumn<Change>("change");
        // Every case is added for both backends. Each Change gets the window, the colleague and
        // the selected card's key, and returns false when the colleague's change could not be
        // made.
        for (const Backend backend : {Backend::Sqlite, Backend::Postgres}) {
            newRow(backend, "added") << QByteArray() << QString() << Change([](auto&, Colleague& c, auto&) {
                // add returns the new task's key; an empty key means the insert failed.
                return !c.add("Added by a colleague").isEmpty();
            });
            newRow(backend, "saved in the editor")
                << QByteArray() << QString() << Change([](auto&, Colleague& c, const QString& selected) {
                       return c.change(selected, "Saved by a colleague");
                   });
            newRow(backend, "moved") << QByteArray() << QString()
                                     << Change([](auto&, Colleague& c, const QString& selected) {
                                            return c.move(selected, 3);
                                        });
            newRow(backend, "edited in place")
                << QByteArray() << QString() << Change([](auto&, Colleague& c, const QString& selected) {
                       return c.editInPlace(selected, "Retitled by a colleague");
                   });
            newRow(backend, "the selected card deleted")
                << QByteArray() << QString()
                << Change([](auto&, Colleague& c, const QString& selected) { return c.remove(selected); });
            // From one colour to another: the card's look stays the same kind.
            newRow(backend, "only a card's colour")
                << QByteArray() << QString() << Change([](BoardWindow& w, auto&, auto&) {
                       // Takes the first card with a colour set in columns 0 to 3, so the demo
                       // data must hold one. The CASE always writes a different value: a card at
                       // 4210752 gets 8421504, any other gets 4210752.
                       const QString key =
                           w.keysWhere("KBTextBGColor <> -1 AND KBColumnNo BETWEEN 0 AND 3").first();
                       return commitAsColleague(
                           w,
                           {QString("UPDATE VL_KANBAN SET KBTextBGColor = CASE WHEN KBTextBGColor "
                                    "= 4210752 THEN 8421504 ELSE 4210752 END WHERE KBGuidKey = '%1'")
                                .arg(key)},
                           {key});
                   });
            newRow(backend, "two leave one column at once")
                << QByteArray() << QString() << Change([](BoardWindow& w, auto&, auto&) {
                       // The first two keys of column 0 move in a single UPDATE, so both changes
                       // arrive in one commit and the board must handle two cards leaving one
                       // column at once.
                       const QStringList keys = w.shownKeys(0).mid(0, 2);
                       return commitAsColleague(
                           w,
                           {QString("UPDATE VL_KANBAN SET KBColumnNo = 3 WHERE KBGuidKey IN ('%1')")
                                .arg(keys.join("', '"))},
                           keys);
                   });
            // With the search for "High" in place, one High task turns Low and leaves the results,
            // one Low task turns High and enters them, and a second High task stays in them but
            // changes column. The size checks make the change return false instead of reading past
            // the end of a list.
            newRow(backend, "a search takes a task in, lets one go and one moves")
                << QByteArray() << QString("High") << Change([](BoardWindow& w, Colleague& c, auto&) {
                       const QStringList high = w.keysWhere("KBPriority = 'High'");
                       const QStringList low = w.keysWhere("KBPriority = 'Low'");
                       return high.size() >= 2 && !low.isEmpty() &&
                              c.change(high.at(0), "No longer urgent", "Low") &&
                              c.change(low.first(), "Urgent now", "High") && c.move(high.at(1), 3);
                   });
            // SQLite's colleagues' check would see the change first.
            newRow(backend, "written by another program, found by the slower check")
                << (backend == Backend::Sqlite ? settings("0", "0.2") : settings("", "0.2")) << QString()
                << Change([](BoardWindow& w, auto&, auto&) {
                       // Both writes go through execDirect rather than the colleague, and the
                       // settings are non-empty, so no lookNow follows: only the board's own timed
                       // check can find them. Column 1 must show at least two cards.
                       const QStringList keys = w.shownKeys(1);
                       return w.execDirect(
                                  QString("UPDATE VL_KANBAN SET KBTitle = 'Written by a script' WHERE "
                                          "KBGuidKey = '%1'")
                                      .arg(keys.at(0))) &&
                              w.execDirect(
                                  QString("DELETE FROM VL_KANBAN WHERE KBGuidKey = '%1'").arg(keys.at(1)));
                   });
        }
    }

    // Only the cards that changed are touched: no reset, no load, no box; the chart and the selected
    // task's labels follow.
    void aChangeMadeElsewhereShowsCardByCard()
    {
        QFETCH(Backend, backend);
        QFETCH(QByteArray, settings);
        QFETCH(QString, search);
        QFETCH(Change, change);
        VELORA_SKIP_UNLESS_AVAILABLE(backend);
        // Empty settings leave live updating as it comes.
        BoardWindow w(backend, testlib::Content::Demo, true, settings);
        QVERIFY(w.isReady());
        QVERIFY(w.show());
        Colleague colleague(w);
        QVERIFY(colleague.isReady());
        // A condition true for every row, so stored(w, shows) compares the whole table when there
        // is no search.
        QString shows = "1 = 1";
        if (!search.isEmpty()) {
            w.control<QComboBox>("cboKBSearch")->setEditText("Priority");
            w.control<QLineEdit>("edtKBsearchCrit")->setText(search);
            w.control<QToolButton>("btnKBSearch")->click();
            QVERIFY(w.settle());
            // The board then shows only tasks whose priority begins with the search text, and this
            // pattern selects the same rows from the table for the comparisons below.
            shows = QString("KBPriority LIKE '%1%'").arg(search);
            QCOMPARE(onBoard(w), stored(w, shows));
        }
        const QString selected = w.shownKeys().first();
        QVERIFY(w.selectCard(selected));
        // The spies are made after the search and the selection, so they count only what the
        // colleague's change causes.
        QSignalSpy resets(&w.board().model(), &QAbstractItemModel::modelReset);
        QSignalSpy loads(&w.requests, &store::BoardRequests::loadFinished);
        // Kept to prove the change reached the board, not just that board and table already
        // agreed.
        const Placement before = onBoard(w);

        QVERIFY(change(w, colleague, selected));
        // A board set up otherwise finds it with its own timers.
        if (settings.isEmpty())
            QVERIFY(lookNow(w));

        // Waits until the board matches the table under the same condition.
        QTRY_COMPARE(onBoard(w), stored(w, shows));
        QVERIFY(onBoard(w) != before);
        QTRY_COMPARE(w.chartBars(), w.storedChartBars());
        // No reset and no load: the change had to be applied to single cards.
        QCOMPARE(resets.count(), 0);
        QCOMPARE(loads.count(), 0);
        QVERIFY(w.dialogs.texts().isEmpty());
        // cardPlace gives column -1 when the selected task is no longer on the board, as after the
        // delete or when a searched task leaves the results.
        const auto [column, row] = w.cardPlace(selected);
        const auto* title = w.control<widgets::ElidedLabel>("lblKBTaskName");
        // Still shown: the selection key is kept and the title label follows the card's current
        // data, such as the new title after an edit in place.
        if (column >= 0) {
            QCOMPARE(w.window->LastSelectedKey, selected);
            QCOMPARE(title->text(), w.board().model().card(column, row).title);
            return;
        }
        // The selected task left the board: nothing is selected any more.
        for (int c = 0; c < w.board().columnCount(); ++c)
            QVERIFY(w.board().columnView(c)->selectionModel()->selectedIndexes().isEmpty());
        QVERIFY(w.window->LastSelectedKey.isEmpty());
        QVERIFY(w.control<QLabel>("lblGuidKey")->text().isEmpty());
        QVERIFY(title->text().isEmpty());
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
        // A scroll range appears only once layout makes "To Do" taller than its view.
        QTRY_VERIFY(toDo->verticalScrollBar()->maximum() > 0);
        toDo->verticalScrollBar()->setValue(toDo->verticalScrollBar()->maximum() / 2);
        const auto top = topCard(toDo);
        // The top card must not be the column's first, so that deleting the first card happens
        // above the view and would shift what the user sees unless the board keeps the place.
        QVERIFY(!top.first.isEmpty() && top.first != w.shownKeys(0).first());
        // "Waiting" filtered to what a colleague's title will hold.
        board.column(2)->filterBox()->setText("colleague");
        // Before the change no card of "Waiting" matches the filter.
        QCOMPARE(board.model().cardCount(2), 0);
        // The task editor half filled in.
        w.control<QLineEdit>("edtKBTaskTitle")->setText("Typed title");
        w.control<QPlainTextEdit>("memKBTaskDesc")->setPlainText("Typed text");

        const QString firstOfToDo = w.shownKeys(0).first();
        // Read from the model's cards rather than shownKeys, since the filter hides every card of
        // column 2.
        const QString retitled = board.model().columnCards(2).front().key;
        const QString movedIn = w.shownKeys(1).first();
        QVERIFY(colleague.remove(firstOfToDo));                            // above the top of the view
        QVERIFY(!colleague.add("Added below").isEmpty());                  // at the end of "To Do"
        QVERIFY(colleague.editInPlace(retitled, "Call back a colleague")); // now matches the filter
        QVERIFY(colleague.move(movedIn, 2));                               // does not match it
        QVERIFY(lookNow(w));

        // After lookNow the board matches the table, while the checks below require the view,
        // filter, selection and editor to be as the user left them.
        QTRY_COMPARE(onBoard(w), stored(w));
        // Same key and same offset from the view's top, though a card above it was deleted.
        QCOMPARE(topCard(toDo), top);
        QCOMPARE(board.column(2)->filterBox()->text(), QString("colleague"));
        // movedIn is in column 2 too but stays hidden because its title does not match the filter.
        QCOMPARE(w.shownKeys(2), QStringList{retitled});
        const QModelIndexList selection = board.columnView(3)->selectionModel()->selectedIndexes();
        QCOMPARE(selection.size(), 1);
        QCOMPARE(selection.first().data(widgets::KanbanModel::KeyRole).toString(), selected);
        QCOMPARE(w.window->LastSelectedKey, selected);
        QCOMPARE(w.control<QLineEdit>("edtKBTaskTitle")->text(), QString("Typed title"));
        QCOMPARE(w.control<QPlainTextEdit>("memKBTaskDesc")->toPlainText(), QString("Typed text"));
    }

    void aColleaguesCommitOfManyTasksIsAppliedCardByCard_data() { testlib::addBackendRows(); }

    void aColleaguesCommitOfManyTasksIsAppliedCardByCard()
    {
        QFETCH(Backend, backend);
        VELORA_SKIP_UNLESS_AVAILABLE(backend);
        BoardWindow w(backend);
        QVERIFY(w.isReady());
        QVERIFY(w.show());
        // updates counts the requests' notices; applied records, per signal, the keys the adapter
        // applied.
        QSignalSpy updates(&w.requests, &store::BoardRequests::tasksChangedElsewhere);
        QSignalSpy applied(&adapter(w), &widgets::KanbanDatabaseAdapter::changedElsewhere);
        QSignalSpy resets(&w.board().model(), &QAbstractItemModel::modelReset);
        QStringList inserts;
        QStringList keys;
        // A hundred new tasks spread over columns 0 to 3 by i % 4, twenty-five each, under fresh
        // upper-case braced keys.
        for (int i = 0; i < 100; ++i) {
            keys.append(QUuid::createUuid().toString(QUuid::WithBraces).toUpper());
            inserts.append(QString("INSERT INTO VL_KANBAN (KBGuidKey, KBCoId, KBColumnNo, KBTitle, KBText, "
                                   "KBTextBGColor, KBPriority) VALUES ('%1', '%2', %3, 'Burst %4', 'X', -1, "
                                   "'Low')")
                               .arg(keys.last(), boardtest::demoCompany())
                               .arg(i % 4)
                               .arg(i));
        }

        // All hundred inserts go in one commit.
        QVERIFY(commitAsColleague(w, inserts, keys));

        // Found by the board's own look: the file's change count on SQLite, the notices on PostgreSQL.
        QTRY_COMPARE(onBoard(w), stored(w));
        QVERIFY(w.settle());
        QTRY_VERIFY(!updates.isEmpty());
        // The notices are gathered for a moment and read by key: one read, or a few on a busy machine, and
        // each task applied once, card by card.
        QStringList appliedKeys;
        // Each signal's first argument is a list of keys. Both lists are sorted so the order of
        // reads does not matter; a key applied twice would lengthen the list and fail the
        // comparison.
        for (const QList<QVariant>& signal : std::as_const(applied))
            appliedKeys += signal.at(0).toStringList();
        appliedKeys.sort();
        keys.sort();
        QCOMPARE(appliedKeys, keys);
        QCOMPARE(resets.count(), 0);
        QCOMPARE(w.chartBars(), w.storedChartBars());
    }

    void theStatusSaysHowUpdatingIsSet_data()
    {
        testlib::addBackendColumn();
        QTest::addColumn<QByteArray>("settings");
        QTest::addColumn<QString>("status");
        for (const Backend backend : {Backend::Sqlite, Backend::Postgres}) {
            // An empty status: live updating runs as it comes.
            newRow(backend, "as it comes") << QByteArray() << "";
            newRow(backend, "off") << settings("0", "0") << "Live updates off: Refresh shows others' changes";
            newRow(backend, "only the slow check") << settings("0", "12.5") << "Live updates every 12.5 s";
            // -1 and 7200 fall back to the defaults, so the status is empty as in the first row.
            newRow(backend, "values out of range are the defaults") << settings("-1", "7200") << "";
        }
        // SQLite's file count sees other programs' changes too.
        newRow(Backend::Sqlite, "no slow check") << settings("5", "0") << "";
        // With the slow check off, PostgreSQL sees only colleagues' notices, so the status says
        // other programs' changes wait for Refresh.
        newRow(Backend::Postgres, "no slow check")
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
        // The third status panel carries the live-update state.
        QCOMPARE(w.window->statusPanelText(2), status);
    }

    void updatingSwitchedOffShowsNothingUntilRefresh_data() { testlib::addBackendRows(); }

    void updatingSwitchedOffShowsNothingUntilRefresh()
    {
        QFETCH(Backend, backend);
        VELORA_SKIP_UNLESS_AVAILABLE(backend);
        // Both intervals 0: live updating is off.
        BoardWindow w(backend, testlib::Content::Demo, true, settings("0", "0"));
        QVERIFY(w.isReady());
        QVERIFY(w.show());
        Colleague colleague(w);
        QVERIFY(colleague.isReady());
        const Placement before = onBoard(w);
        QVERIFY(colleague.move(w.shownKeys(0).first(), 2));

        // Even asked to look, the board must stay as it was.
        QVERIFY(lookNow(w));

        QCOMPARE(onBoard(w), before);
        if (backend == Backend::Postgres) {
            // No notice reaches the board: no session of it listens.
            QSqlQuery listening(w.direct());
            // Fails if any session on the server has a last query starting with LISTEN, in any
            // letter case.
            QVERIFY(listening.exec("SELECT 1 FROM pg_stat_activity WHERE query ILIKE 'LISTEN%'"));
            QVERIFY(!listening.next());
        }
        // Refresh is the one way the move reaches this board.
        w.control<QPushButton>("btnKBRefresh")->click();
        QVERIFY(w.settle());
        QCOMPARE(onBoard(w), stored(w));
    }

    // The board's session ended and the server refuses new ones: the status soon says so, unasked; once
    // the server takes the board again, it listens again and catches up with what it missed.
    void theStatusSaysWhenUpdatingCannotWork()
    {
        // Runs on PostgreSQL only.
        VELORA_SKIP_UNLESS_AVAILABLE(Backend::Postgres);
        BoardWindow w(Backend::Postgres);
        QVERIFY(w.isReady());
        QVERIFY(w.show());
        QVERIFY(w.window->statusPanelText(2).isEmpty());
        const QString key = w.shownKeys(0).first();
        // New connections are refused first, so the board cannot reconnect at once after its
        // session is ended.
        QVERIFY(w.database.allowConnections(false));
        QVERIFY(w.database.endOtherSessions());

        // Waits without lookNow: the board must notice the lost session by itself.
        QTRY_COMPARE(w.window->statusPanelText(2), QString("Live updates paused: the connection is lost"));
        QVERIFY(w.window->statusPanelText(0).startsWith("DB connection lost"));
        QVERIFY(w.dialogs.texts().isEmpty());
        // Made while the board cannot see it; it must show once the board catches up.
        QVERIFY(w.execDirect(
            QString("UPDATE VL_KANBAN SET KBTitle = 'Changed meanwhile' WHERE KBGuidKey = '%1'").arg(key)));

        QVERIFY(w.database.allowConnections(true));
        // With connections allowed again, the look reconnects, and the board catches up with the
        // missed title.
        QVERIFY(lookNow(w));
        QTRY_COMPARE(onBoard(w), stored(w));
        QVERIFY(w.window->statusPanelText(2).isEmpty());
        // Listening again: a colleague's move arrives as a notice.
        Colleague colleague(w);
        QVERIFY(colleague.isReady());
        QVERIFY(colleague.move(w.shownKeys(1).first(), 3));
        QTRY_COMPARE(onBoard(w), stored(w));
        QVERIFY(w.dialogs.texts().isEmpty());
    }
};

// Creates the application and runs every private slot, each _data slot supplying its test's rows.
QTEST_MAIN(TestLiveBoard)
#include "tst_liveboard.moc"
