#include "platform/Connection.h"
#include "platform/DatabaseError.h"
#include "platform/DataSet.h"
#include "platform/RowCursor.h"
#include "ScriptedDialogs.h"
#include "TestDatabases.h"
#include "widgets/KanbanBoard.h"
#include "widgets/KanbanColumnView.h"
#include "widgets/KanbanDatabaseAdapter.h"

#include <QSignalSpy>
#include <QSqlQuery>
#include <QTest>

using testlib::Backend;

namespace {

const QString selectTasks =
    QStringLiteral("SELECT KBGuidKey, KBCoId, KBColumnNo, KBTitle, KBText, KBTextBGColor "
                   "FROM VL_KANBAN ORDER BY KBGuidKey");

// Tasks in columns 0, 1, 3, 4 and -1 of a board with four columns, and the board bound to them. Task kn
// has a title in mixed letter case and a NULL text; ke an empty text.
struct BoundBoard
{
    explicit BoundBoard(Backend backend) : db(backend, testlib::Content::Tables), dataSet(connection)
    {
        QSqlQuery fill(db.direct());
        for (const auto& [key, column] :
             {std::pair{"k0", 0}, {"k1", 1}, {"k3", 3}, {"k4", 4}, {"kneg", -1}}) {
            filled =
                filled &&
                fill.exec(QStringLiteral("INSERT INTO VL_KANBAN (KBGuidKey, KBCoId, KBColumnNo, KBTitle, "
                                         "KBText, KBTextBGColor) VALUES ('%1', 'C1', %2, 'Title %1', "
                                         "'Text %1', %3)")
                              .arg(key)
                              .arg(column)
                              .arg(column * 10));
        }
        filled =
            filled &&
            fill.exec("INSERT INTO VL_KANBAN (KBGuidKey, KBCoId, KBColumnNo, KBTitle, KBText, KBTextBGColor) "
                      "VALUES ('kn', 'C1', 2, 'Mixed Case', NULL, 0), ('ke', 'C1', 2, 'Empty', '', 0)");
        connection.setConnectionString(db.connectionString());
        dataSet.setUpdateTarget(QStringLiteral("VL_KANBAN"),
                                {QStringLiteral("KBGuidKey"), QStringLiteral("KBCoId")});
        dataSet.command().setText(selectTasks);
        for (const char* header : {"To Do", "Doing", "Waiting", "Complete"})
            board.addColumn(header, Qt::blue);
        adapter.setItemSource(&dataSet, {QStringLiteral("KBGuidKey"), QStringLiteral("KBTitle"),
                                         QStringLiteral("KBText"), QStringLiteral("KBColumnNo")});
        adapter.setItemMapping([this](const platform::RowCursor& rows) -> widgets::KanbanFieldsToItem {
            ++mappings;
            const int colour = rows.indexOf(QStringLiteral("kbtextbgcolor"));
            return [this, colour](const platform::RowCursor& row, widgets::KanbanCard& card) {
                if (card.key == failingKey)
                    throw platform::DatabaseError(QStringLiteral("No picture"));
                card.markerSize = row.value(colour).toInt();
            };
        });
        adapter.setActive(true);
    }

    // KBColumnNo, KBTitle and KBText as stored; empty when the task is gone.
    QVariantList row(const QString& key)
    {
        QSqlQuery read(db.direct());
        read.exec(QStringLiteral("SELECT KBColumnNo, KBTitle, KBText FROM VL_KANBAN WHERE KBGuidKey = '%1'")
                      .arg(key));
        return read.next() ? QVariantList{read.value(0).toInt(), read.value(1), read.value(2)}
                           : QVariantList{};
    }

    bool execDirect(const QString& statement)
    {
        QSqlQuery query(db.direct());
        return statement.isEmpty() || query.exec(statement);
    }

    QStringList keys(int column) const
    {
        QStringList keys;
        for (int row = 0; row < board.model().cardCount(column); ++row)
            keys.append(board.model().card(column, row).key);
        return keys;
    }

    testlib::ScriptedDialogs dialogs;
    testlib::FreshDatabase db;
    platform::Connection connection;
    platform::DataSet dataSet;
    widgets::KanbanBoard board;
    widgets::KanbanDatabaseAdapter adapter{board};
    int mappings = 0;
    QString failingKey;
    bool filled = true;
};

// Whether two values read from a row are the same, NULL being the same only as NULL.
bool sameValue(const QVariant& a, const QVariant& b)
{
    return a.isNull() == b.isNull() && a.toString() == b.toString();
}

} // namespace

