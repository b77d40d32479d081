#pragma once

#include <QString>
#include <QStringList>

namespace platform {

// A statement with its ":Name" placeholders replaced by positional markers.
struct PositionalStatement
{
    QString text;
    QStringList placeholders; // the names, one per marker, in order of appearance
};

enum class Markers
{
    QuestionMarks, // '?', as Qt's drivers take them
    Numbered       // $1, $2, ... in order, as PostgreSQL's own protocol takes them
};

// Finds ":Name" placeholders outside quoted literals; "::" (a PostgreSQL cast) is not one.
PositionalStatement toPositional(const QString& statement, Markers markers = Markers::QuestionMarks);

} // namespace platform
