#include "ReadableColors.h"

#include <algorithm>
#include <cmath>

namespace platform {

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

bool readable(const QColor& ink, const QColor& fill)
{
    return contrastRatio(ink, fill) >= minimumTextContrast;
}

// from moved the share `towards` of the way to `to`, channel by channel.
QColor mixed(const QColor& from, const QColor& to, double towards)
{
    const auto channel = [towards](int a, int b) { return int(std::lround(a + (b - a) * towards)); };
    const QColor a = from.toRgb();
    const QColor b = to.toRgb();
    return QColor(channel(a.red(), b.red()), channel(a.green(), b.green()), channel(a.blue(), b.blue()));
}

// The least share of the way from `from` to `to` at which the colour is readable on fill (the search
// needs it to stay readable from there on, which holds when `to` is readable there); 2 when never.
double leastShareReadable(const QColor& from, const QColor& to, const QColor& fill)
{
    if (!readable(to, fill))
        return 2;
    double unreadable = 0;
    double readableShare = 1;
    for (int step = 0; step < 20; ++step) {
        const double middle = (unreadable + readableShare) / 2;
        (readable(mixed(from, to, middle), fill) ? readableShare : unreadable) = middle;
    }
    return readableShare;
}

} // namespace

double contrastRatio(const QColor& first, const QColor& second)
{
    const double a = relativeLuminance(first);
    const double b = relativeLuminance(second);
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

QColor readableTextColor(const QColor& fill, const QColor& preferred)
{
    if (readable(preferred, fill))
        return preferred;
    const QColor black(Qt::black);
    const QColor white(Qt::white);
    return contrastRatio(black, fill) >= contrastRatio(white, fill) ? black : white;
}

QColor readableTint(const QColor& fill, const QColor& preferred)
{
    if (readable(preferred, fill))
        return preferred;
    const double darker = leastShareReadable(preferred, Qt::black, fill);
    const double lighter = leastShareReadable(preferred, Qt::white, fill);
    return darker <= lighter ? mixed(preferred, Qt::black, darker) : mixed(preferred, Qt::white, lighter);
}

QColor readableHintColor(const QColor& fill, const QColor& text)
{
    if (!readable(text, fill))
        return text;
    // The text stays readable up to some share of the way to the fill, and not beyond.
    double readableShare = 0;
    double unreadable = 1;
    for (int step = 0; step < 20; ++step) {
        const double middle = (readableShare + unreadable) / 2;
        (readable(mixed(text, fill, middle), fill) ? readableShare : unreadable) = middle;
    }
    return mixed(text, fill, readableShare);
}

} // namespace platform