class TestKanbanDatabaseAdapter : public QObject
{
    Q_OBJECT

private slots:
    void init() { qRegisterMetaType<widgets::KanbanCard>(); }

    void eachOpeningBuildsTheCardsAgain_data() { testlib::addBackendRows(); }

    void eachOpeningBuildsTheCardsAgain()
    {
        QFETCH(Backend, backend);
        VELORA_SKIP_UNLESS_AVAILABLE(backend);
        BoundBoard bound(backend);
        QVERIFY(bound.db.isValid() && bound.filled);
        QSignalSpy loads(&bound.adapter, &widgets::KanbanDatabaseAdapter::aboutToLoad);

        bound.dataSet.open();
        bound.dataSet.reopen();
        QCOMPARE(loads.count(), 2);
        QCOMPARE(bound.mappings, 2); // the fields are looked up once per load
        QVERIFY(bound.dataSet.isOpen());
        QVERIFY(bound.dataSet.rows().isEmpty());
        const widgets::KanbanModel& model = bound.board.model();
        QCOMPARE(model.totalCardCount(), 5); // columns 4 and -1 have no card
        QCOMPARE(bound.keys(2), (QStringList{"ke", "kn"}));
        QCOMPARE(model.card(3, 0).key, QString("k3"));
        QCOMPARE(model.card(3, 0).title, QString("Title k3"));
        QCOMPARE(model.card(3, 0).text, QString("Text k3"));
        QCOMPARE(model.card(3, 0).markerSize, 30);
        QCOMPARE(model.card(3, 0).otherKeys, QVariantList{"C1"});
        QVERIFY(model.card(2, 1).text.isNull());
        QVERIFY(!model.card(2, 0).text.isNull() && model.card(2, 0).text.isEmpty());
        QCOMPARE(bound.adapter.takeRowsPerColumn(),
                 (std::map<int, int>{{-1, 1}, {0, 1}, {1, 1}, {2, 2}, {3, 1}, {4, 1}}));
        QCOMPARE(bound.adapter.takeRowsPerColumn(), std::nullopt);

        bound.dataSet.close();
        QCOMPARE(model.totalCardCount(), 0);

        bound.adapter.setActive(false);
        bound.dataSet.open();
        QCOMPARE(model.totalCardCount(), 0);
    }

    void dropsAndEditsAreWrittenBackByKey_data() { testlib::addBackendRows(); }

    void dropsAndEditsAreWrittenBackByKey()
    {
        QFETCH(Backend, backend);
        VELORA_SKIP_UNLESS_AVAILABLE(backend);
        BoundBoard bound(backend);
        QVERIFY(bound.db.isValid() && bound.filled);
        bound.dataSet.open();
        QSignalSpy changes(&bound.dataSet, &platform::DataSet::recordChangeComplete);

        QVERIFY(bound.board.dropCards(0, {0}, 2, -1));
        QCOMPARE(changes.count(), 1);
        QCOMPARE(bound.row("k0"), (QVariantList{2, "Title k0", "Text k0"}));
        QCOMPARE(bound.row("k1").value(0).toInt(), 1);
        QCOMPARE(bound.adapter.takeRowsPerColumn(), std::nullopt); // the load's counts are out of date

        QVERIFY(bound.board.editCard(3, 0, "New title", "New text"));
        QCOMPARE(changes.count(), 2);
        QCOMPARE(bound.row("k3"), (QVariantList{3, "New title", "New text"}));
        QCOMPARE(bound.row("k4").value(1).toString(), QString("Title k4"));
        // Written back, the card is its row as read again: a second change goes through too.
        QVERIFY(bound.board.editCard(3, 0, "Newer title", "New text"));
        QCOMPARE(bound.row("k3"), (QVariantList{3, "Newer title", "New text"}));
    }

