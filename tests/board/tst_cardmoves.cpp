/*
 * Checks moving cards between the board's columns, by drop and by Ctrl+arrow keys, and editing a
 * card in place. Most tests run on SQLite and PostgreSQL where they are available. A move shows on
 * the board at once; the guard and the conditional write then refuse it if another user's direct
 * statement changed the card's row, and the tests expect that change to be kept. A refused move
 * gives one information box with one of the two texts below, after which the card shows what is
 * stored. A stored move updates the chart without loading the board again.
 */
#include "BoardTestSupport.h"

#include "widgets/BarChart.h"
#include "widgets/KanbanBoard.h"
#include "widgets/KanbanColumnView.h"

#include <QApplication>

#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

using boardtest::BoardWindow;
using testlib::Backend;

namespace {

const QString updatedText = "The selected item has been updated by another user.\r"
                            "Click Refresh to see the changes and continue.";
// The data rows expect this text when the row is gone, already stands in the target column, or the
// drop is into the card's own column. They expect updatedText when the row was changed in some
// other way.
const QString updatedOrThereText = "The selected item has been updated by another user, OR\r"
                                   "it already exists in the respective column.\r"
                                   "Click Refresh to see the changes and continue.";

int storedColumn(BoardWindow& w, const QString& key)
{
    // Reads the row anew on each call, so it gives what is stored, not what the board shows.
    return w.taskRow(key).value("KBColumnNo").toInt();
}

} // namespace

class TestCardMoves : public QObject
{
    Q_OBJECT

private slots:
    void selectingACardRemembersIt()
    {
        BoardWindow w(Backend::Sqlite);
        QVERIFY(w.isReady());
        QVERIFY(w.show());
        const QString key = w.keysWhere("KBColumnNo = 2").first();
        const QSqlRecord row = w.taskRow(key);
        // Typed before selecting, to show that selecting fills the labels and the task but leaves
        // the editor's title as it was typed.
        w.control<QLineEdit>("edtKBTaskTitle")->setText("Typed");

        QVERIFY(w.selectCard(key));

        QCOMPARE(w.window->LastSelectedKey, key);
        QCOMPARE(w.control<QLabel>("lblGuidKey")->text(), key);
        QCOMPARE(w.control<QLabel>("lblKBTaskName")->text(), row.value("KBTitle").toString());
        QCOMPARE(w.task.Text, row.value("KBText").toString());
        QCOMPARE(w.control<QLineEdit>("edtKBTaskTitle")->text(), QString("Typed"));
    }

    void theGuardDecidesADrop_data()
    {
        testlib::addBackendColumn();
        QTest::addColumn<int>("toColumn");
        QTest::addColumn<QString>(
            "otherUser"); // a statement on the dragged task's key (%1), run before the drop
        QTest::addColumn<QString>("message"); // empty: the move is stored
        for (const Backend backend : {Backend::Sqlite, Backend::Postgres}) {
            testlib::newBackendRow("to the next column", backend) << 1 << ""
                                                                  << "";
            testlib::newBackendRow("to the last column", backend) << 3 << ""
                                                                  << "";
            testlib::newBackendRow("into its own column", backend) << 0 << "" << updatedOrThereText;
            testlib::newBackendRow("deleted by another user", backend)
                << 1 << "DELETE FROM VL_KANBAN WHERE KBGuidKey = '%1'" << updatedOrThereText;
            testlib::newBackendRow("moved by another user to a third column", backend)
                << 1 << "UPDATE VL_KANBAN SET KBColumnNo = 2 WHERE KBGuidKey = '%1'" << updatedText;
            testlib::newBackendRow("moved by another user to the target", backend)
                << 1 << "UPDATE VL_KANBAN SET KBColumnNo = 1 WHERE KBGuidKey = '%1'" << updatedOrThereText;
        }
    }

