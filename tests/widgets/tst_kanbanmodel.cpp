/*
 * Exercises KanbanModel on a fixed three-column Board, checking the cards each operation leaves in
 * the columns and the signals it emits. Each Board attaches a QAbstractItemModelTester that
 * reports through QtTest, so any inconsistent structural signal from the model fails the test that
 * caused it. Batches between beginUpdate and endUpdate, drops by row or through mime data, edits,
 * filters and sorts are each judged by the key order that Board::keys reads through cardCount and
 * card. Those calls see only the rows a column's filter lets through.
 */
#include "widgets/KanbanModel.h"

#include <QAbstractItemModelTester>
#include <QMimeData>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using widgets::KanbanCard;
using widgets::KanbanDropEvent;
using widgets::KanbanModel;

namespace {

// Builds a card whose title falls back to its key when none is given, so tests that only care
// about order can pass a key alone; text stays empty unless given.
KanbanCard card(const QString& key, const QString& title = QString(), const QString& text = QString())
{
    KanbanCard made;
    made.key = key;
    made.title = title.isEmpty() ? key : title;
    made.text = text;
    return made;
}

// Three columns: "A" holds a1..a3, "B" holds b1, "C" is empty.
struct Board
{
    // Columns are added before cards because addCard addresses a column by number; the cards go in
    // as one beginUpdate/endUpdate batch.
    Board()
    {
        for (const char* header : {"A", "B", "C"})
            model.addColumn(header, Qt::blue);
        model.beginUpdate();
        for (const char* key : {"a1", "a2", "a3"})
            model.addCard(0, card(key));
        model.addCard(1, card("b1"));
        model.endUpdate();
    }

    // Lists keys in shown row order, so under a filter it holds only the cards the filter lets
    // through, which changesMadeElsewhereTouchOnlyTheirRows relies on.
    QStringList keys(int column) const
    {
        QStringList shown;
        for (int row = 0; row < model.cardCount(column); ++row)
            shown.append(model.card(column, row).key);
        return shown;
    }

    KanbanModel model;
    // Declared after model, so it is constructed after the model it watches and destroyed before
    // it.
    QAbstractItemModelTester tester{&model, QAbstractItemModelTester::FailureReportingMode::QtTest};
};

} // namespace

class TestKanbanModel : public QObject
{
    Q_OBJECT

private slots:
    // Inside one batch, a clear and 51 additions reach views as a single modelReset and no
    // rowsInserted. The card aimed at column 3 is not counted because only columns 0 to 2 exist,
    // leaving 50 cards. i % 3 == 2 holds for i = 2, 5, ..., 47, which is 16 values, hence
    // cardCount(2) of 16.
    void aBatchIsAnnouncedOnce()
    {
        Board board;
        QSignalSpy reset(&board.model, &QAbstractItemModel::modelReset);
        QSignalSpy inserted(&board.model, &QAbstractItemModel::rowsInserted);
        board.model.beginUpdate();
        board.model.clearCards();
        for (int i = 0; i < 50; ++i)
            board.model.addCard(i % 3, card(QString::number(i)));
        board.model.addCard(3, card("no such column"));
        board.model.endUpdate();
        QCOMPARE(reset.count(), 1);
        QCOMPARE(inserted.count(), 0);
        QCOMPARE(board.model.totalCardCount(), 50);
        QCOMPARE(board.model.cardCount(2), 16);
    }

    // Column C starts empty, so c1 is its row 0. Its title answers AccessibleTextRole, its text
    // answers AccessibleDescriptionRole and its key answers the model's KeyRole, while a column
    // index's display data is its header.
    void cardsAnswerTheRolesScreenReadersUse()
    {
        Board board;
        board.model.addCard(2, card("c1", "Call supplier", "Confirm the allotment"));
        const QModelIndex index = board.model.cardIndex(2, 0);
        QCOMPARE(index.data(Qt::AccessibleTextRole).toString(), QString("Call supplier"));
        QCOMPARE(index.data(Qt::AccessibleDescriptionRole).toString(), QString("Confirm the allotment"));
        QCOMPARE(index.data(KanbanModel::KeyRole).toString(), QString("c1"));
        QCOMPARE(board.model.columnIndex(2).data().toString(), QString("C"));
    }

