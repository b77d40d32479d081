#include "widgets/KanbanBoard.h"
#include "widgets/KanbanColumn.h"
#include "widgets/KanbanColumnView.h"

#include <QAccessible>
#include <QLineEdit>
#include <QPlainTextEdit>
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
        for (const char* header : {"To Do", "Doing", "Done"})
            board.addColumn(header, Qt::darkBlue);
        board.beginUpdate();
        for (int column = 0; column < 3; ++column) {
            for (int row = 0; row < 2; ++row) {
                KanbanCard card;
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

    KanbanBoard board;
};

} // namespace

class TestKanbanBoard : public QObject
{
    Q_OBJECT

private slots:
    void columnsAndCardsAreNamedForScreenReaders()
    {
        ShownBoard shown;
        QVERIFY(QTest::qWaitForWindowExposed(&shown.board));
        QAccessibleInterface* list = QAccessible::queryAccessibleInterface(shown.board.columnView(1));
        QVERIFY(list);
        QCOMPARE(list->role(), QAccessible::List);
        QCOMPARE(list->text(QAccessible::Name), QString("Doing"));
        QCOMPARE(list->childCount(), 2);
        QAccessibleInterface* card = list->child(1);
        QCOMPARE(card->text(QAccessible::Name), QString("Title c11"));
        QCOMPARE(card->text(QAccessible::Description), QString("Text of c11"));
    }

    void arrowsMoveBetweenColumnsAndSelect()
    {
        ShownBoard shown;
        QSignalSpy selected(&shown.board, &KanbanBoard::itemSelected);
        shown.board.selectCard(0, 1);
        QCOMPARE(selected.count(), 1);

        QTest::keyClick(shown.board.columnView(0), Qt::Key_Right);
        QCOMPARE(QApplication::focusWidget(), shown.board.columnView(1));
        QCOMPARE(selected.last().at(0).toInt(), 1);
        QCOMPARE(selected.last().at(1).value<KanbanCard>().key, QString("c11"));
        QVERIFY(shown.board.columnView(0)->selectedRows().isEmpty());

        QTest::keyClick(shown.board.columnView(1), Qt::Key_Up);
        QCOMPARE(selected.last().at(1).value<KanbanCard>().key, QString("c10"));

        // A collapsed column is passed over.
        shown.board.column(1)->setCollapsed(true);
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
            if (button->isVisible())
                buttons.append(button);
        }
        QCOMPARE(buttons.size(), 3);
        std::sort(buttons.begin(), buttons.end(), [&](QToolButton* left, QToolButton* right) {
            return left->mapTo(&shown.board, QPoint()).x() < right->mapTo(&shown.board, QPoint()).x();
        });

        buttons.first()->setFocus(Qt::TabFocusReason);
        for (QToolButton* next : buttons.mid(1)) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), next);
        }
    }

    void aClickSelectsAndAClickOnTheSelectedCardEditsIt()
    {
        ShownBoard shown;
        QVERIFY(QTest::qWaitForWindowExposed(&shown.board));
        widgets::KanbanColumnView* view = shown.board.columnView(2);
        const QPoint onTitle =
            view->visualRect(shown.board.model().cardIndex(2, 0)).topLeft() + QPoint(20, 12);
        QSignalSpy selected(&shown.board, &KanbanBoard::itemSelected);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, onTitle);
        QCOMPARE(selected.count(), 1);
        QCOMPARE(selected.last().at(1).value<KanbanCard>().key, QString("c20"));

        QSignalSpy edited(&shown.board.model(), &widgets::KanbanModel::cardEdited);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, onTitle);
        QLineEdit* title = nullptr;
        QTRY_VERIFY((title = view->findChild<QLineEdit*>()) && title->isVisible());
        QCOMPARE(title->text(), QString("Title c20"));
        title->selectAll();
        QTest::keyClicks(title, "Renamed");
        QTest::keyClick(title, Qt::Key_Return);
        QTRY_COMPARE(edited.count(), 1);
        QCOMPARE(shown.board.model().card(2, 0).title, QString("Renamed"));
        QCOMPARE(shown.board.model().card(2, 0).text, QString("Text of c20"));
    }

    void enterEditsTheCurrentCardAndEscapeKeepsIt()
    {
        ShownBoard shown;
        shown.board.selectCard(1, 0);
        QSignalSpy edited(&shown.board.model(), &widgets::KanbanModel::cardEdited);
        QTest::keyClick(shown.board.columnView(1), Qt::Key_Return);
        QLineEdit* title = nullptr;
        QTRY_VERIFY((title = shown.board.columnView(1)->findChild<QLineEdit*>()) && title->isVisible());
        QTest::keyClicks(title, " more");
        QTest::keyClick(title, Qt::Key_Escape);
        QTRY_VERIFY(!title || !title->isVisible());
        QCOMPARE(edited.count(), 0);
        QCOMPARE(shown.board.model().card(1, 0).title, QString("Title c10"));
    }

    void repaintIsSuspendedForABatch()
    {
        ShownBoard shown;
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
