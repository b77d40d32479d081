#pragma once

#include "platformgui/ReadableColors.h"

#include <QColor>
#include <QPalette>

namespace widgets {

struct KanbanCard;

using platform::contrastRatio;

// Below this ratio a title is hard to read; WCAG 2 asks at least this much of bold or large text.
constexpr double minimumTitleContrast = 3.0;

// The colour a card's title is written in: its stored colour, except on a card of the board's own
// look (background: the palette's base colour) where the stored colour contrasts with that
// background by less than minimumTitleContrast, as a black title does under a dark desktop palette;
// there the palette's text colour is used.
QColor cardTitleColor(const KanbanCard& card, const QPalette& palette);

} // namespace widgets
