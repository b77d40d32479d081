/*
 * Joins the title, ": " and the person into one card title and cuts it at a whole character no
 * later than cardTitleLength UTF-16 units.
 */
#include "TaskTitle.h"

#include <QTextBoundaryFinder>

namespace board {

QString cardTitle(const QString& title, const QString& person)
{
    const QString whole = title + QStringLiteral(": ") + person;
    if (whole.size() <= cardTitleLength)
        return whole;
    QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, whole);
    characters.setPosition(cardTitleLength);
    // When unit 89 falls inside a surrogate pair or an accented letter, the cut steps back to that
    // character's start, for example to 88.
    if (!characters.isAtBoundary())
        characters.toPreviousBoundary();
    return whole.left(characters.position());
}

} // namespace board
