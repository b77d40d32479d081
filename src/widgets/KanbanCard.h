#pragma once

#include <QColor>
#include <QMetaType>
#include <QPixmap>
#include <QString>

namespace widgets {

// One card of a kanban board.
struct KanbanCard
{
    QString key;
    QString title;
    QString text;
    QColor color;            // background, unless defaultLook
    bool defaultLook = true; // the board's own card colours
    bool expanded = true;    // the text is shown
    bool expandable = true;  // the user may show or hide the text
    QString pictureName;
    QColor titleColor = Qt::black;
    int markerSize = 0; // height of the marker along the top edge; 0 shows none
    QColor markerColor;
    QPixmap picture; // shown at most 35 x 35
};

// What a drop would do, handed to the board's before-drop handler, which may refuse it.
struct KanbanDropEvent
{
    int fromColumn = -1;
    int toColumn = -1;
    QString fromColumnHeader;
    QString toColumnHeader;
    const KanbanCard* fromItem = nullptr; // the card the drag started from
    const KanbanCard* toItem = nullptr;   // the card dropped onto, if any
    bool canDrop = true;
};

} // namespace widgets

Q_DECLARE_METATYPE(widgets::KanbanCard)
