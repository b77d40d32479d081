// Undo and redo of the user's own changes on a shared board: each kind of change taken back and made
// again as stored, and never over what another user changed since.

#include "BoardTestSupport.h"
#include "TaskEditorControls.h"

#include "widgets/KanbanBoard.h"
#include "widgets/KanbanColumnView.h"
#include "widgets/KanbanDatabaseAdapter.h"

#include <QApplication>
#include <QTest>

using boardtest::BoardWindow;
using testlib::Backend;

namespace {

const QString notUndoneText =
    "Another user has changed or deleted the task since.\rYour change was not undone.";
const QString notRedoneText =
    "Another user has changed or deleted the task since.\rYour change was not redone.";

QString quoted(const QString& text)
{
    return '\'' + text + '\'';
}

QPushButton* undoButton(BoardWindow& w)
{
    return w.control<QPushButton>("btnKBUndo");
}

QPushButton* redoButton(BoardWindow& w)
{
    return w.control<QPushButton>("btnKBRedo");
}

bool activate(BoardWindow& w)
{
    w.window->activateWindow();
    return QTest::qWaitForWindowActive(w.window.get()) &&
           QTest::qWaitFor([&] { return QApplication::activeWindow() == w.window.get(); });
}

// The board's undo and redo keys, pressed where the board has the focus.
bool press(BoardWindow& w, QKeyCombination keys)
{
    if (!activate(w))
        return false;
    w.board().columnView(0)->setFocus();
    if (QApplication::focusWidget() != w.board().columnView(0))
        return false;
    QTest::keyClick(w.board().columnView(0), keys.key(), keys.keyboardModifiers());
    return true;
}

const QKeyCombination undoKeys(Qt::CTRL, Qt::Key_Z);
const QKeyCombination redoKeys(Qt::CTRL, Qt::Key_Y);
const QKeyCombination otherRedoKeys(Qt::CTRL | Qt::SHIFT, Qt::Key_Z);

QString cardTitle(BoardWindow& w, const QString& key)
{
    const auto [column, row] = w.cardPlace(key);
    return column < 0 ? QString() : w.board().model().card(column, row).title;
}

// One change of the user's, of a kind: the task it changes (the new one for "a new task") and what the
// history calls it. The change is stored once this returns.
struct Change
{
    QString key;
    QString what;
};

Change makeChange(BoardWindow& w, const QString& kind)
{
    boardtest::TaskEditorControls editor(w);
    if (kind == "a drop") {
        const QString key = w.shownKeys(0).first();
        const QString title = cardTitle(w, key);
        if (!w.selectCard(key) || !w.board().dropCards(0, {0}, 1, -1))
            return {};
        return {key, "moving " + quoted(title) + " to Doing"};
    }
    if (kind == "Ctrl+Right") {
        const QString key = w.shownKeys(1).first();
        const QString title = cardTitle(w, key);
        if (!activate(w) || !w.selectCard(key))
            return {};
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right, Qt::ControlModifier);
        return {key, "moving " + quoted(title) + " to Waiting"};
    }
    if (kind == "a title edited in place") {
        const QString key = w.shownKeys(2).first();
        const QString title = cardTitle(w, key);
        const auto [column, row] = w.cardPlace(key);
        if (!w.board().editCard(column, row, "Renamed in place", w.board().model().card(column, row).text))
            return {};
        return {key, "renaming " + quoted(title) + " to 'Renamed in place'"};
    }
    if (kind == "an editor save") {
        // Every field the editor writes changes: the person (and with it the picture), title, its colour,
        // description, its background and the priority (and with it the marker colour and the sort key).
        const QString key =
            w.keysWhere("KBPersonType = 'Cons' AND KBConsultName <> 'Ben Okafor' AND KBPriority <> 'High' "
                        "AND KBColumnNo IN (0, 3)")
                .first();
        if (!w.selectCard(key))
            return {};
        editor.edit->click();
        if (!w.settle() || !w.chooseConsultant("Ben Okafor"))
            return {};
        editor.title->setText("Rewritten");
        editor.description->setPlainText("Every word new");
        editor.priority("radHigh")->click();
        w.dialogs.answerNextColor(QColor(10, 20, 30));
        w.control<QToolButton>("btnTitleColor")->click();
        w.dialogs.answerNextColor(QColor(200, 210, 220));
        w.control<QToolButton>("btnKBBGTaskColor")->click();
        editor.save->click();
        return {key, "editing 'Rewritten: Ben Okafor'"};
    }
    // A new task
    const QStringList before = w.keysWhere("1 = 1");
    if (!w.chooseConsultant("Ben Okafor"))
        return {};
    editor.title->setText("Brought back");
    editor.description->setPlainText("Added, taken away, added again");
    editor.save->click();
    if (!w.settle())
        return {};
    QStringList added = w.keysWhere("1 = 1");
    for (const QString& key : before)
        added.removeOne(key);
    return {added.value(0), "adding 'Brought back: Ben Okafor'"};
}

