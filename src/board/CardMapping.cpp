/*
 * Turns task rows into the look of cards and makes the thumbnails they show. TaskCardFields looks
 * up the column index of each look field once per read, and KBDBAdapterFieldsToItem then copies
 * the current row's values into the card through those indexes. Pictures come from CardPictures,
 * which keeps one 35 x 35 thumbnail per stored name, including a null one for a file that cannot
 * be read, until clear is called.
 */
#include "CardMapping.h"

#include "platform/RowCursor.h"
#include "platform/TextTrim.h"
#include "platformgui/ColorValue.h"
#include "widgets/KanbanCard.h"

#include <QFileInfo>
#include <QImageReader>
#include <QPainter>

namespace board {

namespace {

constexpr int thumbnailSize = 35;
constexpr int cardMarkerSize = 3;
constexpr int defaultLookColor = -1;

} // namespace

// Works in integers; 17 is the middle of the square, rounded down. Example: 70 x 35 gives h = 35 *
// 35 / 70 = 17, so (0, 9, 35, 17); 20 x 100 gives w = 7, so (14, 0, 7, 35); a square picture takes
// the second branch and fills the square. Both sides must be positive, which CardThumbnail checks
// first.
QRect thumbnailPlacement(int width, int height)
{
    if (width > height) {
        const int h = height * thumbnailSize / width;
        return {0, 17 - h / 2, thumbnailSize, h};
    }
    const int w = width * thumbnailSize / height;
    return {17 - w / 2, 0, w, thumbnailSize};
}

QPixmap CardPictures::CardThumbnail(const QString& galleryHome, const QString& bitmap)
{
    // The cache is keyed by the name alone, so within one load the galleryHome of the first call
    // for a name decides its picture.
    const auto cached = m_thumbnails.constFind(bitmap);
    if (cached != m_thumbnails.cend())
        return *cached;

    QString path = galleryHome + bitmap;
    if (!QFileInfo(path).isFile())
        path = m_programFolder + fallbackPictureFile;
    QImageReader reader(path);
    const QImage picture = reader.read();
    QPixmap thumbnail;
    // A picture that cannot be read leaves its card without one rather than the board without cards.
    if (!picture.isNull() && picture.width() > 0 && picture.height() > 0) {
        QImage square(thumbnailSize, thumbnailSize, QImage::Format_RGB32);
        square.fill(Qt::white);
        QPainter painter(&square);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(thumbnailPlacement(picture.width(), picture.height()), picture);
        painter.end();
        thumbnail = QPixmap::fromImage(square);
    }
    // A null result is cached too, so a file that cannot be read is tried once per load, not once
    // per card.
    m_thumbnails.insert(bitmap, thumbnail);
    return thumbnail;
}

TaskCardFields::TaskCardFields(const platform::RowCursor& rows)
    : textBGColor(rows.indexOf(QStringLiteral("KBTextBGColor"))),
      itemExpanded(rows.indexOf(QStringLiteral("KBItemExpanded"))),
      itemExpandable(rows.indexOf(QStringLiteral("KBItemExpandable"))),
      bitmapName(rows.indexOf(QStringLiteral("KBBitmapName"))),
      titleColor(rows.indexOf(QStringLiteral("KBTitleColor"))),
      markerColor(rows.indexOf(QStringLiteral("KBMarkerColor"))),
      bitmap(rows.indexOf(QStringLiteral("KBBitmap")))
{
}

void KBDBAdapterFieldsToItem(const platform::RowCursor& AFields, const TaskCardFields& at,
                             widgets::KanbanCard& AItem, CardPictures& pictures, const QString& galleryHome)
{
    // NULL: no colour was stored, so the card keeps the default look, as with -1.
    const QVariant stored = AFields.value(at.textBGColor);
    // A stored 0 is a real colour and clears defaultLook; only NULL or -1 set it.
    const int background = stored.isNull() ? defaultLookColor : stored.toInt();
    AItem.defaultLook = background == defaultLookColor;
    AItem.color = platform::colorFromValue(background);
    AItem.expanded = AFields.value(at.itemExpanded).toBool();
    AItem.expandable = AFields.value(at.itemExpandable).toBool();
    AItem.pictureName = platform::trimmed(AFields.value(at.bitmapName).toString());
    AItem.titleColor = platform::colorFromValue(AFields.value(at.titleColor).toInt());
    AItem.markerSize = cardMarkerSize;
    AItem.markerColor = platform::colorFromValue(AFields.value(at.markerColor).toInt());
    const QString bitmap = platform::trimmed(AFields.value(at.bitmap).toString());
    if (!bitmap.isEmpty())
        AItem.picture = pictures.CardThumbnail(galleryHome, bitmap);
}

} // namespace board
