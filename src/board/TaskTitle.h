#pragma once

#include <QString>

namespace board {

// The longest a card title is stored.
constexpr int cardTitleLength = 89;

// A card's title: the title followed by ": " and the person's name, cut to cardTitleLength UTF-16
// units at the last whole character (a pair of surrogates or a letter with its accents never split).
QString cardTitle(const QString& title, const QString& person);

} // namespace board