void addChangeRows(const QList<Backend>& backends)
{
    for (const Backend backend : backends) {
        for (const char* kind :
             {"a drop", "Ctrl+Right", "a title edited in place", "an editor save", "a new task"})
            testlib::newBackendRow(kind, backend) << QString(kind);
    }
}

} // namespace

class TestUndo : public QObject
{
    Q_OBJECT

private slots:
    // Each kind of change is taken back and made again, as stored, field by field: the buttons say what they
    // will do, the status bar what was done, and the card follows.
    void eachChangeIsUndoneAndRedone_data()
    {
        testlib::addBackendColumn();
        QTest::addColumn<QString>("kind");
        addChangeRows({Backend::Sqlite, Backend::Postgres});
    }

    void eachChangeIsUndoneAndRedone()
    {
        QFETCH(Backend, backend);
        QFETCH(QString, kind);
        VELORA_SKIP_UNLESS_AVAILABLE(backend);
        BoardWindow w(backend);
        QVERIFY(w.isReady());
        QVERIFY(w.show());
        QVERIFY(!undoButton(w)->isEnabled() && !redoButton(w)->isEnabled());
        QCOMPARE(undoButton(w)->accessibleName(), QString("Undo"));

        QHash<QString, QSqlRecord> stored;
        for (const QString& key : w.keysWhere("1 = 1"))
            stored.insert(key, w.taskRow(key));
        const Change change = makeChange(w, kind);
        QVERIFY(!change.key.isEmpty());
        QVERIFY(w.settle());
        const QSqlRecord before = stored.value(change.key);
        const QSqlRecord after = w.taskRow(change.key);
        QVERIFY(!after.isEmpty());
        QVERIFY(after != before);
        QVERIFY(activate(w));
        QTRY_VERIFY(undoButton(w)->isEnabled());
        QCOMPARE(undoButton(w)->accessibleName(), "Undo " + change.what);
        QCOMPARE(undoButton(w)->toolTip(), "Undo " + change.what);

        QVERIFY(press(w, undoKeys));
        QVERIFY(w.settle());
        QCOMPARE(w.taskRow(change.key), before);
        QTRY_COMPARE(w.cardPlace(change.key).first,
                     before.isEmpty() ? -1 : before.value("KBColumnNo").toInt());
        QCOMPARE(cardTitle(w, change.key), before.value("KBTitle").toString());
        QCOMPARE(w.window->statusPanelText(3), "Undone: " + change.what);
        QVERIFY(!undoButton(w)->isEnabled());
        QVERIFY(redoButton(w)->isEnabled());
        QCOMPARE(redoButton(w)->accessibleName(), "Redo " + change.what);
        QCOMPARE(w.chartBars(), w.storedChartBars());

        QVERIFY(press(w, redoKeys));
        QVERIFY(w.settle());
        QCOMPARE(w.taskRow(change.key), after);
        QTRY_COMPARE(w.cardPlace(change.key).first, after.value("KBColumnNo").toInt());
        QCOMPARE(cardTitle(w, change.key), after.value("KBTitle").toString());
        QCOMPARE(w.window->statusPanelText(3), "Redone: " + change.what);
        QCOMPARE(undoButton(w)->accessibleName(), "Undo " + change.what);
        QVERIFY(!redoButton(w)->isEnabled());
        QCOMPARE(redoButton(w)->accessibleName(), QString("Redo"));
        QVERIFY2(w.dialogs.boxes().isEmpty(), qPrintable(w.dialogs.texts().join('|')));
    }

    // Another user changes or deletes the task between the change and its undo, or between the undo and
    // its redo: nothing is written over it, a box says so, the card shows the task as stored, and the steps
    // of that task leave the history while another task's stay.
    void aColleaguesChangeIsNeverOverwritten_data()
    {
        testlib::addBackendColumn();
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("onRedo");       // the colleague acts after the undo
        QTest::addColumn<QString>("otherUser"); // on the task %1
        const QString changed =
            "UPDATE VL_KANBAN SET KBTitle = 'Theirs', KBColumnNo = 3 WHERE KBGuidKey = '%1'";
        const QString deleted = "DELETE FROM VL_KANBAN WHERE KBGuidKey = '%1'";
        for (const Backend backend : {Backend::Sqlite, Backend::Postgres}) {
            testlib::newBackendRow("a drop, then changed", backend) << "a drop" << false << changed;
            testlib::newBackendRow("a drop, then deleted", backend) << "a drop" << false << deleted;
            testlib::newBackendRow("a drop undone, then changed", backend) << "a drop" << true << changed;
            testlib::newBackendRow("a title edited in place, then its title changed", backend)
                << "a title edited in place" << false
                << "UPDATE VL_KANBAN SET KBTitle = 'Theirs' WHERE KBGuidKey = '%1'";
            testlib::newBackendRow("an editor save, then its marker colour changed", backend)
                << "an editor save" << false
                << "UPDATE VL_KANBAN SET KBMarkerColor = 65280 WHERE KBGuidKey = '%1'";
            testlib::newBackendRow("an editor save undone, then its person changed", backend)
                << "an editor save" << true
                << "UPDATE VL_KANBAN SET KBConsultName = 'Theirs' WHERE KBGuidKey = '%1'";
            testlib::newBackendRow("a new task, then changed", backend) << "a new task" << false << changed;
            testlib::newBackendRow("a new task, then deleted", backend) << "a new task" << false << deleted;
        }
    }

