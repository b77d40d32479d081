/*
 * Cuts an edited text back to a limit of UTF-16 units by removing the span the edit put in last,
 * widened to whole characters. excessOverLimit finds that span; the validator removes it from a
 * line edit's text and moves the cursor on every change, and keepWithinLength removes it through a
 * plain text box's cursor, which the caller runs after each change.
 */
#include "LengthLimit.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextBoundaryFinder>

#include <algorithm>

namespace widgets {

TextSpan excessOverLimit(const QString& text, qsizetype cursor, qsizetype limit)
{
    const qsizetype excess = text.size() - limit;
    if (excess <= 0)
        return {};
    // The span ends at the cursor only when at least the excess stands before it: with 12 units,
    // limit 10 and cursor 5 it is units 3 to 5; with cursor 1 it is units 10 to 12.
    qsizetype end = cursor >= excess && cursor <= text.size() ? cursor : text.size();
    qsizetype start = end - excess;
    // Widening to grapheme boundaries can remove more than the excess, leaving the text shorter
    // than the limit.
    QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, text);
    characters.setPosition(start);
    if (!characters.isAtBoundary())
        start = characters.toPreviousBoundary();
    characters.setPosition(end);
    if (!characters.isAtBoundary())
        end = characters.toNextBoundary();
    return {start, end - start};
}

LengthLimit::LengthLimit(int limit, QObject* parent) : QValidator(parent), m_limit(limit) {}

QValidator::State LengthLimit::validate(QString& text, int& cursor) const
{
    const TextSpan excess = excessOverLimit(text, cursor, m_limit);
    if (excess.length > 0) {
        text.remove(excess.start, excess.length);
        // A cursor after the span moves back by its length, but never before its start.
        if (cursor > excess.start)
            cursor = int(std::max(excess.start, cursor - excess.length));
    }
    // The text has already been cut, so any input is accepted.
    return Acceptable;
}

LengthLimit* limitLength(QLineEdit* box, int limit)
{
    auto* validator = new LengthLimit(limit, box);
    box->setValidator(validator);
    return validator;
}

void keepWithinLength(QPlainTextEdit* box, int limit)
{
    QTextCursor cursor = box->textCursor();
    const TextSpan excess = excessOverLimit(box->toPlainText(), cursor.position(), limit);
    if (excess.length == 0)
        return;
    cursor.setPosition(int(excess.start));
    cursor.setPosition(int(excess.start + excess.length), QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
}

} // namespace widgets