    // A card goes to its row only while the row holds what the card was read with, compared exactly.
    void theWriteBackHoldsToTheRowAsRead_data()
    {
        testlib::addBackendColumn();
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("otherUser"); // run between the load and the move
        QTest::addColumn<bool>("stored");
        for (const Backend backend : {Backend::Sqlite, Backend::Postgres}) {
            testlib::newBackendRow("a NULL text as read", backend) << "kn"
                                                                   << "" << true;
            testlib::newBackendRow("an empty text as read", backend) << "ke"
                                                                     << "" << true;
            testlib::newBackendRow("the title in other letter case", backend)
                << "kn"
                << "UPDATE VL_KANBAN SET KBTitle = 'MIXED CASE' WHERE KBGuidKey = 'kn'" << false;
            testlib::newBackendRow("a NULL text made empty", backend)
                << "kn"
                << "UPDATE VL_KANBAN SET KBText = '' WHERE KBGuidKey = 'kn'" << false;
            testlib::newBackendRow("an empty text made NULL", backend)
                << "ke"
                << "UPDATE VL_KANBAN SET KBText = NULL WHERE KBGuidKey = 'ke'" << false;
            testlib::newBackendRow("moved to another column", backend)
                << "ke"
                << "UPDATE VL_KANBAN SET KBColumnNo = 1 WHERE KBGuidKey = 'ke'" << false;
            testlib::newBackendRow("given to another company", backend)
                << "kn"
                << "UPDATE VL_KANBAN SET KBCoId = 'C2' WHERE KBGuidKey = 'kn'" << false;
        }
    }

    void theWriteBackHoldsToTheRowAsRead()
    {
        QFETCH(Backend, backend);
        QFETCH(QString, key);
        QFETCH(QString, otherUser);
        QFETCH(bool, stored);
        VELORA_SKIP_UNLESS_AVAILABLE(backend);
        BoundBoard bound(backend);
        QVERIFY(bound.db.isValid() && bound.filled);
        bound.dataSet.open();
        const QVariantList asRead = bound.row(key);
        const QStringList waiting = bound.keys(2);
        QVERIFY(bound.execDirect(otherUser));
        const QVariantList theirs = bound.row(key);
        QSignalSpy refused(&bound.adapter, &widgets::KanbanDatabaseAdapter::rowChangedElsewhere);

        QVERIFY(bound.board.dropCards(2, {int(waiting.indexOf(key))}, 0, -1));

        if (!stored) {
            QCOMPARE(refused.count(), 1);
            QCOMPARE(bound.keys(2), waiting);
            QCOMPARE(bound.row(key).size(), theirs.size());
            for (qsizetype i = 0; i < theirs.size(); ++i)
                QVERIFY(sameValue(bound.row(key).at(i), theirs.at(i)));
            return;
        }
        QCOMPARE(refused.count(), 0);
        QCOMPARE(bound.keys(0).last(), key);
        // The move writes the title and text as read, NULL as NULL, and can be followed by another.
        QVERIFY(bound.board.dropCards(0, {int(bound.keys(0).size() - 1)}, 1, -1));
        QCOMPARE(refused.count(), 0);
        const QVariantList moved = bound.row(key);
        QCOMPARE(moved.value(0).toInt(), 1);
        QVERIFY(sameValue(moved.value(1), asRead.value(1)));
        QVERIFY(sameValue(moved.value(2), asRead.value(2)));
    }

    // A load that fails part-way leaves no card behind and the board ready for the next load.
    void aReloadAfterAFailedLoad_data()
    {
        testlib::addBackendColumn();
        QTest::addColumn<QString>("statement");  // empty: the usual one
        QTest::addColumn<QString>("failingKey"); // the card that cannot be made
        for (const Backend backend : {Backend::Sqlite, Backend::Postgres}) {
            testlib::newBackendRow("the statement fails", backend) << "SELECT KBGuidKey FROM VL_NOTHING"
                                                                   << "";
            testlib::newBackendRow("a card cannot be made", backend) << ""
                                                                     << "kn";
        }
        // The database fails at the third row, after two cards were made.
        testlib::newBackendRow("a row cannot be read", Backend::Sqlite)
            << "SELECT KBGuidKey, KBCoId, KBColumnNo, KBTitle, KBText, KBTextBGColor, "
               "abs((KBColumnNo - 4) * 9223372036854775807 - 1) AS Failing FROM VL_KANBAN ORDER BY KBGuidKey"
            << "";
        testlib::newBackendRow("a row cannot be read", Backend::Postgres)
            << "SELECT KBGuidKey, KBCoId, KBColumnNo, KBTitle, KBText, KBTextBGColor, 1 / (KBColumnNo - 3) "
               "AS "
               "Failing FROM VL_KANBAN ORDER BY KBGuidKey"
            << "";
    }

