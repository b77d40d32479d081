// The lookup combo box over a result set: its grid, choosing with the keyboard and the mouse,
// the typing limit, the row-painting hook and the names screen readers hear.

#include "platform/Connection.h"
#include "platform/DataSet.h"
#include "platform/RowBatch.h"
#include "TestDatabases.h"
#include "widgets/LookupComboBox.h"
#include "widgets/LookupDropDown.h"

#include <QAccessible>
#include <QHeaderView>
#include <QLineEdit>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTableView>
#include <QTest>
#include <QToolButton>

using testlib::Backend;
using widgets::LookupComboBox;

namespace {

// The grid's pixels are sampled for these colours: the selected-row grey set on the lookup and the
// tint the paint hook gives odd rows.
const QColor selectedRow(88, 88, 88);
const QColor oddRow(199, 218, 240);

// A lookup set up as the board's consultant lookup, over agents read in key order.
struct LookupRig
{
    // The condition is spliced into the WHERE clause, so "1 = 0" gives an empty list. The
    // 200-pixel list column is wider than the 170-pixel drop-down, and the text limit is 5
    // characters.
    explicit LookupRig(const QString& condition = QStringLiteral("1 = 1"))
    {
        QSqlQuery fill(db.direct());
        fill.exec("INSERT INTO VL_AGENTS (AgId, AgCoId, AgName, AGTypeInd) VALUES "
                  "('7', 'C1', 'bea', 'IN'), ('3', 'C1', 'Al', 'IN'), ('12', 'C1', 'Cyd Longname', 'IN')");
        connection.setConnectionString(db.connectionString());
        agents.command().setText("SELECT AgId, AgName FROM VL_AGENTS WHERE " + condition + " ORDER BY AgId");

        lookup.setListColumn({QStringLiteral("AgName"), QStringLiteral("Consultants")}, 200);
        lookup.setKeyField(QStringLiteral("AgId"));
        lookup.setDropDownSize(QSize(170, 250));
        lookup.setRowHeight(18);
        lookup.setSelectedRowColor(selectedRow);
        lookup.setMaxLength(5);
        agents.open();
        lookup.setListSource(platform::batchOf(agents.rows()));
        lookup.show();
    }

    QTableView* grid() const { return lookup.dropDown()->grid(); }
    QLineEdit* edit() const { return lookup.findChild<QLineEdit*>(QStringLiteral("edit")); }
    QStringList gridNames() const
    {
        QStringList names;
        for (int row = 0; row < grid()->model()->rowCount(); ++row)
            names.append(grid()->model()->index(row, 0).data().toString());
        return names;
    }

    // Members are built in declaration order: the database exists before the constructor body
    // fills it, and connection precedes the DataSet that takes it.
    testlib::FreshDatabase db{Backend::Sqlite, testlib::Content::Tables};
    platform::Connection connection;
    platform::DataSet agents{connection};
    LookupComboBox lookup;
};

QString accessibleName(QObject* object)
{
    return QAccessible::queryAccessibleInterface(object)->text(QAccessible::Name);
}

} // namespace

class TestLookupComboBox : public QObject
{
    Q_OBJECT

private slots:
    // The drop-down takes the configured size, title, column width and row height, its header is
    // as tall as a row, and the first row is current on opening. After an insert, reopening the
    // DataSet and passing a new batch shows ann in the grid.
    void gridShowsTheListSortedUnderItsTitle()
    {
        LookupRig rig;
        QVERIFY(rig.db.isValid());
        rig.lookup.showDropDown();
        QVERIFY(rig.lookup.isDroppedDown());

        QCOMPARE(rig.lookup.dropDown()->size(), QSize(170, 250));
        QCOMPARE(rig.grid()->model()->headerData(0, Qt::Horizontal).toString(),
                 QStringLiteral("Consultants"));
        QCOMPARE(rig.grid()->columnWidth(0), 200);
        QCOMPARE(rig.grid()->rowHeight(0), 18);
        QCOMPARE(rig.grid()->horizontalHeader()->height(), 18);
        QCOMPARE(rig.gridNames(), QStringList({"Al", "bea", "Cyd Longname"}));
        QCOMPARE(rig.grid()->currentIndex().row(), 0);

        QSqlQuery(rig.db.direct())
            .exec("INSERT INTO VL_AGENTS (AgId, AgCoId, AgName, AGTypeInd) VALUES ('5', 'C1', 'ann', 'IN')");
        rig.agents.reopen();
        rig.lookup.setListSource(platform::batchOf(rig.agents.rows()));
        QCOMPARE(rig.gridNames(), QStringList({"Al", "ann", "bea", "Cyd Longname"}));
    }

