#pragma once

#include <QColor>

namespace platform {

// The contrast ratio of two colours as WCAG 2 defines it: from 1 (the same luminance) to 21 (black on
// white).
double contrastRatio(const QColor& first, const QColor& second);

// What WCAG 2 (level AA) asks of text of ordinary size against its fill.
constexpr double minimumTextContrast = 4.5;

// The colour to write on fill: preferred where it is readable there, else black or white, whichever
// reads better. For text the user types, where only legibility counts.
QColor readableTextColor(const QColor& fill, const QColor& preferred);

// preferred where it is readable on fill, else preferred lightened or darkened just far enough to be,
// so that a coloured caption keeps its colour as near as it can.
QColor readableTint(const QColor& fill, const QColor& preferred);

// A placeholder's colour: text moved towards fill as far as it stays readable there, so that a hint
// looks fainter than typed text yet can still be read. text itself when it is not readable on fill.
QColor readableHintColor(const QColor& fill, const QColor& text);

} // namespace platform