    void aReloadAfterAFailedLoad()
    {
        QFETCH(Backend, backend);
        QFETCH(QString, statement);
        QFETCH(QString, failingKey);
        VELORA_SKIP_UNLESS_AVAILABLE(backend);
        BoundBoard bound(backend);
        QVERIFY(bound.db.isValid() && bound.filled);
        bound.dataSet.open();
        const widgets::KanbanModel& model = bound.board.model();
        QCOMPARE(model.totalCardCount(), 5);
        QVERIFY(bound.adapter.takeRowsPerColumn());

        bound.failingKey = failingKey;
        bound.dataSet.close();
        if (!statement.isEmpty())
            bound.dataSet.command().setText(statement);
        QVERIFY_THROWS_EXCEPTION(platform::DatabaseError, bound.dataSet.open());
        QVERIFY(!bound.dataSet.isOpen());
        QCOMPARE(model.totalCardCount(), 0);
        QVERIFY(bound.board.updatesEnabled());
        QCOMPARE(bound.adapter.takeRowsPerColumn(), std::nullopt);

        bound.failingKey.clear();
        bound.dataSet.command().setText(selectTasks);
        bound.dataSet.open();
        QCOMPARE(model.totalCardCount(), 5);
        QCOMPARE(bound.keys(2), (QStringList{"ke", "kn"}));
        QCOMPARE(bound.board.columnView(2)->model()->rowCount(), 2);
        QVERIFY(bound.adapter.takeRowsPerColumn());
        QVERIFY(bound.board.dropCards(2, {1}, 3, -1));
        QCOMPARE(bound.row("kn").value(0).toInt(), 3);
    }

    void rowsReadAgainChangeOnlyTheCardsThatDiffer_data()
    {
        testlib::addBackendColumn();
        QTest::addColumn<bool>("byKey"); // else every row is read again
        for (const Backend backend : {Backend::Sqlite, Backend::Postgres}) {
            testlib::newBackendRow("every row", backend) << false;
            testlib::newBackendRow("by key", backend) << true;
        }
    }