    void aColleaguesChangeIsNeverOverwritten()
    {
        QFETCH(Backend, backend);
        QFETCH(QString, kind);
        QFETCH(bool, onRedo);
        QFETCH(QString, otherUser);
        VELORA_SKIP_UNLESS_AVAILABLE(backend);
        BoardWindow w(backend);
        QVERIFY(w.isReady());
        QVERIFY(w.show());
        // A change of another task first, which stays in the history.
        const Change first = makeChange(w, "Ctrl+Right");
        QVERIFY(w.settle());
        const Change change = makeChange(w, kind);
        QVERIFY(w.settle());
        if (onRedo) {
            undoButton(w)->click();
            QVERIFY(w.settle());
            QVERIFY(redoButton(w)->isEnabled());
        }
        QVERIFY(w.execDirect(otherUser.arg(change.key)));
        const QSqlRecord theirs = w.taskRow(change.key);

        (onRedo ? redoButton(w) : undoButton(w))->click();
        QVERIFY(w.settle());

        QCOMPARE(w.dialogs.texts(), QStringList{onRedo ? notRedoneText : notUndoneText});
        QCOMPARE(w.dialogs.boxes().first().kind, platform::BoxKind::Information);
        QCOMPARE(w.taskRow(change.key), theirs);
        QTRY_COMPARE(w.cardPlace(change.key).first,
                     theirs.isEmpty() ? -1 : theirs.value("KBColumnNo").toInt());
        QCOMPARE(cardTitle(w, change.key), theirs.value("KBTitle").toString());
        QVERIFY(!redoButton(w)->isEnabled());
        QVERIFY(undoButton(w)->isEnabled());
        QCOMPARE(undoButton(w)->accessibleName(), "Undo " + first.what);
    }

    // Only what was stored can be taken back; a new change ends what could be made again.
    void theHistoryHoldsWhatWasStored()
    {
        BoardWindow w(Backend::Sqlite);
        QVERIFY(w.isReady());
        QVERIFY(w.show());
        const QString key = w.shownKeys(0).first();
        QVERIFY(w.selectCard(key));
        // Into its own column: the guard refuses it.
        QVERIFY(w.board().dropCards(0, {0}, 0, -1));
        QVERIFY(w.settle());
        QCOMPARE(w.dialogs.boxes().size(), 1);
        QVERIFY(!undoButton(w)->isEnabled());

        // Taken back before the database answered: the undo waits for the answer and takes back this move.
        const Change moved = makeChange(w, "a drop");
        QVERIFY(w.window->findChild<widgets::KanbanDatabaseAdapter*>()->hasWritesUnderWay());
        QVERIFY(press(w, undoKeys));
        QTRY_COMPARE(redoButton(w)->accessibleName(), "Redo " + moved.what);
        QVERIFY(w.settle());
        QCOMPARE(w.taskRow(moved.key).value("KBColumnNo").toInt(), 0);
        const Change renamed = makeChange(w, "a title edited in place");
        QVERIFY(w.settle());
        QVERIFY(!redoButton(w)->isEnabled());
        QCOMPARE(undoButton(w)->accessibleName(), "Undo " + renamed.what);
        QVERIFY(press(w, otherRedoKeys));
        QVERIFY(w.settle());
        QCOMPARE(w.taskRow(moved.key).value("KBColumnNo").toInt(), 0);
        QCOMPARE(w.taskRow(renamed.key).value("KBTitle").toString(), QString("Renamed in place"));
        QCOMPARE(w.dialogs.boxes().size(), 1);
    }

    // Ctrl+Z in a text box takes back typing there, and leaves the board's history alone.
    void ctrlZInATextBoxUndoesTypingOnly()
    {
        BoardWindow w(Backend::Sqlite);
        QVERIFY(w.isReady());
        QVERIFY(w.show());
        const Change moved = makeChange(w, "a drop");
        QVERIFY(w.settle());
        QVERIFY(activate(w));
        boardtest::TaskEditorControls editor(w);
        editor.title->setFocus();
        QTest::keyClicks(editor.title, "Typed");

        QTest::keyClick(editor.title, Qt::Key_Z, Qt::ControlModifier);
        QVERIFY(w.settle());

        QCOMPARE(editor.title->text(), QString());
        QCOMPARE(w.taskRow(moved.key).value("KBColumnNo").toInt(), 1);
        QCOMPARE(undoButton(w)->accessibleName(), "Undo " + moved.what);
    }
};

QTEST_MAIN(TestUndo)
#include "tst_undo.moc"
