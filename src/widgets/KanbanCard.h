#pragma once

#include <QColor>
#include <QMetaType>
#include <QPixmap>
#include <QString>
#include <QVariantList>

namespace widgets {

// One card of a kanban board. Bound to a result set, its key, title, text and column are its row's
// as read, until a write-back changes both (KanbanDatabaseAdapter).
struct KanbanCard
{
    QString key;
    QString title;           // null for a NULL field
    QString text;            // null for a NULL field
    QColor color;            // background, unless defaultLook
    bool defaultLook = true; // the board's own card colours
    bool expanded = true;    // the text is shown
    bool expandable = true;  // the user may show or hide the text
    // Kept by the model: the key's hash, so that a card is found among many without reading every key.
    quint32 keyHash = 0;
    bool saving = false; // kept by the model: a write of the card waits for the database's answer
    QString pictureName;
    QColor titleColor = Qt::black;
    int markerSize = 0; // height of the marker along the top edge; 0 shows none
    QColor markerColor;
    QPixmap picture; // shown at most 35 x 35
    // Its row's values of the result set's other key fields, as read, for the write-back; the cards of
    // rows that hold the same share one list.
    QVariantList otherKeys;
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
