/*
 * Checks a default-look card's stored title colour against the palette's base colour; other cards
 * keep theirs.
 */
#include "CardColors.h"

#include "KanbanCard.h"

namespace widgets {

QColor cardTitleColor(const KanbanCard& card, const QPalette& palette)
{
    if (!card.defaultLook)
        return card.titleColor;
    const QColor background = palette.color(QPalette::Base);
    return contrastRatio(card.titleColor, background) < minimumTitleContrast ? palette.color(QPalette::Text)
                                                                             : card.titleColor;
}

} // namespace widgets
