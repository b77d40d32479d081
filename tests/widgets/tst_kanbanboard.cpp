/*
 * Exercises the kanban board widget. It covers accessible names of column views and cards, drag
 * and drop on every column, and arrow keys that cross columns while skipping collapsed ones. It
 * also covers the tab order of a header's buttons, a click to select and a second click to edit,
 * the column filter box, and nested update batches. ShownBoard gives each test a fresh board of
 * three columns. cardLayout finds where a card's title and text are drawn, so mouse clicks can aim
 * at them. headerButton finds a header button by its accessible name.
 */
#include "widgets/KanbanBoard.h"
#include "widgets/KanbanCardDelegate.h"
#include "widgets/KanbanColumn.h"
#include "widgets/KanbanColumnModel.h"
#include "widgets/KanbanColumnView.h"

#include <QAccessible>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <algorithm>

using widgets::KanbanBoard;
using widgets::KanbanCard;

namespace {

// A shown board of three columns with two cards each, c<column><row>.
struct ShownBoard
{
    ShownBoard()
    {
        // Columns must exist before cards are added, since addCard takes a column index.
        for (const char* header : {"To Do", "Doing", "Done"})
            board.addColumn(header, Qt::darkBlue);
        // The six cards are added inside one batch, with repaint suspended until endUpdate.
        board.beginUpdate();
        for (int column = 0; column < 3; ++column) {
            for (int row = 0; row < 2; ++row) {
                KanbanCard card;
                // Column 1, row 1 gives key "c11", title "Title c11" and text "Text of c11".
                card.key = QStringLiteral("c%1%2").arg(column).arg(row);
                card.title = QStringLiteral("Title %1").arg(card.key);
                card.text = QStringLiteral("Text of %1").arg(card.key);
                board.model().addCard(column, card);
            }
        }
        board.endUpdate();
        board.resize(700, 500);
        board.show();
        QApplication::setActiveWindow(&board);
    }
    // Closed before it goes, as the program's window is: an editor left open then commits while the
    // board's model is still there.
    ~ShownBoard() { board.close(); }

    KanbanBoard board;
};

// Where the parts of a card stand in its column's view, from the view's own rows.
widgets::KanbanCardDelegate::Layout cardLayout(const widgets::KanbanColumnView* view, int row)
{
    // The index and the card come from the same column model the view shows, so the layout matches
    // what the view draws; the view's delegate must be a KanbanCardDelegate.
    const QModelIndex index = view->columnModel()->index(row, 0);
    const auto* delegate = qobject_cast<const widgets::KanbanCardDelegate*>(view->itemDelegate());
    return delegate->layoutOf(view->visualRect(index), *view->columnModel()->card(index));
}

QToolButton* headerButton(const widgets::KanbanColumn* column, const QString& name)
{
    // findChildren searches the whole column recursively; the first button with a matching
    // accessible name wins, and nullptr means none matched.
    for (QToolButton* button : column->findChildren<QToolButton*>()) {
        if (button->accessibleName() == name)
            return button;
    }
    return nullptr;
}

} // namespace

class TestKanbanBoard : public QObject
{
    Q_OBJECT

private slots:
    void columnsAndCardsAreNamedForScreenReaders()
    {
        ShownBoard shown;
        QVERIFY(QTest::qWaitForWindowExposed(&shown.board));
        // Column view 1 is "Doing", exposed as a list named after its header; its child 1 is the
        // second card, c11.
        QAccessibleInterface* list = QAccessible::queryAccessibleInterface(shown.board.columnView(1));
        QVERIFY(list);
        QCOMPARE(list->role(), QAccessible::List);
        QCOMPARE(list->text(QAccessible::Name), QString("Doing"));
        QCOMPARE(list->childCount(), 2);
        QAccessibleInterface* card = list->child(1);
        QCOMPARE(card->text(QAccessible::Name), QString("Title c11"));
        QCOMPARE(card->text(QAccessible::Description), QString("Text of c11"));
    }

    // The drop itself is tested through the model; a real mouse drag runs in the gesture tests.
    void everyColumnStartsADragAndTakesADrop()
    {
        ShownBoard shown;
        for (int column = 0; column < shown.board.columnCount(); ++column) {
            const widgets::KanbanColumnView* view = shown.board.columnView(column);
            // The column's accessible name labels a failure so it shows which column lacked the
            // setting.
            QVERIFY2(view->dragEnabled(), qPrintable(view->accessibleName()));
            QVERIFY2(view->viewport()->acceptDrops(), qPrintable(view->accessibleName()));
            QCOMPARE(view->defaultDropAction(), Qt::MoveAction);
        }
    }

