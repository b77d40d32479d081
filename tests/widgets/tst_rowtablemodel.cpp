/*
 * Checks that RowTableModel shows rows read through platform::DataSet from each test database. Two
 * agents are inserted directly and read back in name order, and the rows are handed to the model
 * as a batch. Columns are declared by field name and header, so a declared field the query never
 * selected stays empty, and field names match without regard to case. Reopening after a delete,
 * and then setting an empty batch, show that the model shows only the batch it was given last.
 */
#include "platform/Connection.h"
#include "platform/DataSet.h"
#include "platform/RowBatch.h"
#include "TestDatabases.h"
#include "widgets/RowTableModel.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTest>

using testlib::Backend;

class TestRowTableModel : public QObject
{
    Q_OBJECT

private slots:
    // Rows read from each database as plain values: PostgreSQL names its fields in lower case.
    void showsRowsReadAsPlainValues_data() { testlib::addBackendRows(); }

    void showsRowsReadAsPlainValues()
    {
        QFETCH(Backend, backend);
        // Rows whose database cannot be reached are skipped rather than failed.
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

        widgets::RowTableModel model;
        // The tester checks the model's consistency after every change made below.
        QAbstractItemModelTester tester(&model);
        // "AGNAME" matches the selected AgName despite its case, while AgPhoto is not in the
        // query, so column 1 never has data.
        model.setColumns({{QStringLiteral("AGNAME"), QStringLiteral("Consultants")},
                          {QStringLiteral("AgPhoto"), QStringLiteral("Not selected")}});
        QCOMPARE(model.rowCount(), 0);

        agents.open();
        model.setRows(platform::batchOf(agents.rows()));
        QCOMPARE(model.rowCount(), 2);
        QCOMPARE(model.columnCount(), 2);
        QCOMPARE(model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("Consultants"));
        // ORDER BY AgName puts Al before Bea, whatever order they were inserted in.
        QCOMPARE(model.index(0, 0).data().toString(), QStringLiteral("Al"));
        QCOMPARE(model.index(1, 0).data().toString(), QStringLiteral("Bea"));
        QVERIFY(!model.index(0, 1).data().isValid());
        // Row 1 is Bea, inserted with AgId '7'; the lower-case name still finds the field.
        QCOMPARE(model.fieldValue(1, QStringLiteral("agid")).toString(), QStringLiteral("7"));
        // A row past the end gives an invalid value rather than failing.
        QVERIFY(!model.fieldValue(2, QStringLiteral("AgId")).isValid());

        QVERIFY(fill.exec("DELETE FROM VL_AGENTS WHERE AgId = '3'"));
        // The data set reads the table again, and the new batch replaces the old rows instead of
        // adding to them.
        agents.reopen();
        model.setRows(platform::batchOf(agents.rows()));
        QCOMPARE(model.rowCount(), 1);
        QCOMPARE(model.index(0, 0).data().toString(), QStringLiteral("Bea"));

        model.setRows({});
        QCOMPARE(model.rowCount(), 0);
        QVERIFY(!model.fieldValue(0, QStringLiteral("AgId")).isValid());
    }
};

QTEST_GUILESS_MAIN(TestRowTableModel)
#include "tst_rowtablemodel.moc"