    // "downs" counts Down presses in the grid once it is open, and five presses over three rows
    // stop on the last one. Esc or a second F4 closes without choosing: the typed text stays and
    // gridSelectedCell is not emitted.
    void keyboardOpensMovesAndChooses_data()
    {
        QTest::addColumn<QKeyCombination>("opening");
        QTest::addColumn<int>("downs");
        QTest::addColumn<Qt::Key>("closing");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QVariant>("key"); // invalid: nothing chosen

        QTest::newRow("Alt+Down, Enter")
            << (Qt::AltModifier | Qt::Key_Down) << 0 << Qt::Key_Return << "Al" << QVariant("3");
        QTest::newRow("F4, Down, Enter")
            << QKeyCombination(Qt::Key_F4) << 1 << Qt::Key_Enter << "bea" << QVariant("7");
        QTest::newRow("Down, past the last row, Enter")
            << QKeyCombination(Qt::Key_Down) << 5 << Qt::Key_Return << "Cyd Longname" << QVariant("12");
        QTest::newRow("Esc chooses nothing")
            << QKeyCombination(Qt::Key_F4) << 1 << Qt::Key_Escape << "typed" << QVariant();
        QTest::newRow("F4 closes, choosing nothing")
            << QKeyCombination(Qt::Key_F4) << 1 << Qt::Key_F4 << "typed" << QVariant();
    }

    void keyboardOpensMovesAndChooses()
    {
        QFETCH(QKeyCombination, opening);
        QFETCH(int, downs);
        QFETCH(Qt::Key, closing);
        QFETCH(QString, text);
        QFETCH(QVariant, key);

        LookupRig rig;
        QVERIFY(rig.db.isValid());
        QSignalSpy chosen(&rig.lookup, &LookupComboBox::gridSelectedCell);
        rig.lookup.activateWindow();
        // Focus checks below need the lookup's window to be active.
        QVERIFY(QTest::qWaitForWindowActive(&rig.lookup));
        QTest::keyClicks(rig.edit(), "typed");

        QTest::keyClick(rig.edit(), opening.key(), opening.keyboardModifiers());
        QVERIFY(rig.lookup.isDroppedDown());
        // Focus may move to the grid only once events are processed, so the check retries while
        // processing them.
        QTRY_VERIFY(rig.grid()->hasFocus());
        for (int i = 0; i < downs; ++i)
            QTest::keyClick(rig.grid(), Qt::Key_Down);
        QTest::keyClick(rig.grid(), closing);

        QVERIFY(!rig.lookup.isDroppedDown());
        QCOMPARE(rig.lookup.text(), text);
        QCOMPARE(chosen.size(), key.isValid() ? 1 : 0);
        if (key.isValid()) {
            QCOMPARE(chosen.first().first().toString(), key.toString());
            QCOMPARE(rig.lookup.currentKey().toString(), key.toString());
        }
        // After the drop-down closes, whether by choosing or not, focus goes back to the edit.
        QTRY_VERIFY(rig.edit()->hasFocus());
    }

