/*
 * Draws the demo's pictures and saves them as BMP files. consultantPicture fills a square of
 * kPictureSize with a colour derived from the name and writes up to two initials in white.
 * silhouettePicture draws a grey head and shoulders for a consultant who has no picture.
 * saveBitmapIfAbsent and writeConsultantPictures never overwrite: an existing file counts as
 * success and is not added to the created list.
 */
#include "Pictures.h"

#include "DemoContent.h"

#include <QColor>
#include <QDir>
#include <QFileInfo>
#include <QFont>
#include <QPainter>
#include <QPainterPath>

namespace demodb {

namespace {

// Width and height in pixels of every picture; the silhouette's coordinates assume 64.
constexpr int kPictureSize = 64;

QString initialsOf(const QString& name)
{
    QString initials;
    // Takes the first letter of each space-separated word, upper-cased, and keeps two: "x y z"
    // gives "XY". An empty or blank name gives no initials.
    for (const QString& part : name.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        initials += part.front().toUpper();
    return initials.left(2);
}

QColor colourFor(const QString& name)
{
    // Same name, same colour, spread round the colour wheel; qHash is seeded anew in each process.
    const int hue = static_cast<int>(qChecksum(name.toUtf8()) % 360u);
    // Only the hue varies; saturation and value are fixed, so every picture is equally strong and
    // equally bright.
    return QColor::fromHsv(hue, 150, 190);
}

} // namespace

QImage consultantPicture(const QString& name)
{
    QImage image(kPictureSize, kPictureSize, QImage::Format_RGB32);
    image.fill(colourFor(name));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    QFont font(QStringLiteral("DejaVu Sans"));
    // At 26 pixels on a 64-pixel square, two bold initials fit inside the picture.
    font.setPixelSize(26);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(image.rect(), Qt::AlignCenter, initialsOf(name));
    return image;
}

QImage silhouettePicture()
{
    QImage image(kPictureSize, kPictureSize, QImage::Format_RGB32);
    image.fill(QColor(0xE4, 0xE7, 0xEB));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0x8A, 0x93, 0x9E));
    // Head: a 24-pixel circle centred across the width, from y 8 to 32.
    painter.drawEllipse(QRectF(20, 8, 24, 24));
    QPainterPath shoulders;
    // Shoulders rise from the bottom corners, 8 pixels in from each side, to a top at y 36 in the
    // middle; closing the path seals them along the bottom edge.
    shoulders.moveTo(8, 64);
    shoulders.cubicTo(8, 40, 20, 36, 32, 36);
    shoulders.cubicTo(44, 36, 56, 40, 56, 64);
    shoulders.closeSubpath();
    painter.drawPath(shoulders);
    return image;
}

bool saveBitmapIfAbsent(const QImage& image, const QString& path, QStringList* created, QString* error)
{
    if (QFileInfo::exists(path))
        return true;
    // The format is given explicitly, so the file is BMP whatever its extension.
    if (!image.save(path, "BMP")) {
        if (error)
            *error = QStringLiteral("Cannot write %1").arg(QDir::toNativeSeparators(path));
        return false;
    }
    if (created)
        created->append(path);
    return true;
}

bool writeConsultantPictures(const QString& folder, QStringList* created, QString* error)
{
    if (!QDir().mkpath(folder)) {
        if (error)
            *error = QStringLiteral("Cannot create the folder %1").arg(QDir::toNativeSeparators(folder));
        return false;
    }
    // The absolute path makes the listed file names absolute.
    const QDir dir(QDir(folder).absolutePath());
    for (const DemoAgent& consultant : consultantsWithPictures()) {
        // Stops at the first picture that cannot be written; pictures saved before it stay and are
        // listed.
        if (!saveBitmapIfAbsent(consultantPicture(consultant.name), dir.filePath(consultant.photo), created,
                                error))
            return false;
    }
    return true;
}

} // namespace demodb
