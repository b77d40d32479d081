/*
 * Checks that a table model bound to a data set shows only the listed columns and follows the set
 * as it opens, reopens and closes. Each backend row gets a fresh database, filled through a direct
 * query. The test then compares row counts, headers, cells and field lookups after each change of
 * the set.
 */
#include "platform/Connection.h"
#include "platform/DataSet.h"
#include "TestDatabases.h"
#include "widgets/DataSetTableModel.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTest>

using testlib::Backend;

class TestDataSetTableModel : public QObject
{
    Q_OBJECT

private slots:
    void showsHeldRowsAndFollowsTheSet_data() { testlib::addBackendRows(); }

    void showsHeldRowsAndFollowsTheSet()
    {
        QFETCH(Backend, backend);
        VELORA_SKIP_UNLESS_AVAILABLE(backend);
        testlib::FreshDatabase db(backend, testlib::Content::Tables);
        QVERIFY(db.isValid());
        QSqlQuery fill(db.direct());
        QVERIFY(fill.exec("INSERT INTO VL_AGENTS (AgId, AgCoId, AgName, AGTypeInd) VALUES "
                          "('7', 'C1', 'Bea', 'IN'), ('3', 'C1', 'Al', 'IN')"));

        platform::Connection connection;
        connection.setConnectionString(db.connectionString());
        platform::DataSet agents(connection);
        agents.command().setText(QStringLiteral("SELECT AgId, AgName FROM VL_AGENTS ORDER BY AgName"));

        widgets::DataSetTableModel model;
        // QAbstractItemModelTester checks the model's consistency on every signal it emits for the
        // rest of the test.
        QAbstractItemModelTester tester(&model);
        // "AGNAME" differs in case from the query's AgName yet shows the names, so column names
        // match whatever their case; "AgPhoto" is not read by the query, so it still counts as a
        // column but its cells are invalid.
        model.setColumns({{QStringLiteral("AGNAME"), QStringLiteral("Consultants")},
                          {QStringLiteral("AgPhoto"), QStringLiteral("Not selected")}});
        model.setDataSet(&agents);
        // The set is bound but not open yet, so the model has no rows.
        QCOMPARE(model.rowCount(), 0);

        agents.open();
        QCOMPARE(model.rowCount(), 2);
        QCOMPARE(model.columnCount(), 2);
        QCOMPARE(model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("Consultants"));
        // ORDER BY AgName puts Al (AgId 3) before Bea (AgId 7).
        QCOMPARE(model.index(0, 0).data().toString(), QStringLiteral("Al"));
        QCOMPARE(model.index(1, 0).data().toString(), QStringLiteral("Bea"));
        QVERIFY(!model.index(0, 1).data().isValid());
        // Lower-case "agid" still finds AgId; row 1 is Bea, so "7", while row 2 lies past the end
        // and gives an invalid value.
        QCOMPARE(model.fieldValue(1, QStringLiteral("agid")).toString(), QStringLiteral("7"));
        QVERIFY(!model.fieldValue(2, QStringLiteral("AgId")).isValid());

        QVERIFY(fill.exec("DELETE FROM VL_AGENTS WHERE AgId = '3'"));
        // The delete bypasses the set, so the model shows one row only after the reopen.
        agents.reopen();
        QCOMPARE(model.rowCount(), 1);
        QCOMPARE(model.index(0, 0).data().toString(), QStringLiteral("Bea"));

        agents.close();
        QCOMPARE(model.rowCount(), 0);
    }
};

QTEST_GUILESS_MAIN(TestDataSetTableModel)
#include "tst_datasettablemodel.moc"