    // A click on the third row's centre chooses key 12, fills in its name and closes the
    // drop-down.
    void clickChoosesAndOpeningFindsTheText()
    {
        LookupRig rig;
        QVERIFY(rig.db.isValid());
        QSignalSpy chosen(&rig.lookup, &LookupComboBox::gridSelectedCell);

        QTest::mouseClick(rig.lookup.findChild<QToolButton*>(QStringLiteral("dropDownButton")),
                          Qt::LeftButton);
        QVERIFY(rig.lookup.isDroppedDown());
        const QRect third = rig.grid()->visualRect(rig.grid()->model()->index(2, 0));
        QTest::mouseClick(rig.grid()->viewport(), Qt::LeftButton, {}, third.center());
        QVERIFY(!rig.lookup.isDroppedDown());
        QCOMPARE(chosen.size(), 1);
        QCOMPARE(chosen.first().first().toString(), QStringLiteral("12"));
        QCOMPARE(rig.lookup.text(), QStringLiteral("Cyd Longname"));

        // Reopening makes a row current from the text: "BE" finds bea regardless of case, while
        // text that matches no name leaves Cyd Longname current and the key still 12.
        rig.lookup.setText(QStringLiteral("BE"));
        rig.lookup.showDropDown();
        QCOMPARE(rig.grid()->currentIndex().data().toString(), QStringLiteral("bea"));
        rig.lookup.hideDropDown();
        rig.lookup.setText(QStringLiteral("nobody"));
        rig.lookup.showDropDown();
        QCOMPARE(rig.grid()->currentIndex().data().toString(), QStringLiteral("Cyd Longname"));
        QCOMPARE(rig.lookup.currentKey().toString(), QStringLiteral("12"));
    }

    // Over an empty list, both Enter and a click emit gridSelectedCell, each with a null key, and
    // the drop-down closes; before that, no key is current.
    void emptyListChoosesNoKey()
    {
        LookupRig rig(QStringLiteral("1 = 0"));
        QVERIFY(rig.db.isValid());
        QSignalSpy chosen(&rig.lookup, &LookupComboBox::gridSelectedCell);
        QVERIFY(rig.lookup.currentKey().isNull());

        rig.lookup.showDropDown();
        QTest::keyClick(rig.grid(), Qt::Key_Return);
        rig.lookup.showDropDown();
        QTest::mouseClick(rig.grid()->viewport(), Qt::LeftButton, {}, QPoint(20, 20));

        QCOMPARE(chosen.size(), 2);
        for (const QList<QVariant>& arguments : chosen)
            QVERIFY(arguments.first().isNull());
        QVERIFY(!rig.lookup.isDroppedDown());
    }

    // The 5-character limit stops typing at "Abcde", but longer text set by code stays intact.
    // Typing adds nothing until the text is shorter than 5: 12 characters less 8 backspaces leave
    // "Cyd " (4), so of "xyz" only x fits, giving "Cyd x".
    void typingIsLimitedButTextSetByCodeIsKept()
    {
        LookupRig rig;
        QVERIFY(rig.db.isValid());
        QTest::keyClicks(rig.edit(), "Abcdefg");
        QCOMPARE(rig.lookup.text(), QStringLiteral("Abcde"));

        rig.lookup.setText(QStringLiteral("Cyd Longname"));
        QCOMPARE(rig.lookup.text(), QStringLiteral("Cyd Longname"));
        QTest::keyClick(rig.edit(), Qt::Key_End);
        QTest::keyClicks(rig.edit(), "x");
        QCOMPARE(rig.lookup.text(), QStringLiteral("Cyd Longname"));
        for (int i = 0; i < 8; ++i)
            QTest::keyClick(rig.edit(), Qt::Key_Backspace);
        QTest::keyClicks(rig.edit(), "xyz");
        QCOMPARE(rig.lookup.text(), QStringLiteral("Cyd x"));
    }