    void theGuardDecidesADrop()
    {
        QFETCH(Backend, backend);
        QFETCH(int, toColumn);
        QFETCH(QString, otherUser);
        QFETCH(QString, message);
        VELORA_SKIP_UNLESS_AVAILABLE(backend);
        BoardWindow w(backend);
        QVERIFY(w.isReady());
        QVERIFY(w.show());
        const QStringList column0 = w.shownKeys(0);
        // The second card of the first column, so a refused move can be checked to put it back at
        // its own place and not merely in its column.
        const QString key = column0.at(1);
        const QSqlRecord before = w.taskRow(key);
        if (!otherUser.isEmpty())
            QVERIFY(w.execDirect(otherUser.arg(key)));
        // Taken after the other user's statement: the row a refusal must leave untouched, and
        // empty when that statement deleted it.
        const QSqlRecord stored = w.taskRow(key);
        // Counts full loads of the board; a stored move must not cause one.
        QSignalSpy reloaded(&w.requests, &store::BoardRequests::loadFinished);

        QVERIFY(w.selectCard(key));
        // The board shows the move at once; the guard's answer follows.
        QVERIFY(w.board().dropCards(0, {1}, toColumn, -1));
        QVERIFY(w.settle());

        QCOMPARE(w.dialogs.texts(), message.isEmpty() ? QStringList() : QStringList{message});
        if (!message.isEmpty()) {
            QCOMPARE(w.dialogs.boxes().first().kind, platform::BoxKind::Information);
            QCOMPARE(w.taskRow(key), stored);
            // The card shows what the database holds, where the move left it unchanged.
            QCOMPARE(w.cardPlace(key).first, stored.isEmpty() ? -1 : stored.value("KBColumnNo").toInt());
            if (w.cardPlace(key).first == 0)
                QCOMPARE(w.shownKeys(0), column0);
            return;
        }
        QCOMPARE(storedColumn(w, key), toColumn);
        QCOMPARE(w.cardPlace(key).first, toColumn);
        QCOMPARE(w.taskRow(key).value("KBTitle"), before.value("KBTitle"));
        QCOMPARE(w.taskRow(key).value("KBText"), before.value("KBText"));
        // The chart follows at once; the board is not loaded again.
        QCOMPARE(w.chartBars(), w.storedChartBars());
        QCOMPARE(reloaded.count(), 0);
        // The window remembers the move's source column and the task its target.
        QCOMPARE(w.window->FromColumnNo, 0);
        QCOMPARE(w.task.TargetColumnNo, toColumn);
    }

    // Another user's change made while the card is dropped is never overwritten: the guard or the
    // conditional write refuses it.
    void aChangeWhileDroppingIsKept_data()
    {
        testlib::addBackendColumn();
        QTest::addColumn<QString>("otherUser");
        QTest::addColumn<QString>("message");
        for (const Backend backend : {Backend::Sqlite, Backend::Postgres}) {
            testlib::newBackendRow("a new title", backend)
                << "UPDATE VL_KANBAN SET KBTitle = 'Changed meanwhile' WHERE KBGuidKey = '%1'" << updatedText;
            testlib::newBackendRow("the title in other letter case", backend)
                << "UPDATE VL_KANBAN SET KBTitle = UPPER(KBTitle) WHERE KBGuidKey = '%1'" << updatedText;
            testlib::newBackendRow("the text emptied to NULL", backend)
                << "UPDATE VL_KANBAN SET KBText = NULL WHERE KBGuidKey = '%1'" << updatedText;
            // The row moves to column 2, the drop's own target, yet the answer is updatedText. The
            // same change made before the drop gets updatedOrThereText.
            testlib::newBackendRow("moved to the same column", backend)
                << "UPDATE VL_KANBAN SET KBColumnNo = 2 WHERE KBGuidKey = '%1'" << updatedText;
            testlib::newBackendRow("deleted", backend)
                << "DELETE FROM VL_KANBAN WHERE KBGuidKey = '%1'" << updatedOrThereText;
        }
    }

    void aChangeWhileDroppingIsKept()
    {
        QFETCH(Backend, backend);
        QFETCH(QString, otherUser);
        QFETCH(QString, message);
        VELORA_SKIP_UNLESS_AVAILABLE(backend);
        BoardWindow w(backend);
        QVERIFY(w.isReady());
        QVERIFY(w.show());
        const QStringList column1 = w.shownKeys(1);
        const QString key = column1.at(1);
        QSqlRecord theirs;
        // Runs as the card is dropped, before the database side looks at it.
        connect(&w.board(), &widgets::KanbanBoard::beforeDropItem, this,
                [&](widgets::KanbanDropEvent* event) {
                    // Runs only when the board allows the drop, so no refusal of the drop itself
                    // mixes with the other user's change. theirs then holds the row as that user
                    // left it, and stays empty after a delete.
                    if (event->canDrop && w.execDirect(otherUser.arg(key)))
                        theirs = w.taskRow(key);
                });
        QVERIFY(w.selectCard(key));

        QVERIFY(w.board().dropCards(1, {1}, 2, -1));
        QVERIFY(w.settle());

        // The other user's row comes through the drop untouched.
        QCOMPARE(w.taskRow(key), theirs);
        QCOMPARE(w.dialogs.texts(), QStringList{message});
        QCOMPARE(w.dialogs.boxes().first().kind, platform::BoxKind::Information);
        // The card shows their change.
        QCOMPARE(w.cardPlace(key).first, theirs.isEmpty() ? -1 : theirs.value("KBColumnNo").toInt());
        if (!theirs.isEmpty())
            QCOMPARE(w.board().model().card(w.cardPlace(key).first, w.cardPlace(key).second).title,
                     theirs.value("KBTitle").toString());
    }

