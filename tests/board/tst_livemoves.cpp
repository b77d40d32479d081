// The user's own moves and in-place edits meet what a colleague changed meanwhile: nothing either of them
// did is overwritten, and the board ends showing what is stored.

#include "LiveBoardSupport.h"

#include "widgets/KanbanBoard.h"
#include "widgets/KanbanColumnView.h"
#include "widgets/KanbanDatabaseAdapter.h"

#include <QAbstractItemDelegate>
#include <QApplication>
#include <QLineEdit>
#include <QMimeData>
#include <QPointer>
#include <QScopeGuard>
#include <QTest>

#include <memory>

using boardtest::adapter;
using boardtest::BoardWindow;
using boardtest::Change;
using boardtest::Colleague;
using boardtest::lookNow;
using boardtest::newRow;
using boardtest::onBoard;
using boardtest::Placement;
using boardtest::stored;
using boardtest::updatedText;
using testlib::Backend;

class TestLiveMoves : public QObject
{
    Q_OBJECT

private slots:
    void anInPlaceEditHoldsBackAChangeUntilItEnds_data()
    {
        testlib::addBackendColumn();
        QTest::addColumn<Change>("theirs");
        for (const Backend backend : {Backend::Sqlite, Backend::Postgres}) {
            newRow(backend, "retitled by a colleague") << Change(
                [](auto&, Colleague& c, const QString& key) { return c.editInPlace(key, "Theirs"); });
            newRow(backend, "moved by a colleague")
                << Change([](auto&, Colleague& c, const QString& key) { return c.move(key, 3); });
        }
    }

    // The colleague's change does not overwrite what the user types, and the chart counts the tasks as
    // stored meanwhile; the user's write-back then meets the guard, and the board shows the colleague's
    // change.
    void anInPlaceEditHoldsBackAChangeUntilItEnds()
    {
        QFETCH(Backend, backend);
        QFETCH(Change, theirs);
        VELORA_SKIP_UNLESS_AVAILABLE(backend);
        BoardWindow w(backend);
        QVERIFY(w.isReady());
        QVERIFY(w.show());
        Colleague colleague(w);
        QVERIFY(colleague.isReady());
        const QString key = w.shownKeys(1).first();
        widgets::KanbanColumnView* view = w.board().columnView(1);
        const QModelIndex index = view->model()->index(0, 0);
        view->setCurrentIndex(index);
        view->edit(index);
        auto* editor = qobject_cast<QLineEdit*>(view->indexWidget(index));
        QVERIFY(editor);
        // A failure below leaves the editor open: it goes unsaved, before the window does.
        const auto closeEditor = qScopeGuard([view, open = QPointer<QLineEdit>(editor)] {
            if (open)
                emit view->itemDelegate()->closeEditor(open, QAbstractItemDelegate::RevertModelCache);
        });
        editor->setText("Mine");
        const Placement before = onBoard(w);

        QVERIFY(theirs(w, colleague, key));
        QVERIFY(lookNow(w));

        QTRY_VERIFY(adapter(w).holdsBackChanges());
        QCOMPARE(onBoard(w), before);
        QCOMPARE(editor->text(), QString("Mine"));
        QCOMPARE(w.chartBars(), w.storedChartBars());
        const QSqlRecord theirRow = w.taskRow(key);
        QTest::keyClick(editor, Qt::Key_Return);
        QTRY_COMPARE(w.dialogs.texts(), QStringList{updatedText});
        QVERIFY(w.settle());
        QTRY_COMPARE(onBoard(w), stored(w));
        QCOMPARE(w.taskRow(key), theirRow);
        QVERIFY(!adapter(w).holdsBackChanges());
        QCOMPARE(w.chartBars(), w.storedChartBars());
        QCOMPARE(w.dialogs.texts(), QStringList{updatedText});
    }

    void aDropMeetsAColleaguesChange_data()
    {
        testlib::addBackendColumn();
        QTest::addColumn<Change>("meanwhile"); // done while the user drags the card
        QTest::addColumn<bool>("heard");       // the board applied it before the drop
        // "stored"; "refused": the drop does not happen; "put back": it shows, and goes once answered
        QTest::addColumn<QString>("outcome");
        const Change deleteAbove = [](BoardWindow& w, Colleague& c, auto&) {
            return c.remove(w.shownKeys(0).first());
        };
        const Change edit = [](auto&, Colleague& c, const QString& key) {
            return c.editInPlace(key, "Edited while dragged");
        };
        const Change moveOn = [](auto&, Colleague& c, const QString& key) { return c.move(key, 3); };
        const Change remove = [](auto&, Colleague& c, const QString& key) { return c.remove(key); };
        for (const Backend backend : {Backend::Sqlite, Backend::Postgres}) {
            newRow(backend, "a card above it deleted") << deleteAbove << true << "stored";
            newRow(backend, "the dragged card edited") << edit << true << "stored";
            newRow(backend, "the dragged card moved elsewhere") << moveOn << true << "refused";
            newRow(backend, "the dragged card deleted") << remove << true << "refused";
            newRow(backend, "the dragged card moved elsewhere, not yet heard")
                << moveOn << false << "put back";
            newRow(backend, "the dragged card edited, not yet heard") << edit << false << "put back";
        }
    }