    void arrowsMoveBetweenColumnsAndSelect()
    {
        ShownBoard shown;
        QSignalSpy selected(&shown.board, &KanbanBoard::itemSelected);
        // Selecting row 1 of column 0 emits itemSelected once.
        shown.board.selectCard(0, 1);
        QCOMPARE(selected.count(), 1);

        // Right keeps the row: focus moves to column 1 and selects its row 1, c11, while column 0
        // loses its selection.
        QTest::keyClick(shown.board.columnView(0), Qt::Key_Right);
        QCOMPARE(QApplication::focusWidget(), shown.board.columnView(1));
        QCOMPARE(selected.last().at(0).toInt(), 1);
        QCOMPARE(selected.last().at(1).value<KanbanCard>().key, QString("c11"));
        QVERIFY(shown.board.columnView(0)->selectedRows().isEmpty());

        QTest::keyClick(shown.board.columnView(1), Qt::Key_Up);
        QCOMPARE(selected.last().at(1).value<KanbanCard>().key, QString("c10"));

        // A collapsed column is passed over.
        shown.board.column(1)->setCollapsed(true);
        // With column 1 collapsed, Right from column 0 lands on column 2, and Left from column 2
        // returns to column 0.
        shown.board.selectCard(0, 0);
        QTest::keyClick(shown.board.columnView(0), Qt::Key_Right);
        QCOMPARE(QApplication::focusWidget(), shown.board.columnView(2));
        QTest::keyClick(shown.board.columnView(2), Qt::Key_Left);
        QCOMPARE(QApplication::focusWidget(), shown.board.columnView(0));
    }

    void tabPassesAHeadersButtonsInTheirOrderOnScreen()
    {
        ShownBoard shown;
        QVERIFY(QTest::qWaitForWindowActive(&shown.board));
        QList<QToolButton*> buttons;
        for (QToolButton* button : shown.board.column(0)->findChildren<QToolButton*>()) {
            // Hidden buttons take no tab focus, so only visible ones are expected in the chain.
            if (button->isVisible())
                buttons.append(button);
        }
        QCOMPARE(buttons.size(), 3);
        // Sorting by x in board coordinates makes the expected order left to right on screen
        // rather than creation order.
        std::sort(buttons.begin(), buttons.end(), [&](QToolButton* left, QToolButton* right) {
            return left->mapTo(&shown.board, QPoint()).x() < right->mapTo(&shown.board, QPoint()).x();
        });

        buttons.first()->setFocus(Qt::TabFocusReason);
        for (QToolButton* next : buttons.mid(1)) {
            // Each Tab must reach the next button to the right.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), next);
        }
    }

