#pragma once

#include <QColor>
#include <QIcon>

namespace widgets {

// Small line icons drawn at run time, so the programs need no icon theme.
enum class PaintedIcon
{
    Search,
    Filter,
    Sort,
    CollapseLeft,
    ExpandRight,
    Mail,
    Calendar,
    TextColor,
    FillColor,
    Delete,
    Attach
};

QIcon paintedIcon(PaintedIcon icon, const QColor& color = Qt::white);

} // namespace widgets