    // The drag carries its cards by key: the card dragged is the card dropped. A drop that would overwrite
    // what the colleague did is refused with the same message: at once when the board knew the card left
    // its column; else the drop shows, is put back once the database answered, and the card then shows the
    // colleague's change.
    void aDropMeetsAColleaguesChange()
    {
        QFETCH(Backend, backend);
        QFETCH(Change, meanwhile);
        QFETCH(bool, heard);
        QFETCH(QString, outcome);
        VELORA_SKIP_UNLESS_AVAILABLE(backend);
        BoardWindow w(backend);
        QVERIFY(w.isReady());
        QVERIFY(w.show());
        Colleague colleague(w);
        QVERIFY(colleague.isReady());
        widgets::KanbanModel& model = w.board().model();
        const QString key = w.shownKeys(0).at(2);
        QVERIFY(w.selectCard(key));
        const std::unique_ptr<QMimeData> drag(model.mimeData({model.cardIndex(0, 2)}));

        QVERIFY(meanwhile(w, colleague, key));
        if (heard) {
            QVERIFY(lookNow(w));
            QTRY_COMPARE(onBoard(w), stored(w));
        }
        const QSqlRecord theirs = w.taskRow(key);

        QCOMPARE(model.dropMimeData(drag.get(), Qt::MoveAction, -1, 0, model.columnIndex(1)),
                 outcome != "refused");

        if (outcome == "stored") {
            QCOMPARE(w.cardPlace(key).first, 1);
            QVERIFY(w.settle());
            QCOMPARE(w.taskRow(key).value("KBColumnNo").toInt(), 1);
            QCOMPARE(w.taskRow(key).value("KBTitle"), theirs.value("KBTitle"));
            QVERIFY(w.dialogs.texts().isEmpty());
        } else {
            if (outcome == "put back") {
                QCOMPARE(w.cardPlace(key).first, 1);
                QVERIFY(adapter(w).isSaving(key));
            }
            QTRY_COMPARE(w.dialogs.texts(), QStringList{updatedText});
            QVERIFY(w.settle());
            QCOMPARE(w.taskRow(key), theirs);
            QTRY_COMPARE(w.cardPlace(key).first, theirs.isEmpty() ? -1 : theirs.value("KBColumnNo").toInt());
            QCOMPARE(w.dialogs.texts(), QStringList{updatedText});
        }
        QTRY_COMPARE(onBoard(w), stored(w));
    }

    void aCardMovedByKeyLandsWhereAnArrivingCardDoes_data() { testlib::addBackendRows(); }

    // Ctrl+Right puts the card where the board puts a card another user moved there: at the column's end,
    // so that every board shows the column in the same order.
    void aCardMovedByKeyLandsWhereAnArrivingCardDoes()
    {
        QFETCH(Backend, backend);
        VELORA_SKIP_UNLESS_AVAILABLE(backend);
        BoardWindow w(backend);
        QVERIFY(w.isReady());
        QVERIFY(w.show());
        w.window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w.window.get()));
        Colleague colleague(w);
        QVERIFY(colleague.isReady());
        const QStringList toDo = w.shownKeys(0);
        const QStringList doing = w.shownKeys(1);
        QVERIFY(toDo.size() >= 2 && !doing.isEmpty());
        QVERIFY(w.selectCard(toDo.at(0)));

        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right, Qt::ControlModifier);

        QCOMPARE(w.shownKeys(1), doing + QStringList{toDo.at(0)});
        QVERIFY(w.settle());
        QVERIFY(colleague.move(toDo.at(1), 1));
        QVERIFY(lookNow(w));
        QTRY_COMPARE(w.shownKeys(1), (doing + QStringList{toDo.at(0), toDo.at(1)}));
        QVERIFY(w.dialogs.texts().isEmpty());
    }
};

QTEST_MAIN(TestLiveMoves)
#include "tst_livemoves.moc"