    void aClickSelectsAndAClickOnTheSelectedCardEditsIt()
    {
        ShownBoard shown;
        QVERIFY(QTest::qWaitForWindowExposed(&shown.board));
        widgets::KanbanColumnView* view = shown.board.columnView(2);
        // The second card: a click that missed its card would land on the first one.
        const QPoint onTitle = cardLayout(view, 1).title.center();
        QSignalSpy selected(&shown.board, &KanbanBoard::itemSelected);
        // The first click only selects c21; the same click on the now selected card then opens the
        // title editor.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, onTitle);
        QCOMPARE(selected.count(), 1);
        QCOMPARE(selected.last().at(1).value<KanbanCard>().key, QString("c21"));

        QSignalSpy edited(&shown.board.model(), &widgets::KanbanModel::cardEdited);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, onTitle);
        QLineEdit* title = nullptr;
        QTRY_VERIFY((title = view->findChild<QLineEdit*>()) && title->isVisible());
        QCOMPARE(title->text(), QString("Title c21"));
        // Selecting all lets the typed text replace the old title.
        title->selectAll();
        QTest::keyClicks(title, "Renamed");
        // Return commits the edit: cardEdited fires once, and only the title of c21 changes, not
        // its text or the card above it.
        QTest::keyClick(title, Qt::Key_Return);
        QTRY_COMPARE(edited.count(), 1);
        QCOMPARE(shown.board.model().card(2, 1).title, QString("Renamed"));
        QCOMPARE(shown.board.model().card(2, 1).text, QString("Text of c21"));
        QCOMPARE(shown.board.model().card(2, 0).title, QString("Title c20"));
    }

    void enterWritesANewLineInACardsTextAndCtrlEnterFinishes_data()
    {
        QTest::addColumn<int>("enter");
        QTest::addColumn<Qt::KeyboardModifiers>("keypad");
        // Both plain Return and keypad Enter, which carries KeypadModifier, are tried.
        QTest::newRow("Return") << int(Qt::Key_Return) << Qt::KeyboardModifiers();
        QTest::newRow("Enter on the keypad")
            << int(Qt::Key_Enter) << Qt::KeyboardModifiers(Qt::KeypadModifier);
    }

    void enterWritesANewLineInACardsTextAndCtrlEnterFinishes()
    {
        QFETCH(int, enter);
        QFETCH(Qt::KeyboardModifiers, keypad);
        ShownBoard shown;
        QVERIFY(QTest::qWaitForWindowExposed(&shown.board));
        widgets::KanbanColumnView* view = shown.board.columnView(1);
        const QPoint onText = cardLayout(view, 1).text.center();
        // The clicks land on the text part of c11, so the second click opens the multi-line text
        // editor.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, onText);
        QSignalSpy edited(&shown.board.model(), &widgets::KanbanModel::cardEdited);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, onText);
        // A QPointer turns null once the editor is destroyed, which the checks after the commit
        // allow for.
        QPointer<QPlainTextEdit> text;
        QTRY_VERIFY((text = view->findChild<QPlainTextEdit*>()) && text->isVisible());
        QCOMPARE(text->toPlainText(), QString("Text of c11"));

        text->moveCursor(QTextCursor::End);
        // Without Ctrl the key writes a new line and the editor stays open, so nothing is
        // committed yet.
        QTest::keyClick(text, Qt::Key(enter), keypad);
        QTest::keyClicks(text, "second line");
        QVERIFY(text && text->isVisible());
        QCOMPARE(text->toPlainText(), QString("Text of c11\nsecond line"));
        QCOMPARE(edited.count(), 0);

        // With Ctrl the same key finishes the edit and stores both lines.
        QTest::keyClick(text, Qt::Key(enter), keypad | Qt::ControlModifier);
        QTRY_COMPARE(edited.count(), 1);
        QTRY_VERIFY(!text || !text->isVisible());
        QCOMPARE(shown.board.model().card(1, 1).text, QString("Text of c11\nsecond line"));
        QCOMPARE(shown.board.model().card(1, 1).title, QString("Title c11"));
    }

    void closingAColumnsFilterShowsAllItsCardsAgain()
    {
        ShownBoard shown;
        QVERIFY(QTest::qWaitForWindowExposed(&shown.board));
        widgets::KanbanColumn* column = shown.board.column(0);
        QToolButton* filter = headerButton(column, "Filter To Do");
        QVERIFY(filter);
        QTest::mouseClick(filter, Qt::LeftButton);
        QVERIFY(column->filterBox()->isVisible());
        // Typing "c01" narrows the view's model to one row; the board's own model keeps both
        // cards.
        QTest::keyClicks(column->filterBox(), "c01");
        QCOMPARE(shown.board.columnView(0)->model()->rowCount(), 1);

        // A second click on the filter button closes the box, clears the filter and leaves the
        // model's order as it was.
        QTest::mouseClick(filter, Qt::LeftButton);

        QVERIFY(!column->filterBox()->isVisible());
        QCOMPARE(shown.board.columnView(0)->model()->rowCount(), 2);
        QCOMPARE(shown.board.model().card(0, 0).key, QString("c00"));
        QCOMPARE(shown.board.model().card(0, 1).key, QString("c01"));
        // Opened again, the box starts empty, as the column does.
        QTest::mouseClick(filter, Qt::LeftButton);
        QCOMPARE(column->filterBox()->text(), QString());
        QCOMPARE(shown.board.columnView(0)->model()->rowCount(), 2);
    }

    void enterEditsTheCurrentCardAndEscapeKeepsIt()
    {
        ShownBoard shown;
        shown.board.selectCard(1, 0);
        QSignalSpy edited(&shown.board.model(), &widgets::KanbanModel::cardEdited);
        // Return on the current card c10 opens its title editor without a mouse click.
        QTest::keyClick(shown.board.columnView(1), Qt::Key_Return);
        QLineEdit* title = nullptr;
        QTRY_VERIFY((title = shown.board.columnView(1)->findChild<QLineEdit*>()) && title->isVisible());
        QTest::keyClicks(title, " more");
        // Escape discards " more": no cardEdited, and the title stays "Title c10".
        QTest::keyClick(title, Qt::Key_Escape);
        QTRY_VERIFY(!title || !title->isVisible());
        QCOMPARE(edited.count(), 0);
        QCOMPARE(shown.board.model().card(1, 0).title, QString("Title c10"));
    }

    void repaintIsSuspendedForABatch()
    {
        ShownBoard shown;
        // Batches nest: after two begins and one end, one is still open and updates stay off; only
        // the last end turns them back on.
        shown.board.beginUpdate();
        shown.board.beginUpdate();
        shown.board.endUpdate();
        QVERIFY(!shown.board.updatesEnabled());
        shown.board.endUpdate();
        QVERIFY(shown.board.updatesEnabled());
    }
};

QTEST_MAIN(TestKanbanBoard)
#include "tst_kanbanboard.moc"