    // The guard examines the card last selected; the other cards of the drag are kept by the write-back.
    void aMultipleSelectionMovesOnlyCardsAsRead_data() { testlib::addBackendRows(); }

    void aMultipleSelectionMovesOnlyCardsAsRead()
    {
        QFETCH(Backend, backend);
        VELORA_SKIP_UNLESS_AVAILABLE(backend);
        BoardWindow w(backend);
        QVERIFY(w.isReady());
        QVERIFY(w.show());
        const QStringList column0 = w.shownKeys(0);
        // Four cards are needed: one moved elsewhere, one untouched, one retitled and the one
        // examined.
        QVERIFY(column0.size() >= 4);
        const QString movedElsewhere = column0.at(0);
        const QString retitled = column0.at(2);
        const QString examined = column0.at(3);
        QVERIFY(w.execDirect(
            QString("UPDATE VL_KANBAN SET KBColumnNo = 3 WHERE KBGuidKey = '%1'").arg(movedElsewhere)));
        QVERIFY(w.execDirect(
            QString("UPDATE VL_KANBAN SET KBTitle = 'Theirs' WHERE KBGuidKey = '%1'").arg(retitled)));
        QVERIFY(w.selectCard(examined));

        // Rows 0 to 3 of column 0, all four cards, are dragged together while examined is the
        // selected card.
        QVERIFY(w.board().dropCards(0, {0, 1, 2, 3}, 1, -1));
        QVERIFY(w.settle());

        // The colleague's move and title stay; only the untouched card and the examined one are
        // stored in column 1.
        QCOMPARE(storedColumn(w, movedElsewhere), 3);
        QCOMPARE(w.taskRow(retitled).value("KBTitle").toString(), QString("Theirs"));
        QCOMPARE(storedColumn(w, retitled), 0);
        QCOMPARE(storedColumn(w, column0.at(1)), 1);
        QCOMPARE(storedColumn(w, examined), 1);
        // The refused cards show what is stored: the retitled one where it stood, the other where its
        // colleague put it.
        QStringList expected = column0;
        expected.removeAll(column0.at(1));
        expected.removeAll(examined);
        expected.removeAll(movedElsewhere);
        QCOMPARE(w.shownKeys(0), expected);
        QCOMPARE(w.cardPlace(movedElsewhere).first, 3);
        QCOMPARE(w.board().model().card(0, w.cardPlace(retitled).second).title, QString("Theirs"));
        // The two moved cards end at the bottom of column 1, in their old order.
        QCOMPARE(w.shownKeys(1).mid(w.shownKeys(1).size() - 2), (QStringList{column0.at(1), examined}));
        // One box for the whole drop, although two cards were refused.
        QCOMPARE(w.dialogs.texts(), QStringList{updatedText});
        QCOMPARE(w.chartBars(), w.storedChartBars());
    }

    void anInPlaceEditKeepsAChangeMadeMeanwhile_data()
    {
        testlib::addBackendColumn();
        QTest::addColumn<int>("row");
        for (const Backend backend : {Backend::Sqlite, Backend::Postgres}) {
            testlib::newBackendRow("the first card", backend) << 0;
            // A card put back at the top instead of its own place shows only below the first.
            testlib::newBackendRow("a later card", backend) << 1;
        }
    }

    void anInPlaceEditKeepsAChangeMadeMeanwhile()
    {
        QFETCH(Backend, backend);
        QFETCH(int, row);
        VELORA_SKIP_UNLESS_AVAILABLE(backend);
        BoardWindow w(backend);
        QVERIFY(w.isReady());
        QVERIFY(w.show());
        const QStringList column2 = w.shownKeys(2);
        // At least one card must stand below the edited one.
        QVERIFY(column2.size() > row + 1);
        const QString key = column2.at(row);
        // The first edit goes through and stores "Mine". The other user's text then leaves the
        // second edit working from an out-of-date copy.
        QVERIFY(w.board().editCard(2, row, "Mine", "My text"));
        QVERIFY(w.settle());
        QCOMPARE(w.taskRow(key).value("KBTitle").toString(), QString("Mine"));

        QVERIFY(
            w.execDirect(QString("UPDATE VL_KANBAN SET KBText = 'Theirs' WHERE KBGuidKey = '%1'").arg(key)));
        QVERIFY(w.board().editCard(2, row, "Mine again", "My text"));
        QVERIFY(w.settle());

        // The refused edit wrote nothing: the title keeps the first edit and the text stays
        // theirs.
        QCOMPARE(w.taskRow(key).value("KBTitle").toString(), QString("Mine"));
        QCOMPARE(w.taskRow(key).value("KBText").toString(), QString("Theirs"));
        // Back where it stood, with what is stored.
        QCOMPARE(w.shownKeys(2), column2);
        QCOMPARE(w.board().model().card(2, row).title, QString("Mine"));
        QCOMPARE(w.board().model().card(2, row).text, QString("Theirs"));
        QCOMPARE(w.dialogs.texts(), QStringList{updatedText});
    }

