#include "platform/Connection.h"
#include "platform/DataSet.h"
#include "TestDatabases.h"
#include "widgets/KanbanBoard.h"
#include "widgets/KanbanDatabaseAdapter.h"

#include <QSignalSpy>
#include <QSqlQuery>
#include <QTest>

using testlib::Backend;

namespace {

// Tasks in columns 0, 1, 3, 4 and -1 of a board with four columns, and the board bound to them.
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
        connection.setConnectionString(db.connectionString());
        dataSet.setUpdateTarget(QStringLiteral("VL_KANBAN"),
                                {QStringLiteral("KBGuidKey"), QStringLiteral("KBCoId")});
        dataSet.command().setText(
            QStringLiteral("SELECT KBGuidKey, KBCoId, KBColumnNo, KBTitle, KBText, KBTextBGColor "
                           "FROM VL_KANBAN ORDER BY KBGuidKey"));
        for (const char* header : {"To Do", "Doing", "Waiting", "Complete"})
            board.addColumn(header, Qt::blue);
        adapter.setItemSource(&dataSet, {QStringLiteral("KBGuidKey"), QStringLiteral("KBTitle"),
                                         QStringLiteral("KBText"), QStringLiteral("KBColumnNo")});
        adapter.setFieldsToItem([](const widgets::KanbanRowFields& fields, widgets::KanbanCard& card) {
            card.markerSize = fields.value(QStringLiteral("kbtextbgcolor")).toInt();
        });
        adapter.setActive(true);
    }

    QVariantList row(const QString& key)
    {
        QSqlQuery read(db.direct());
        read.exec(QStringLiteral("SELECT KBColumnNo, KBTitle, KBText FROM VL_KANBAN WHERE KBGuidKey = '%1'")
                      .arg(key));
        return read.next() ? QVariantList{read.value(0).toInt(), read.value(1), read.value(2)}
                           : QVariantList{};
    }

    testlib::FreshDatabase db;
    platform::Connection connection;
    platform::DataSet dataSet;
    widgets::KanbanBoard board;
    widgets::KanbanDatabaseAdapter adapter{board};
    bool filled = true;
};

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
        const widgets::KanbanModel& model = bound.board.model();
        QCOMPARE(model.totalCardCount(), 3); // columns 4 and -1 have no card
        QCOMPARE(model.cardCount(0), 1);
        QCOMPARE(model.card(3, 0).key, QString("k3"));
        QCOMPARE(model.card(3, 0).title, QString("Title k3"));
        QCOMPARE(model.card(3, 0).text, QString("Text k3"));
        QCOMPARE(model.card(3, 0).markerSize, 30);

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

        QVERIFY(bound.board.editCard(3, 0, "New title", "New text"));
        QCOMPARE(changes.count(), 2);
        QCOMPARE(bound.row("k3"), (QVariantList{3, "New title", "New text"}));
        QCOMPARE(bound.row("k4").value(1).toString(), QString("Title k4"));
    }
};

QTEST_MAIN(TestKanbanDatabaseAdapter)
#include "tst_kanbandatabaseadapter.moc"