    // Each row drags the listed rows of fromColumn to toRow of toColumn, where -1 means after the
    // last card, and gives the resulting keys of A and B plus the keys cardMoved reports, in
    // order. Rows {2, 0} land as a3 then a1 after b1, so the order of the list, not row order,
    // decides placement. Moving a1 from row 0 to row 2 of A gives a2, a1, a3, because the target
    // row counts the column before a1 leaves it.
    void dropsMoveCardsWhereTheyLand_data()
    {
        QTest::addColumn<int>("fromColumn");
        QTest::addColumn<QList<int>>("rows");
        QTest::addColumn<int>("toColumn");
        QTest::addColumn<int>("toRow");
        QTest::addColumn<QStringList>("columnA");
        QTest::addColumn<QStringList>("columnB");
        QTest::addColumn<QStringList>("moved");

        QTest::newRow("one card to the end of another column")
            << 0 << QList<int>{1} << 1 << -1 << QStringList{"a1", "a3"} << QStringList{"b1", "a2"}
            << QStringList{"a2"};
        QTest::newRow("before a card of another column")
            << 0 << QList<int>{2} << 1 << 0 << QStringList{"a1", "a2"} << QStringList{"a3", "b1"}
            << QStringList{"a3"};
        QTest::newRow("a selection keeps its order")
            << 0 << QList<int>{2, 0} << 1 << 1 << QStringList{"a2"} << QStringList{"b1", "a1", "a3"}
            << QStringList{"a3", "a1"};
        QTest::newRow("within its own column")
            << 0 << QList<int>{0} << 0 << 2 << QStringList{"a2", "a1", "a3"} << QStringList{"b1"}
            << QStringList{"a1"};
    }

    // Only moves between fromColumn and toColumn are collected from cardMoved. beforeDropItem must
    // fire exactly once per drop, even for a two-card selection, and it must carry both column
    // headers.
    void dropsMoveCardsWhereTheyLand()
    {
        QFETCH(int, fromColumn);
        QFETCH(QList<int>, rows);
        QFETCH(int, toColumn);
        QFETCH(int, toRow);
        QFETCH(QStringList, columnA);
        QFETCH(QStringList, columnB);
        QFETCH(QStringList, moved);
        Board board;
        QList<KanbanDropEvent> asked;
        // Stores a copy of each event so its headers can still be checked after dropCards returns.
        connect(&board.model, &KanbanModel::beforeDropItem, this,
                [&](KanbanDropEvent* event) { asked.append(*event); });
        QStringList announced;
        connect(&board.model, &KanbanModel::cardMoved, this, [&](const KanbanCard& c, int from, int to) {
            if (from == fromColumn && to == toColumn)
                announced.append(c.key);
        });

        QVERIFY(board.model.dropCards(fromColumn, rows, toColumn, toRow));

        QCOMPARE(board.keys(0), columnA);
        QCOMPARE(board.keys(1), columnB);
        QCOMPARE(announced, moved);
        QCOMPARE(asked.size(), 1);
        QCOMPARE(asked.first().fromColumnHeader, board.model.columnHeader(fromColumn));
        QCOMPARE(asked.first().toColumnHeader, board.model.columnHeader(toColumn));
    }

    // A handler that clears canDrop makes dropCards return false and leaves both columns
    // unchanged, with no cardMoved. The event names the dragged card a2 as fromItem and b1, the
    // card at target row 0, as toItem.
    void aRefusedDropChangesNothing()
    {
        Board board;
        QString draggedKey;
        connect(&board.model, &KanbanModel::beforeDropItem, this, [&](KanbanDropEvent* event) {
            draggedKey = event->fromItem->key;
            QCOMPARE(event->toItem->key, QString("b1"));
            event->canDrop = false;
        });
        QSignalSpy moved(&board.model, &KanbanModel::cardMoved);
        QVERIFY(!board.model.dropCards(0, {1}, 1, 0));
        QCOMPARE(draggedKey, QString("a2"));
        QCOMPARE(board.keys(0), (QStringList{"a1", "a2", "a3"}));
        QCOMPARE(board.keys(1), QStringList{"b1"});
        QCOMPARE(moved.count(), 0);
    }