    void theKeyboardMovesTheSelectedCard_data() { testlib::addBackendRows(); }

    void theKeyboardMovesTheSelectedCard()
    {
        QFETCH(Backend, backend);
        VELORA_SKIP_UNLESS_AVAILABLE(backend);
        BoardWindow w(backend);
        QVERIFY(w.isReady());
        QVERIFY(w.show());
        // Key presses are sent to the focus widget, so the window must be active before the first
        // one.
        w.window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w.window.get()));
        const QString key = w.shownKeys(1).first();
        QVERIFY(w.selectCard(key));
        const auto press = [&](Qt::Key key) {
            QTest::keyClick(QApplication::focusWidget(), key, Qt::ControlModifier);
        };

        press(Qt::Key_Right);
        // The card shows in its new column before the write's answer arrives.
        QCOMPARE(w.cardPlace(key).first, 2);
        QVERIFY(w.settle());
        QCOMPARE(storedColumn(w, key), 2);
        QCOMPARE(w.window->LastSelectedKey, key);
        // A second move waits for the first's answer.
        press(Qt::Key_Left);
        press(Qt::Key_Left);
        // Both presses show on the board at once, taking the card from column 2 through 1 to 0,
        // and after settling the stored column is 0 as well.
        QCOMPARE(w.cardPlace(key).first, 0);
        QVERIFY(w.settle());
        QCOMPARE(storedColumn(w, key), 0);
        QCOMPARE(w.cardPlace(key).first, 0);
        // Focus follows the card into column 0's view, so the next press still acts on it.
        QCOMPARE(QApplication::focusWidget(), w.board().columnView(0));
        press(Qt::Key_Left); // no column further left
        QVERIFY(w.settle());
        QCOMPARE(storedColumn(w, key), 0);
        QVERIFY(w.dialogs.boxes().isEmpty());

        // The same guard as a drop; the card then shows where the other user put it.
        QVERIFY(w.execDirect(QString("UPDATE VL_KANBAN SET KBColumnNo = 3 WHERE KBGuidKey = '%1'").arg(key)));
        // The board still shows the card in column 0 while its row says 3, so this Ctrl+Right to
        // column 1 is refused.
        press(Qt::Key_Right);
        QVERIFY(w.settle());
        QCOMPARE(w.dialogs.texts(), QStringList{updatedText});
        QCOMPARE(w.cardPlace(key).first, 3);
        QCOMPARE(storedColumn(w, key), 3);
    }

    void theKeyboardStopsAtTheBoardsEdges_data()
    {
        QTest::addColumn<bool>("rightEdge");
        QTest::newRow("Ctrl+Left in the first column") << false;
        QTest::newRow("Ctrl+Right in the last column") << true;
    }

    void theKeyboardStopsAtTheBoardsEdges()
    {
        QFETCH(bool, rightEdge);
        BoardWindow w(Backend::Sqlite);
        QVERIFY(w.isReady());
        QVERIFY(w.show());
        w.window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w.window.get()));
        // Either the last column or the first, so that the arrow points off the board.
        const int column = rightEdge ? w.board().columnCount() - 1 : 0;
        const QStringList shown = w.shownKeys();
        const QStringList edge = w.shownKeys(column);
        QVERIFY(edge.size() >= 2);
        // The second card, so the later check can tell a selection kept on row 1 from one moved to
        // the first row.
        QVERIFY(w.selectCard(edge.at(1)));

        QTest::keyClick(QApplication::focusWidget(), rightEdge ? Qt::Key_Right : Qt::Key_Left,
                        Qt::ControlModifier);

        // Checked right after the key, with no settle, because a press at the edge is expected to
        // start nothing.
        QVERIFY2(w.dialogs.boxes().isEmpty(), qPrintable(w.dialogs.texts().join('\n')));
        QCOMPARE(w.shownKeys(), shown);
        QCOMPARE(storedColumn(w, edge.at(1)), column);
        // Focus and selection stay where they were.
        QCOMPARE(QApplication::focusWidget(), w.board().columnView(column));
        QCOMPARE(w.board().columnView(column)->selectedRows(), QList<int>{1});
    }
};

QTEST_MAIN(TestCardMoves)
#include "tst_cardmoves.moc"
