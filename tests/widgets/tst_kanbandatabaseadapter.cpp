// The adapter between a board and rows read on another thread: loads replace the cards whole, changes
// touch only the cards that differ, and writes are asked for, shown at once and put back when refused.
// The rows come as plain values here; what the database does with a write is the store's to test.

#include "platform/DatabaseError.h"
#include "platform/RowBatch.h"
#include "ScriptedDialogs.h"
#include "widgets/KanbanBoard.h"
#include "widgets/KanbanColumnView.h"
#include "widgets/KanbanDatabaseAdapter.h"

#include <QAbstractItemDelegate>
#include <QSignalSpy>
#include <QTest>

using widgets::CardWriteResult;
using widgets::KanbanDatabaseAdapter;

namespace {

const QStringList fields{"KBGuidKey", "KBCoId", "KBColumnNo", "KBTitle", "KBText", "KBTextBGColor"};

// A task's row: key, column, its title and text ("Title key", "Text key" unless given; a given invalid
// text is NULL) and a colour, which the mapping completes the card with.
QVariantList row(const QString& key, const QVariant& column, const QString& title = QString(),
                 const std::optional<QVariant>& text = std::nullopt, int colour = 7)
{
    return {
        key,   "C1", column, title.isNull() ? "Title " + key : title, text ? *text : QVariant("Text " + key),
        colour};
}

platform::RowBatch rows(const QList<QVariantList>& values)
{
    return {fields, values};
}

// A board of four columns bound to rows, loaded with k0 and k1 in "To Do", k2 in "Doing", k3 in "Complete".
struct BoundBoard
{
    BoundBoard()
    {
        for (const char* header : {"To Do", "Doing", "Waiting", "Complete"})
            board.addColumn(header, Qt::blue);
        adapter.setItemSource({"KBGuidKey", "KBTitle", "KBText", "KBColumnNo"}, {"KBGuidKey", "KBCoId"});
        adapter.setItemMapping([this](const platform::RowCursor& rows) -> widgets::KanbanFieldsToItem {
            ++mappings;
            const int colour = rows.indexOf("kbtextbgcolor");
            return [this, colour](const platform::RowCursor& row, widgets::KanbanCard& card) {
                if (card.key == failingKey)
                    throw platform::DatabaseError("No picture");
                card.color = QColor::fromRgb(QRgb(row.value(colour).toInt()));
            };
        });
        adapter.setActive(true);
        load({row("k0", 0), row("k1", 0), row("k2", 1), row("k3", 3)});
    }

    void load(const QList<QVariantList>& values, bool ok = true)
    {
        const quint64 number = ++loads;
        adapter.beginLoad(number);
        adapter.addLoadedRows(number, rows(values));
        adapter.finishLoad(number, ok);
    }
    void change(const QList<QVariantList>& changed, const QStringList& gone = {})
    {
        adapter.applyChangedRows(loads, rows(changed), gone);
    }

    QStringList keys(int column) const
    {
        QStringList keys;
        for (int row = 0; row < board.model().cardCount(column); ++row)
            keys.append(board.model().card(column, row).key);
        return keys;
    }
    const widgets::KanbanCard& card(const QString& key) const
    {
        for (int column = 0; column < board.model().boardColumnCount(); ++column) {
            const int index = board.model().indexOfKey(column, key);
            if (index >= 0)
                return board.model().columnCards(column)[index];
        }
        static const widgets::KanbanCard none;
        return none;
    }

    testlib::ScriptedDialogs dialogs;
    widgets::KanbanBoard board;
    KanbanDatabaseAdapter adapter{board};
    quint64 loads = 0;
    int mappings = 0;
    QString failingKey;
};

// A ticket's writes as "field=value" pairs, what must still stand, then what is written.
QStringList described(const platform::ConditionalWrite& write)
{
    QStringList pairs;
    for (const auto& values : {write.asRead, write.values}) {
        for (const platform::DataSet::FieldValue& value : values)
            pairs.append(value.field + '=' + (value.value.isNull() ? "NULL" : value.value.toString()));
        pairs.append("|");
    }
    return pairs;
}

} // namespace

