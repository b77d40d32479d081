#include "CardColors.h"

#include "KanbanCard.h"

#include <algorithm>
#include <cmath>

namespace widgets {

namespace {

double linearChannel(double value)
{
    return value <= 0.04045 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
}

double relativeLuminance(const QColor& colour)
{
    const QColor rgb = colour.toRgb();
    return 0.2126 * linearChannel(rgb.redF()) + 0.7152 * linearChannel(rgb.greenF()) +
           0.0722 * linearChannel(rgb.blueF());
}

} // namespace

double contrastRatio(const QColor& first, const QColor& second)
{
    const double a = relativeLuminance(first);
    const double b = relativeLuminance(second);
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

QColor cardTitleColor(const KanbanCard& card, const QPalette& palette)
{
    if (!card.defaultLook)
        return card.titleColor;
    const QColor background = palette.color(QPalette::Base);
    return contrastRatio(card.titleColor, background) < minimumTitleContrast ? palette.color(QPalette::Text)
                                                                             : card.titleColor;
}

} // namespace widgets