    // Changed in place, moved to the end of its new column, gone, new; NULL and empty text told apart;
    // whether a card shows its text stays the user's. Each is announced as rows, never as a reset.
    void rowsReadAgainChangeOnlyTheCardsThatDiffer()
    {
        QFETCH(Backend, backend);
        QFETCH(bool, byKey);
        VELORA_SKIP_UNLESS_AVAILABLE(backend);
        BoundBoard bound(backend);
        QVERIFY(bound.db.isValid() && bound.filled);
        QVERIFY(bound.execDirect("INSERT INTO VL_KANBAN (KBGuidKey, KBCoId, KBColumnNo, KBTitle, KBText, "
                                 "KBTextBGColor) VALUES ('kx', 'C1', 1, 'Moved', 'x', 0)"));
        bound.dataSet.open();
        widgets::KanbanModel& model = bound.board.model();
        model.setExpanded(2, 0, false);
        QVERIFY(bound.execDirect("UPDATE VL_KANBAN SET KBTitle = 'Their title' WHERE KBGuidKey = 'k0'"));
        QVERIFY(bound.execDirect("UPDATE VL_KANBAN SET KBColumnNo = 0 WHERE KBGuidKey = 'kx'"));
        QVERIFY(bound.execDirect("UPDATE VL_KANBAN SET KBColumnNo = 9 WHERE KBGuidKey = 'k1'"));
        QVERIFY(bound.execDirect("UPDATE VL_KANBAN SET KBText = '' WHERE KBGuidKey = 'kn'"));
        QVERIFY(bound.execDirect("UPDATE VL_KANBAN SET KBTextBGColor = 30, KBItemExpanded = " +
                                 QString(backend == Backend::Sqlite ? "1" : "true") +
                                 " WHERE KBGuidKey = 'ke'"));
        QVERIFY(bound.execDirect("UPDATE VL_KANBAN SET KBColumnNo = 3 WHERE KBGuidKey = 'kneg'"));
        QVERIFY(bound.execDirect("DELETE FROM VL_KANBAN WHERE KBGuidKey = 'k3'"));
        QVERIFY(bound.execDirect("INSERT INTO VL_KANBAN (KBGuidKey, KBCoId, KBColumnNo, KBTitle, KBText, "
                                 "KBTextBGColor) VALUES ('knew', 'C1', 1, 'New', NULL, 0)"));
        QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
        QSignalSpy applied(&bound.adapter, &widgets::KanbanDatabaseAdapter::changedElsewhere);

        platform::Query again(bound.connection);
        std::optional<QStringList> keys;
        if (byKey) {
            // kneg has no card yet, k3 no row any more; k1's row shows in no column of the board.
            keys = QStringList{"k0", "kx", "k1", "k3", "kn", "ke", "kneg", "knew"};
            again.setText(platform::Statement("SELECT KBGuidKey, KBCoId, KBColumnNo, KBTitle, KBText, "
                                              "KBTextBGColor FROM VL_KANBAN WHERE KBGuidKey IN ('k0', 'kx', "
                                              "'k1', 'k3', 'kn', 'ke', 'kneg', 'knew')"));
        } else {
            again.setText(selectTasks);
        }
        again.read(
            [&](platform::RowCursor& rows) { bound.dataSet.rowReader()->readChangedRows(rows, keys); });

        QCOMPARE(bound.keys(0), (QStringList{"k0", "kx"}));
        QCOMPARE(bound.keys(1), QStringList{"knew"});
        QCOMPARE(bound.keys(2), (QStringList{"ke", "kn"}));
        QCOMPARE(bound.keys(3), QStringList{"kneg"});
        QCOMPARE(model.card(0, 0).title, QString("Their title"));
        QVERIFY(!model.card(2, 1).text.isNull() && model.card(2, 1).text.isEmpty());
        QCOMPARE(model.card(2, 0).markerSize, 30);
        QVERIFY(!model.card(2, 0).expanded);
        QCOMPARE(resets.count(), 0);
        QCOMPARE(applied.count(), 1);
        QStringList changed = applied.first().at(0).toStringList();
        QStringList gone = applied.first().at(1).toStringList();
        changed.sort();
        gone.sort();
        QCOMPARE(changed, (QStringList{"k0", "ke", "kn", "kneg", "knew", "kx"}));
        QCOMPARE(gone, (QStringList{"k1", "k3"}));
        // The cards are their rows as read: the write-back of the changed text goes through.
        QVERIFY(bound.board.editCard(2, 1, "Mixed Case", "Now written"));
        QCOMPARE(bound.row("kn").value(2).toString(), QString("Now written"));

        // Nothing differs: nothing is announced.
        again.read(
            [&](platform::RowCursor& rows) { bound.dataSet.rowReader()->readChangedRows(rows, keys); });
        QCOMPARE(applied.count(), 1);
    }

    void aReadCutShortChangesNoCard_data() { testlib::addBackendRows(); }

    void aReadCutShortChangesNoCard()
    {
        QFETCH(Backend, backend);
        VELORA_SKIP_UNLESS_AVAILABLE(backend);
        BoundBoard bound(backend);
        QVERIFY(bound.db.isValid() && bound.filled);
        bound.dataSet.open();
        QVERIFY(bound.execDirect("DELETE FROM VL_KANBAN WHERE KBGuidKey = 'k0'"));
        QVERIFY(bound.execDirect("UPDATE VL_KANBAN SET KBTitle = 'Theirs' WHERE KBGuidKey = 'k1'"));
        const QStringList before = bound.keys(0) + bound.keys(1);
        bound.failingKey = "kn";

        platform::Query again(bound.connection);
        again.setText(selectTasks);
        QVERIFY_THROWS_EXCEPTION(platform::DatabaseError, again.read([&](platform::RowCursor& rows) {
            bound.dataSet.rowReader()->readChangedRows(rows, std::nullopt);
        }));

        QCOMPARE(bound.keys(0) + bound.keys(1), before);
        QCOMPARE(bound.board.model().card(1, 0).title, QString("Title k1"));
    }
};

QTEST_MAIN(TestKanbanDatabaseAdapter)
#include "tst_kanbandatabaseadapter.moc"