    void aDragBegunBeforeAReloadIsRefused()
    {
        Board board;
        // mimeData hands ownership of the new QMimeData to the caller, hence the unique_ptr; row
        // -1 under a column's index appends to that column.
        std::unique_ptr<QMimeData> dragged(board.model.mimeData({board.model.cardIndex(0, 0)}));
        QVERIFY(board.model.dropMimeData(dragged.get(), Qt::MoveAction, -1, 0, board.model.columnIndex(2)));
        QCOMPARE(board.keys(2), QStringList{"a1"});

        // After the first drop, A holds a2 and a3, so this drag carries a2. Even an empty batch in
        // between makes the drop return false, and C still holding only a1 shows that a2 did not
        // land.
        dragged.reset(board.model.mimeData({board.model.cardIndex(0, 0)}));
        board.model.beginUpdate();
        board.model.endUpdate();
        QVERIFY(!board.model.dropMimeData(dragged.get(), Qt::MoveAction, -1, 0, board.model.columnIndex(2)));
        QCOMPARE(board.keys(2), QStringList{"a1"});
    }

    // Changes made elsewhere are announced row by row, as the column's filter shows them; a card that
    // arrives takes its place in the order the column was last sorted in since the load, else the end.
    void changesMadeElsewhereTouchOnlyTheirRows()
    {
        Board board;
        QSignalSpy reset(&board.model, &QAbstractItemModel::modelReset);
        QSignalSpy changed(&board.model, &QAbstractItemModel::dataChanged);
        // The filter "keep" hides b1, whose title is its key, so column B shows nothing.
        board.model.setFilter(1, "keep");
        QCOMPARE(board.keys(1), QStringList());

        // Replacing a card in place keeps its row and emits exactly one dataChanged.
        board.model.replaceCard(0, 1, card("a2", "Changed a2"));
        QCOMPARE(board.keys(0), (QStringList{"a1", "a2", "a3"}));
        QCOMPARE(board.model.card(0, 1).title, QString("Changed a2"));
        QCOMPARE(changed.count(), 1);
        // A replacement whose title matches the filter brings the row into view, and one that does
        // not match hides it again, all without a reset.
        board.model.replaceCard(1, 0, card("b1", "keep me"));
        QCOMPARE(board.keys(1), QStringList{"b1"});
        board.model.replaceCard(1, 0, card("b1", "let go"));
        QCOMPARE(board.keys(1), QStringList());
        // No sort has happened since the load, so after a1 is removed the arriving a0 goes to the
        // end.
        board.model.removeCard(0, 0);
        board.model.addArrivingCard(0, card("a0", "First by title"));
        QCOMPARE(board.keys(0), (QStringList{"a2", "a3", "a0"}));
        QCOMPARE(board.model.indexOfKey(0, "a3"), 1);
        QCOMPARE(board.model.indexOfKey(0, "b1"), -1);

        // Descending by title ignoring case: "First by title" (a0), "Changed a2" (a2), "a3".
        // Arrivals then take their sorted places: "zebra" goes first and "D in between" falls
        // between F and C.
        board.model.sortColumn(0, Qt::DescendingOrder);
        QCOMPARE(board.keys(0), (QStringList{"a0", "a2", "a3"}));
        board.model.addArrivingCard(0, card("m", "D in between"));
        board.model.addArrivingCard(0, card("z", "zebra"));
        QCOMPARE(board.keys(0), (QStringList{"z", "a0", "m", "a2", "a3"}));
        // b2 matches "keep" and B was never sorted, so it is appended; b1 is still hidden, so b2
        // is the only shown key.
        board.model.addArrivingCard(1, card("b2", "keep too"));
        QCOMPARE(board.keys(1), QStringList{"b2"});
        QCOMPARE(reset.count(), 0);

        // A load forgets the order.
        board.model.beginUpdate();
        board.model.clearCards();
        board.model.addCard(0, card("c", "c"));
        board.model.endUpdate();
        board.model.addArrivingCard(0, card("a", "a"));
        QCOMPARE(board.keys(0), (QStringList{"c", "a"}));
    }

