#pragma once

#include <QColor>
#include <QString>

#include <array>

namespace board {

// How the statistics chart shows the task count of one board column.
struct StatisticsBar
{
    int columnNo;
    QString label;
    QColor color;
    QColor secondColor;
};

inline const std::array<StatisticsBar, 4> statisticsBars{{
    {0, QStringLiteral("To-Do"), QColor(0, 0, 128), QColor(166, 201, 240)},
    {1, QStringLiteral("Doing"), QColor(0, 128, 0), QColor(128, 255, 191)},
    {2, QStringLiteral("Waiting"), QColor(240, 78, 0), QColor(255, 169, 128)},
    {3, QStringLiteral("Completed"), QColor(255, 0, 0), QColor(255, 168, 168)},
}};

// The texts a priority search accepts, compared with regard to case.
inline const std::array<QString, 12> acceptedPriorityCriteria{
    QStringLiteral("L"),    QStringLiteral("M"),    QStringLiteral("H"),   QStringLiteral("Med"),
    QStringLiteral("Low"),  QStringLiteral("High"), QStringLiteral("med"), QStringLiteral("low"),
    QStringLiteral("high"), QStringLiteral("l"),    QStringLiteral("m"),   QStringLiteral("h")};

} // namespace board