class TestKanbanDatabaseAdapter : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        qRegisterMetaType<widgets::KanbanCard>();
        qRegisterMetaType<QList<platform::ConditionalWrite>>();
    }

    void aLoadReplacesTheCardsOnceAllItsRowsCame()
    {
        BoundBoard bound;
        QSignalSpy resets(&bound.board.model(), &QAbstractItemModel::modelReset);
        QSignalSpy loads(&bound.adapter, &KanbanDatabaseAdapter::aboutToLoad);
        const int mappingsBefore = bound.mappings;

        bound.adapter.beginLoad(7);
        bound.adapter.addLoadedRows(7, rows({row("n0", 2), row("n1", 4), row("n2", QVariant())}));
        // A driver's NULL is a null of the column's type, which converts to 0 without complaint.
        const QVariant nullNumber(QMetaType::fromType<int>());
        bound.adapter.addLoadedRows(
            7, rows({row("n3", 2, "Mixed Case", QVariant()), row("n4", -1), row("n5", nullNumber)}));
        // Until the load ends, the board shows what it showed.
        QCOMPARE(bound.keys(0), (QStringList{"k0", "k1"}));
        QCOMPARE(bound.adapter.rowsLoaded(), 6);
        bound.adapter.finishLoad(7, true);

        QCOMPARE(loads.count(), 1);
        QCOMPARE(resets.count(), 1);
        QCOMPARE(bound.mappings - mappingsBefore, 2); // the fields are looked up once per batch
        QCOMPARE(bound.adapter.shownLoad(), quint64(7));
        QCOMPARE(bound.board.model().totalCardCount(), 2); // columns 4 and -1 and NULL have no card
        QCOMPARE(bound.keys(2), (QStringList{"n0", "n3"}));
        QCOMPARE(bound.card("n0").color, QColor::fromRgb(7));
        QCOMPARE(bound.card("n0").otherKeys, QVariantList{"C1"});
        QVERIFY(bound.card("n3").text.isNull());
        // What the statistics statement would count, NULL columns left out.
        QCOMPARE(bound.adapter.takeRowsPerColumn(), (std::map<int, int>{{-1, 1}, {2, 2}, {4, 1}}));
        QCOMPARE(bound.adapter.takeRowsPerColumn(), std::nullopt);
    }

    // The newest load wins: what an older one read is dropped, whenever it comes.
    void anOlderLoadIsDropped()
    {
        BoundBoard bound;
        bound.adapter.beginLoad(11);
        bound.adapter.beginLoad(12);
        bound.adapter.addLoadedRows(11, rows({row("old", 0)}));
        bound.adapter.addLoadedRows(12, rows({row("new", 1)}));
        bound.adapter.finishLoad(11, true);
        QCOMPARE(bound.keys(0), (QStringList{"k0", "k1"}));
        bound.adapter.finishLoad(12, true);

        QCOMPARE(bound.keys(0), QStringList());
        QCOMPARE(bound.keys(1), QStringList{"new"});
        // Changes read against the load no longer shown change nothing.
        bound.adapter.applyChangedRows(11, rows({row("new", 3)}), {});
        QCOMPARE(bound.keys(1), QStringList{"new"});
    }

    void aFailedLoadLeavesNoCard_data()
    {
        QTest::addColumn<bool>("readFailed");
        QTest::newRow("the read failed") << true;
        QTest::newRow("a card could not be made") << false;
    }

    void aFailedLoadLeavesNoCard()
    {
        QFETCH(bool, readFailed);
        BoundBoard bound;
        bound.failingKey = readFailed ? QString() : "n1";
        bound.load({row("n0", 0), row("n1", 1)}, !readFailed);

        QCOMPARE(bound.board.model().totalCardCount(), 0);
        QCOMPARE(bound.dialogs.texts(), readFailed ? QStringList() : QStringList{"No picture"});
        bound.failingKey.clear();
        bound.load({row("n0", 0)});
        QCOMPARE(bound.keys(0), QStringList{"n0"});
    }

    // Only the cards that differ change, each announced as the rows it touches, never as a reset.
    void changedRowsChangeTheirCards_data()
    {
        QTest::addColumn<QList<QVariantList>>("loaded"); // none: the fixture's cards
        QTest::addColumn<QList<QVariantList>>("changed");
        QTest::addColumn<QStringList>("gone");
        QTest::addColumn<QStringList>("toDo");
        QTest::addColumn<QStringList>("doing");
        QTest::addColumn<QStringList>("complete");
        QTest::addColumn<QStringList>("announced"); // changed, then "|", then gone

        const QList<QVariantList> none;
        const QStringList before0{"k0", "k1"};
        QTest::newRow("a new title, in place")
            << none << QList<QVariantList>{row("k0", 0, "New")} << QStringList() << before0
            << QStringList{"k2"} << QStringList{"k3"} << QStringList{"k0", "|"};
        QTest::newRow("moved, to the column's end")
            << none << QList<QVariantList>{row("k2", 0)} << QStringList() << QStringList{"k0", "k1", "k2"}
            << QStringList() << QStringList{"k3"} << QStringList{"k2", "|"};
        QTest::newRow("new") << none << QList<QVariantList>{row("k9", 3)} << QStringList() << before0
                             << QStringList{"k2"} << QStringList{"k3", "k9"} << QStringList{"k9", "|"};
        QTest::newRow("gone, and a key never shown")
            << none << QList<QVariantList>() << QStringList{"k1", "k8"} << QStringList{"k0"}
            << QStringList{"k2"} << QStringList{"k3"} << QStringList{"|", "k1"};
        QTest::newRow("moved off the board")
            << none << QList<QVariantList>{row("k3", 9)} << QStringList() << before0 << QStringList{"k2"}
            << QStringList() << QStringList{"|", "k3"};
        // Each leaves from its own place, though the first to leave moves those after it up.
        QTest::newRow("two leave one column, the card after them stays")
            << QList<QVariantList>{row("k0", 0), row("k1", 0), row("k4", 0), row("k2", 1), row("k3", 3)}
            << QList<QVariantList>{row("k0", 1), row("k1", 3)} << QStringList() << QStringList{"k4"}
            << QStringList{"k2", "k0"} << QStringList{"k3", "k1"} << QStringList{"k0", "k1", "|"};
        QTest::newRow("the colour alone")
            << none << QList<QVariantList>{row("k2", 1, QString(), std::nullopt, 8)} << QStringList()
            << before0 << QStringList{"k2"} << QStringList{"k3"} << QStringList{"k2", "|"};
        QTest::newRow("nothing that differs")
            << none << QList<QVariantList>{row("k2", 1)} << QStringList() << before0 << QStringList{"k2"}
            << QStringList{"k3"} << QStringList();
    }

    void changedRowsChangeTheirCards()
    {
        QFETCH(QList<QVariantList>, loaded);
        QFETCH(QList<QVariantList>, changed);
        QFETCH(QStringList, gone);
        QFETCH(QStringList, toDo);
        QFETCH(QStringList, doing);
        QFETCH(QStringList, complete);
        QFETCH(QStringList, announced);
        BoundBoard bound;
        if (!loaded.isEmpty())
            bound.load(loaded);
        QSignalSpy resets(&bound.board.model(), &QAbstractItemModel::modelReset);
        QSignalSpy applied(&bound.adapter, &KanbanDatabaseAdapter::changedElsewhere);

        bound.change(changed, gone);

        QCOMPARE(bound.keys(0), toDo);
        QCOMPARE(bound.keys(1), doing);
        QCOMPARE(bound.keys(3), complete);
        QCOMPARE(resets.count(), 0);
        QStringList seen;
        if (!applied.isEmpty())
            seen = applied.first().at(0).toStringList() << "|" << applied.first().at(1).toStringList();
        QCOMPARE(seen, announced);
        for (const QVariantList& values : changed) {
            const widgets::KanbanCard& card = bound.card(values.at(0).toString());
            if (!card.key.isEmpty())
                QCOMPARE(QVariantList({card.title, card.color}),
                         QVariantList({values.at(3), QColor::fromRgb(QRgb(values.at(5).toInt()))}));
        }
    }

    // A card being edited in place, or whose write is under way, is left alone; its row is asked for
    // again once that ends.
    void aChangeWaitsForAnEditOrAWrite_data()
    {
        QTest::addColumn<bool>("editing");
        QTest::newRow("edited in place") << true;
        QTest::newRow("its write under way") << false;
    }

    void aChangeWaitsForAnEditOrAWrite()
    {
        QFETCH(bool, editing);
        BoundBoard bound;
        bound.board.show();
        QVERIFY(QTest::qWaitForWindowExposed(&bound.board));
        QSignalSpy wanted(&bound.adapter, &KanbanDatabaseAdapter::writesWanted);
        QSignalSpy due(&bound.adapter, &KanbanDatabaseAdapter::heldBackRowsDue);
        widgets::KanbanColumnView* view = bound.board.columnView(1);
        if (editing) {
            view->setCurrentIndex(view->model()->index(0, 0));
            view->edit(view->currentIndex());
            QCOMPARE(bound.board.keysInEditing(), QSet<QString>{"k2"});
        } else {
            QVERIFY(bound.board.editCard(1, 0, "Mine", "My text"));
            QCOMPARE(wanted.count(), 1);
        }

        bound.change({row("k2", 2, "Theirs")}, {});
        QCOMPARE(bound.keys(1), QStringList{"k2"});
        QVERIFY(bound.adapter.holdsBackChanges());
        QCOMPARE(due.count(), 0);

        if (editing)
            emit view->itemDelegate()->closeEditor(view->indexWidget(view->currentIndex()));
        else
            bound.adapter.answerWrites(wanted.first().at(0).toULongLong(), {CardWriteResult::Stored});
        QTRY_COMPARE(due.count(), 1);
        QCOMPARE(due.first().at(0).toStringList(), QStringList{"k2"});
        QVERIFY(!bound.adapter.holdsBackChanges());
    }

    // A move shows at once, marked until the answer; its write asks for the row as the card was read.
    void aMoveIsWrittenAsTheCardWasRead()
    {
        BoundBoard bound;
        bound.load({row("k0", 0, "Mixed Case", QVariant()), row("k1", 0)});
        QSignalSpy wanted(&bound.adapter, &KanbanDatabaseAdapter::writesWanted);
        QSignalSpy settled(&bound.adapter, &KanbanDatabaseAdapter::writesSettled);

        QVERIFY(bound.board.dropCards(0, {0}, 2, -1));

        QCOMPARE(bound.keys(2), QStringList{"k0"});
        QCOMPARE(wanted.count(), 1);
        QVERIFY(wanted.first().at(2).toBool());
        const auto writes = wanted.first().at(1).value<QList<platform::ConditionalWrite>>();
        QCOMPARE(writes.size(), 1);
        QCOMPARE(described(writes.first()),
                 (QStringList{"KBGuidKey=k0", "KBTitle=Mixed Case", "KBText=NULL", "KBColumnNo=0",
                              "KBCoId=C1", "|", "KBTitle=Mixed Case", "KBText=NULL", "KBColumnNo=2", "|"}));
        QVERIFY(bound.adapter.isSaving("k0") && bound.card("k0").saving);
        const QModelIndex shown = bound.board.model().cardIndex(2, 0);
        QVERIFY(shown.data(Qt::AccessibleDescriptionRole).toString().contains("being saved"));
        QCOMPARE(bound.adapter.takeRowsPerColumn(), std::nullopt); // the load's counts are out of date

        bound.adapter.answerWrites(wanted.first().at(0).toULongLong(), {CardWriteResult::Stored});
        QVERIFY(!bound.adapter.isSaving("k0") && !bound.card("k0").saving);
        QCOMPARE(bound.keys(2), QStringList{"k0"});
        QCOMPARE(settled.count(), 1);
    }

    // A card its row did not take goes back where and as it was.
    void whatWasNotTakenGoesBack_data()
    {
        QTest::addColumn<bool>("editing");
        QTest::addColumn<int>("answer"); // 0: refused by the write, 1: failed, 2: refused by a guard
        QTest::addColumn<int>("told");   // rowChangedElsewhere
        for (const bool editing : {false, true}) {
            const QByteArray what = editing ? "an edit" : "a move";
            QTest::newRow(what + ", refused") << editing << 0 << 1;
            QTest::newRow(what + ", failed") << editing << 1 << 0;
        }
        QTest::newRow("a drop the guard refused") << false << 2 << 0;
    }

    void whatWasNotTakenGoesBack()
    {
        QFETCH(bool, editing);
        QFETCH(int, answer);
        QFETCH(int, told);
        BoundBoard bound;
        QSignalSpy wanted(&bound.adapter, &KanbanDatabaseAdapter::writesWanted);
        QSignalSpy refused(&bound.adapter, &KanbanDatabaseAdapter::rowChangedElsewhere);
        if (editing)
            QVERIFY(bound.board.editCard(0, 1, "Mine", "My text"));
        else
            QVERIFY(bound.board.dropCards(0, {1}, 3, 0));

        const quint64 ticket = wanted.first().at(0).toULongLong();
        if (answer == 2)
            bound.adapter.refuseWrites(ticket);
        else
            bound.adapter.answerWrites(ticket,
                                       {answer == 0 ? CardWriteResult::Refused : CardWriteResult::Failed});

        QCOMPARE(bound.keys(0), (QStringList{"k0", "k1"}));
        QCOMPARE(bound.keys(3), QStringList{"k3"});
        QCOMPARE(bound.card("k1").title, QString("Title k1"));
        QCOMPARE(bound.card("k1").text, QString("Text k1"));
        QVERIFY(!bound.adapter.hasWritesUnderWay() && !bound.card("k1").saving);
        QCOMPARE(refused.count(), told);
    }

    // A second change of a card waits for the first's answer; when the first is not taken, what waited on it
    // goes back too, and is never asked for.
    void aSecondChangeWaitsForTheFirst_data()
    {
        QTest::addColumn<bool>("firstStored");
        QTest::newRow("the first stored") << true;
        QTest::newRow("the first refused") << false;
    }

    void aSecondChangeWaitsForTheFirst()
    {
        QFETCH(bool, firstStored);
        BoundBoard bound;
        QSignalSpy wanted(&bound.adapter, &KanbanDatabaseAdapter::writesWanted);
        QVERIFY(bound.board.dropCards(0, {0}, 1, -1)); // k0 to "Doing"
        QVERIFY(bound.board.dropCards(1, {1}, 2, -1)); // k0 on to "Waiting": waits
        QVERIFY(bound.board.dropCards(0, {0}, 2, -1)); // k1 to "Waiting": another card, asked for at once
        QCOMPARE(bound.keys(2), (QStringList{"k0", "k1"}));
        QCOMPARE(wanted.count(), 2);

        bound.adapter.answerWrites(wanted.first().at(0).toULongLong(),
                                   {firstStored ? CardWriteResult::Stored : CardWriteResult::Refused});
        if (!firstStored) {
            QCOMPARE(wanted.count(), 2);
            QCOMPARE(bound.keys(0), QStringList{"k0"});
            QCOMPARE(bound.keys(2), QStringList{"k1"});
            QVERIFY(!bound.card("k0").saving && bound.card("k1").saving);
            bound.adapter.answerWrites(wanted.at(1).at(0).toULongLong(), {CardWriteResult::Stored});
            QVERIFY(!bound.adapter.hasWritesUnderWay());
            return;
        }
        QCOMPARE(wanted.count(), 3);
        // Asked for as the first left the card.
        const auto second = wanted.at(2).at(1).value<QList<platform::ConditionalWrite>>();
        QCOMPARE(described(second.first()).mid(0, 4),
                 (QStringList{"KBGuidKey=k0", "KBTitle=Title k0", "KBText=Text k0", "KBColumnNo=1"}));
        bound.adapter.answerWrites(wanted.at(1).at(0).toULongLong(), {CardWriteResult::Stored});
        bound.adapter.answerWrites(wanted.at(2).at(0).toULongLong(), {CardWriteResult::Stored});
        QCOMPARE(bound.keys(2), (QStringList{"k0", "k1"}));
        QVERIFY(!bound.adapter.hasWritesUnderWay());
    }

    // The window's own writes (a save in its editor, a delete) show at once and are read again after.
    void theWindowsOwnWriteShowsAtOnce_data()
    {
        QTest::addColumn<bool>("deleting");
        QTest::newRow("a new task") << false;
        QTest::newRow("a delete") << true;
    }

    void theWindowsOwnWriteShowsAtOnce()
    {
        QFETCH(bool, deleting);
        BoundBoard bound;
        QSignalSpy due(&bound.adapter, &KanbanDatabaseAdapter::heldBackRowsDue);
        const QString key = deleting ? "k1" : "n9";
        const quint64 own = bound.adapter.beginOwnWrite(
            key, deleting ? std::nullopt : std::optional<platform::RowBatch>(rows({row(key, 0)})));

        QCOMPARE(bound.keys(0), deleting ? QStringList{"k0"} : (QStringList{"k0", "k1", "n9"}));
        QVERIFY(bound.adapter.isSaving(key));
        bound.change({row(key, 3, "Theirs")}, {});
        QCOMPARE(bound.keys(3), QStringList{"k3"});

        bound.adapter.ownWriteAnswered(own);
        QVERIFY(!bound.adapter.isSaving(key) && !bound.adapter.hasWritesUnderWay());
        QCOMPARE(due.count(), 1);
        QCOMPARE(due.first().at(0).toStringList(), QStringList{key});
    }

    // A load that ends while a card's write is under way keeps the card as the user made it.
    void aLoadKeepsACardWhoseWriteIsUnderWay()
    {
        BoundBoard bound;
        QSignalSpy wanted(&bound.adapter, &KanbanDatabaseAdapter::writesWanted);
        QSignalSpy due(&bound.adapter, &KanbanDatabaseAdapter::heldBackRowsDue);
        QVERIFY(bound.board.dropCards(0, {1}, 2, -1));

        bound.load({row("k0", 0), row("k1", 0), row("k2", 1)});
        QCOMPARE(bound.keys(0), QStringList{"k0"});
        QCOMPARE(bound.keys(2), QStringList{"k1"});
        QVERIFY(bound.card("k1").saving);

        bound.adapter.answerWrites(wanted.first().at(0).toULongLong(), {CardWriteResult::Stored});
        QCOMPARE(due.count(), 1);
        QCOMPARE(due.first().at(0).toStringList(), QStringList{"k1"});
    }
};

QTEST_MAIN(TestKanbanDatabaseAdapter)
#include "tst_kanbandatabaseadapter.moc"