    // A drag carries its cards by key: rows that came or went meanwhile do not change which card lands;
    // a card that left its column meanwhile refuses the drop.
    void aDragCarriesItsCardsByKey()
    {
        Board board;
        QSignalSpy outdated(&board.model, &KanbanModel::dropOutdated);
        // The drag picks a2 at row 1. Removing a1 moves a2 to row 0, yet the drop still moves a2
        // to C.
        std::unique_ptr<QMimeData> dragged(board.model.mimeData({board.model.cardIndex(0, 1)}));
        board.model.removeCard(0, 0);
        QVERIFY(board.model.dropMimeData(dragged.get(), Qt::MoveAction, -1, 0, board.model.columnIndex(2)));
        QCOMPARE(board.keys(2), QStringList{"a2"});
        QCOMPARE(board.keys(0), QStringList{"a3"});
        QCOMPARE(outdated.count(), 0);

        // Now the drag carries a3. Copying a3 into B and removing it from A makes the drop return
        // false and emit dropOutdated once, while B and C stay as they were.
        dragged.reset(board.model.mimeData({board.model.cardIndex(0, 0)}));
        board.model.addArrivingCard(1, board.model.card(0, 0));
        board.model.removeCard(0, 0);
        QVERIFY(!board.model.dropMimeData(dragged.get(), Qt::MoveAction, -1, 0, board.model.columnIndex(2)));
        QCOMPARE(outdated.count(), 1);
        QCOMPARE(board.keys(1), (QStringList{"b1", "a3"}));
        QCOMPARE(board.keys(2), QStringList{"a2"});
    }

    // setData on a card takes a two-item list of new title and new text. cardEdited carries the
    // updated card, its column, then the old title and old text, in that order.
    void editsAreAnnouncedWithTheirColumn()
    {
        Board board;
        QSignalSpy edited(&board.model, &KanbanModel::cardEdited);
        const KanbanCard before = board.model.card(0, 1);
        QVERIFY(board.model.setData(board.model.cardIndex(0, 1), QStringList{"New title", "New text"}));
        QCOMPARE(edited.count(), 1);
        QCOMPARE(edited.first().at(0).value<KanbanCard>().title, QString("New title"));
        QCOMPARE(edited.first().at(1).toInt(), 0);
        QCOMPARE(edited.first().at(2).toString(), before.title);
        QCOMPARE(edited.first().at(3).toString(), before.text);
        QCOMPARE(board.model.card(0, 1).text, QString("New text"));
        // Column C holds no cards, so there is no row 0 to edit and editCard returns false.
        QVERIFY(!board.model.editCard(2, 0, "x", "y"));
    }

    void filterAndSortIgnoreCase()
    {
        Board board;
        board.model.beginUpdate();
        board.model.clearCards();
        board.model.addCard(0, card("k1", "beta", "Hotel"));
        board.model.addCard(0, card("k2", "Alpha", "coach"));
        board.model.addCard(0, card("k3", "gamma", "HOTEL rooms"));
        board.model.endUpdate();

        // "hotel" matches the texts "Hotel" and "HOTEL rooms" but not "coach"; cards added later
        // are filtered as they arrive, so k4 shows and k5 stays hidden.
        board.model.setFilter(0, "hotel");
        QCOMPARE(board.keys(0), (QStringList{"k1", "k3"}));
        board.model.addCard(0, card("k4", "delta", "hotels too"));
        board.model.addCard(0, card("k5", "epsilon", "not shown"));
        QCOMPARE(board.keys(0), (QStringList{"k1", "k3", "k4"}));

        // A card dropped into a filtered column lands among all its cards, shown or not.
        QVERIFY(board.model.dropCards(0, {2}, 1, -1));
        QVERIFY(board.model.dropCards(1, {0}, 0, 1));
        QCOMPARE(board.keys(0), (QStringList{"k1", "k4", "k3"}));

        board.model.setFilter(0, QString());
        QCOMPARE(board.keys(0), (QStringList{"k1", "k2", "k4", "k3", "k5"}));
        // Ascending by title gives Alpha (k2), beta (k1), delta (k4), epsilon (k5), gamma (k3);
        // descending reverses it.
        board.model.sortColumn(0, Qt::AscendingOrder);
        QCOMPARE(board.keys(0), (QStringList{"k2", "k1", "k4", "k5", "k3"}));
        board.model.sortColumn(0, Qt::DescendingOrder);
        QCOMPARE(board.keys(0), (QStringList{"k3", "k5", "k4", "k1", "k2"}));
    }
};

// Runs under a QCoreApplication, since these model tests create no widgets.
QTEST_GUILESS_MAIN(TestKanbanModel)
#include "tst_kanbanmodel.moc"
