// Length limits that count UTF-16 units, as the database's text columns do, and never keep part of a
// character: what is cut, and a line edit and a multi-line box whose text is typed, pasted or set.

#include "widgets/LengthLimit.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>

namespace {

// One emoji outside the basic plane, two UTF-16 units.
const QString grinning = QString::fromUcs4(U"\U0001F600");
// A flag made of two regional indicators, four UTF-16 units that form one character.
const QString flag = QString::fromUcs4(U"\U0001F1E9\U0001F1EA");
// A letter followed by a combining acute accent, two units that form one character.
const QString accentedE = QStringLiteral("e\u0301");

// Removes the span that excessOverLimit reports for an edit ending at cursor, so each data row
// need only state the text that is kept.
QString cut(const QString& text, qsizetype cursor, qsizetype limit)
{
    const widgets::TextSpan excess = widgets::excessOverLimit(text, cursor, limit);
    return QString(text).remove(excess.start, excess.length);
}

// How text reaches the line edit: as a key event, inserted at the cursor, or replacing everything
// through setText.
enum class Entry
{
    Typed,
    Pasted,
    Set
};

} // namespace

class TestLengthLimit : public QObject
{
    Q_OBJECT

private slots:
    // Worked case: 89 letters plus an emoji make 91 units against a limit of 90. Half an emoji may
    // not be kept, so both of its units go and 89 letters remain. Letters of U+00DC count the
    // same, one UTF-16 unit each, though each takes two bytes in UTF-8. When the cursor sits
    // before the excess, the tail past the limit is cut: "abcdef" with the cursor at 1 keeps
    // "abcd".
    void theExcessIsWhatCameLastInWholeCharacters_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("cursor"); // where the edit ended
        QTest::addColumn<int>("limit");
        QTest::addColumn<QString>("kept");

        QTest::newRow("within the limit") << "abc" << 3 << 3 << "abc";
        QTest::newRow("a letter typed at the end") << "abcd" << 4 << 3 << "abc";
        QTest::newRow("a letter typed in the middle") << "abXc" << 3 << 3 << "abc";
        QTest::newRow("an emoji typed at the end, one unit over")
            << QString(89, 'a') + grinning << 91 << 90 << QString(89, 'a');
        QTest::newRow("an emoji after letters of two bytes")
            << QString(89, QChar(0xDC)) + grinning << 91 << 90 << QString(89, QChar(0xDC));
        // Eight units with the cursor at 6 and a limit of 7 put one unit over, and rounding out to
        // whole characters removes the second emoji entirely.
        QTest::newRow("emoji pasted in the middle, half of one over")
            << "ab" + grinning + grinning + "cd" << 6 << 7 << "ab" + grinning + "cd";
        QTest::newRow("text set longer, the cursor before the excess") << "abcdef" << 1 << 4 << "abcd";
        QTest::newRow("pasted at the very start of a full box") << "XYabc" << 2 << 3 << "abc";
        QTest::newRow("a letter and its combining accent are one character")
            << "ab" + accentedE << 4 << 3 << "ab";
        QTest::newRow("a flag is one character") << "ab" + flag << 6 << 4 << "ab";
    }

    void theExcessIsWhatCameLastInWholeCharacters()
    {
        QFETCH(QString, text);
        QFETCH(int, cursor);
        QFETCH(int, limit);
        QFETCH(QString, kept);
        QCOMPARE(cut(text, cursor, limit), kept);
    }

    void aLineEditKeepsWholeCharactersHoweverTextArrives_data()
    {
        QTest::addColumn<Entry>("entry");
        QTest::addColumn<QString>("before"); // in the box, the cursor at its end
        QTest::addColumn<QString>("entered");
        QTest::addColumn<QString>("kept");

        // "before" is placed with setText. The Set row starts empty and replaces everything, and
        // 88 letters plus an emoji fill the 90 units exactly.
        const QString letters(89, 'a');
        QTest::newRow("typed") << Entry::Typed << letters << grinning << letters;
        QTest::newRow("pasted") << Entry::Pasted << letters << "b" + grinning << letters + "b";
        QTest::newRow("set") << Entry::Set << QString() << letters + grinning << letters;
        QTest::newRow("pasted whole within the limit")
            << Entry::Pasted << QString(88, 'a') << grinning << QString(88, 'a') + grinning;
    }

    void aLineEditKeepsWholeCharactersHoweverTextArrives()
    {
        QFETCH(Entry, entry);
        QFETCH(QString, before);
        QFETCH(QString, entered);
        QFETCH(QString, kept);
        QLineEdit box;
        // The limit is applied before any text is placed, so the starting text already passes
        // through it.
        widgets::limitLength(&box, 90);
        box.setText(before);

        switch (entry) {
        case Entry::Typed:
            QTest::sendKeyEvent(QTest::Click, &box, Qt::Key_unknown, entered, Qt::NoModifier);
            break;
        case Entry::Pasted:
            box.insert(entered);
            break;
        case Entry::Set:
            box.setText(entered);
            break;
        }

        QCOMPARE(box.text(), kept);
        // The cursor must end just after the kept text, not where the cut part would have put it.
        QCOMPARE(box.cursorPosition(), kept.size());
    }

    void aMultiLineBoxDropsWhatWasTypedBeyondItsLimit()
    {
        QPlainTextEdit box;
        // keepWithinLength runs on every textChanged. Typing two emoji before 8 letters makes 12
        // units against 10, so the second emoji goes and the cursor stays after the first, at
        // position 2.
        connect(&box, &QPlainTextEdit::textChanged, &box, [&box] { widgets::keepWithinLength(&box, 10); });
        box.setPlainText("abcdefgh");
        box.moveCursor(QTextCursor::Start);
        QTest::sendKeyEvent(QTest::Click, &box, Qt::Key_unknown, grinning + grinning, Qt::NoModifier);
        QCOMPARE(box.toPlainText(), grinning + "abcdefgh");
        QCOMPARE(box.textCursor().position(), 2);
    }
};

QTEST_MAIN(TestLengthLimit)
#include "tst_lengthlimit.moc"
