#pragma once

#include <QHash>
#include <QPixmap>
#include <QString>

namespace platform {
class RowCursor;
}
namespace widgets {
struct KanbanCard;
}

namespace board {

inline const QString fallbackPictureFile = QStringLiteral("people2.bmp");

// The consultants' pictures as cards show them, each made once per load of the board.
class CardPictures
{
public:
    explicit CardPictures(QString programFolder) : m_programFolder(std::move(programFolder)) {}

    // A new load begins: pictures are read afresh.
    void clear() { m_thumbnails.clear(); }

    // The picture of bitmap (a file name under galleryHome, joined without a separator), or the
    // program folder's people2.bmp when that file does not exist; fitted and centred on a white
    // 35 x 35 square. Null when the file cannot be read as a picture.
    QPixmap CardThumbnail(const QString& galleryHome, const QString& bitmap);

private:
    QString m_programFolder;
    QHash<QString, QPixmap> m_thumbnails; // by the name as the task holds it
};

// Where a picture of width x height stands inside the 35 x 35 square: wider ones span its width,
// others its height, centred the other way, in whole pixels.
QRect thumbnailPlacement(int width, int height);

// Where the task fields a card's look comes from stand in the rows of one read; -1 for a field the
// rows lack, which then reads as NULL.
struct TaskCardFields
{
    explicit TaskCardFields(const platform::RowCursor& rows);

    int textBGColor;
    int itemExpanded;
    int itemExpandable;
    int bitmapName;
    int titleColor;
    int markerColor;
    int bitmap;
};

// Completes a card from its task row, the current row of AFields: colours, flags, picture name, marker
// and picture.
void KBDBAdapterFieldsToItem(const platform::RowCursor& AFields, const TaskCardFields& at,
                             widgets::KanbanCard& AItem, CardPictures& pictures, const QString& galleryHome);

} // namespace board
