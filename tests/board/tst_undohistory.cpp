// The board window's history of the user's changes, without a database: what a step holds and how the
// history keeps, moves and drops steps.

#include "board/UndoHistory.h"

#include <QTest>

using platform::ParamType;

namespace {

// A card written back: key, title, text and column as read, and as written.
store::CardWrite cardWrite(const QString& key, const QVariant& title, const QVariant& text, int column,
                           const QVariant& newTitle, const QVariant& newText, int newColumn)
{
    return {{{"KBGuidKey", key, ParamType::Text},
             {"KBTitle", title, ParamType::Text},
             {"KBText", text, ParamType::Text},
             {"KBColumnNo", column, ParamType::Integer},
             {"KBCoId", "VEL01", ParamType::Text}},
            {{"KBTitle", newTitle, ParamType::Text},
             {"KBText", newText, ParamType::Text},
             {"KBColumnNo", newColumn, ParamType::Integer}}};
}

QStringList fieldsOf(const store::TaskFields& fields)
{
    QStringList names;
    for (const auto& field : fields)
        names.append(field.field);
    return names;
}

board::UndoStep stepOf(const QString& key)
{
    return *board::cardStep({cardWrite(key, key, "", 0, key, "", 1)}, true);
}

} // namespace

class TestUndoHistory : public QObject
{
    Q_OBJECT

private slots:
    // A step writes back only the fields the change wrote differently, so that its undo neither compares nor
    // writes what the change left alone.
    void aCardStepHoldsWhatChanged_data()
    {
        QTest::addColumn<QList<store::CardWrite>>("stored");
        QTest::addColumn<bool>("isDrop");
        QTest::addColumn<QStringList>("fields"); // put back, for each task; none: no step
        QTest::addColumn<QString>("what");
        QTest::newRow("a move") << QList{cardWrite("k1", "Call", "Text", 0, "Call", "Text", 1)} << true
                                << QStringList{"KBColumnNo"} << "moving 'Call' to Doing";
        QTest::newRow("two cards moved")
            << QList{cardWrite("k1", "Call", "", 0, "Call", "", 2),
                     cardWrite("k2", "Ring", "", 1, "Ring", "", 2)}
            << true << QStringList{"KBColumnNo", "KBColumnNo"} << "moving 2 tasks to Waiting";
        QTest::newRow("a card put back in its own column")
            << QList{cardWrite("k1", "Call", "", 0, "Call", "", 0)} << true << QStringList{} << "";
        QTest::newRow("a title edited in place")
            << QList{cardWrite("k1", "Call", "Text", 3, "Phone", "Text", 3)} << false
            << QStringList{"KBTitle"} << "renaming 'Call' to 'Phone'";
        QTest::newRow("a NULL text written empty")
            << QList{cardWrite("k1", "Call", QVariant(), 3, "Call", "", 3)} << false << QStringList{"KBText"}
            << "editing the text of 'Call'";
    }

    void aCardStepHoldsWhatChanged()
    {
        QFETCH(QList<store::CardWrite>, stored);
        QFETCH(bool, isDrop);
        QFETCH(QStringList, fields);
        QFETCH(QString, what);

        const std::optional<board::UndoStep> step = board::cardStep(stored, isDrop);

        QCOMPARE(step.has_value(), !fields.isEmpty());
        if (!step)
            return;
        QCOMPARE(step->what, what);
        QStringList putBack;
        for (const store::CardWrite& undo : step->writes(true)) {
            putBack.append(fieldsOf(undo.values));
            // The undo matches the task by its keys and the values the change left.
            QCOMPARE(fieldsOf(undo.asRead).mid(0, 2), (QStringList{"KBGuidKey", "KBCoId"}));
            QCOMPARE(fieldsOf(undo.asRead).mid(2), fieldsOf(undo.values));
        }
        QCOMPARE(putBack, fields);
        const store::CardWrite undo = step->writes(true).first();
        const store::CardWrite redo = step->writes(false).first();
        QCOMPARE(undo.values.first().value,
                 stored.first()
                     .asRead.at(fieldsOf(stored.first().asRead).indexOf(undo.values.first().field))
                     .value);
        QCOMPARE(redo.asRead.last().value, undo.values.first().value);
    }

    // The history keeps the last hundred steps; a new one ends the redo side; a step that cannot be written
    // leaves with the other steps of its side for the same task.
    void theHistoryKeepsMovesAndDropsSteps()
    {
        board::UndoHistory history;
        for (int i = 0; i <= int(board::UndoHistory::depth); ++i)
            history.record(stepOf(QString("k%1").arg(i % 10)));
        int undoable = 0;
        for (; history.has(board::UndoDirection::Undo); ++undoable)
            history.taken(board::UndoDirection::Undo, history.next(board::UndoDirection::Undo).id);
        QCOMPARE(undoable, int(board::UndoHistory::depth));
        QCOMPARE(history.next(board::UndoDirection::Redo).keys(), QStringList{"k1"});

        history.record(stepOf("k1"));
        QVERIFY(!history.has(board::UndoDirection::Redo));
        history.record(stepOf("k2"));
        history.record(stepOf("k1"));
        history.record(stepOf("k3"));
        history.taken(board::UndoDirection::Undo, history.next(board::UndoDirection::Undo).id);
        history.drop(board::UndoDirection::Undo, history.next(board::UndoDirection::Undo).id, {"k1"});
        QCOMPARE(history.next(board::UndoDirection::Undo).keys(), QStringList{"k2"});
        history.taken(board::UndoDirection::Undo, history.next(board::UndoDirection::Undo).id);
        QVERIFY(!history.has(board::UndoDirection::Undo));
        QCOMPARE(history.next(board::UndoDirection::Redo).keys(), QStringList{"k2"});

        history.forget("k2");
        QCOMPARE(history.next(board::UndoDirection::Redo).keys(), QStringList{"k3"});
    }
};

QTEST_GUILESS_MAIN(TestUndoHistory)
#include "tst_undohistory.moc"
