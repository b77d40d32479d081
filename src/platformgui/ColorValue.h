#pragma once

#include <QColor>

namespace platform {

// Colours as the database and the programs store them: a 32-bit value whose low byte is red,
// the next green, the next blue.
inline QColor colorFromValue(int value)
{
    const auto bits = quint32(value);
    return QColor(int(bits & 0xFF), int((bits >> 8) & 0xFF), int((bits >> 16) & 0xFF));
}

inline int valueFromColor(const QColor& color)
{
    return color.red() | (color.green() << 8) | (color.blue() << 16);
}

} // namespace platform
