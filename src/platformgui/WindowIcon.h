#pragma once

#include <QIcon>
#include <QString>

namespace platform {

// An icon drawn from an SVG picture at the sizes task bars, window lists and title bars ask for;
// a null icon when the picture cannot be read.
QIcon iconFromSvg(const QString& path);

} // namespace platform