    void rowsArePaintedByTheHookAndTheSelectedRowInItsColour()
    {
        LookupRig rig;
        QVERIFY(rig.db.isValid());
        QList<int> paintedRows;
        // The hook numbers the grid's first row as 1: paintedRows never holds 0, and grid row 0
        // comes out in oddRow, the colour the hook gives odd numbers. Row 2, Cyd, is current after
        // setText("Cyd") and is drawn in the selected grey instead.
        rig.lookup.setDrawPropHook([&](widgets::GridRowLook& look) {
            paintedRows.append(look.row);
            look.background = look.row % 2 == 1 ? oddRow : QColor(Qt::white);
        });
        rig.lookup.setText(QStringLiteral("Cyd"));
        rig.lookup.showDropDown();
        QVERIFY(QTest::qWaitForWindowExposed(rig.lookup.dropDown()));

        const QImage painted = rig.grid()->viewport()->grab().toImage();
        const auto colourOfRow = [&](int row) {
            const QRect cell = rig.grid()->visualRect(rig.grid()->model()->index(row, 0));
            // Right of the text, inside the part of the column the drop-down shows.
            return painted.pixelColor(cell.left() + 120, cell.center().y());
        };
        QCOMPARE(colourOfRow(0), oddRow);
        QCOMPARE(colourOfRow(1), QColor(Qt::white));
        // The style shades the selection by a step at most.
        const QColor selected = colourOfRow(2);
        // Sampled this way, the selected row must stay grey, with equal red, green and blue,
        // within two steps of selectedRow.
        QVERIFY2(std::abs(selected.red() - selectedRow.red()) <= 2 && selected.red() == selected.green() &&
                     selected.green() == selected.blue(),
                 qPrintable(selected.name()));
        QVERIFY(paintedRows.contains(1));
        QVERIFY(paintedRows.contains(2));
        QVERIFY(!paintedRows.contains(0));
    }

    // showDropDown does nothing while the lookup is disabled, and disabling an open lookup closes
    // it.
    void opensOnlyWhileEnabled()
    {
        LookupRig rig;
        QVERIFY(rig.db.isValid());
        rig.lookup.setEnabled(false);
        rig.lookup.showDropDown();
        QVERIFY(!rig.lookup.isDroppedDown());

        rig.lookup.setEnabled(true);
        rig.lookup.showDropDown();
        QVERIFY(rig.lookup.isDroppedDown());
        rig.lookup.setEnabled(false);
        QVERIFY(!rig.lookup.isDroppedDown());
    }

    // Every accessible name comes from the list column's title; the button's name is built around
    // it.
    void controlsAreNamedForScreenReaders()
    {
        LookupRig rig;
        QVERIFY(rig.db.isValid());
        QCOMPARE(accessibleName(rig.edit()), QStringLiteral("Consultants"));
        QCOMPARE(accessibleName(rig.lookup.findChild<QToolButton*>(QStringLiteral("dropDownButton"))),
                 QStringLiteral("Open the Consultants list"));
        QCOMPARE(accessibleName(rig.grid()), QStringLiteral("Consultants"));
    }

    // The drop-down is a pop-up window, outside the windows a screen reader is given.
    void theDropDownIsReadLikeAComboBoxList()
    {
        // The lookup reads as a combo box whose last child is the drop-down, linked both ways
        // through parent and indexOfChild. Its expanded state follows the drop-down, and the grid
        // inside reads the same three names as the model.
        LookupRig rig;
        QVERIFY(rig.db.isValid());
        QAccessibleInterface* lookup = QAccessible::queryAccessibleInterface(&rig.lookup);
        QCOMPARE(lookup->role(), QAccessible::ComboBox);
        QCOMPARE(lookup->text(QAccessible::Name), QStringLiteral("Consultants"));
        QVERIFY(!lookup->state().expanded);
        const int last = lookup->childCount() - 1;
        QAccessibleInterface* dropDown = lookup->child(last);
        QVERIFY(dropDown);
        QCOMPARE(dropDown->object(), rig.lookup.dropDown());
        QCOMPARE(dropDown->parent()->object(), &rig.lookup);
        QCOMPARE(lookup->indexOfChild(dropDown), last);

        rig.lookup.showDropDown();
        QVERIFY(lookup->state().expanded);
        QAccessibleInterface* grid = QAccessible::queryAccessibleInterface(rig.grid());
        QVERIFY(dropDown->indexOfChild(grid) >= 0);
        QStringList rows;
        for (int row = 0; row < grid->tableInterface()->rowCount(); ++row)
            rows.append(grid->tableInterface()->cellAt(row, 0)->text(QAccessible::Name));
        QCOMPARE(rows, rig.gridNames());
        QCOMPARE(rows.size(), 3);
    }
};

QTEST_MAIN(TestLookupComboBox)
#include "tst_lookupcombobox.moc"
