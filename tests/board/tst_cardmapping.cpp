/*
 * Checks how a task row becomes a KanbanCard and how CardPictures makes card thumbnails. Each row
 * is built as a one-row SELECT of bound values on an in-memory SQLite connection, which
 * initTestCase opens. It is then read through a QueryRowCursor and TaskCardFields, as the board
 * reads its rows. The pictures are red bitmaps written into a temporary program folder and its
 * gallery, so fitting and centring can be checked by where the red lies on the 35 by 35 thumbnail.
 */
#include "board/CardMapping.h"
#include "platform/RowCursor.h"
#include "TestFiles.h"
#include "widgets/KanbanCard.h"

#include <QImage>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The card made from a row holding values, read as the board reads its rows: through a driver's cursor.
widgets::KanbanCard mapped(const QVariantMap& values, board::CardPictures& pictures,
                           const QString& galleryHome)
{
    // The connection initTestCase opened; that slot runs before every test, so the connection
    // exists here.
    QSqlDatabase db = QSqlDatabase::database(QStringLiteral("rows"));
    QStringList fields;
    for (auto value = values.cbegin(); value != values.cend(); ++value)
        fields.append(QStringLiteral("? AS %1").arg(value.key()));
    QSqlQuery query(db);
    query.setForwardOnly(true);
    query.prepare(QStringLiteral("SELECT ") + fields.join(QLatin1String(", ")));
    for (const QVariant& value : values)
        query.addBindValue(value);
    widgets::KanbanCard card;
    // If the statement fails, or no row comes back, the default card is returned, and the checks
    // then fail on its values.
    if (!query.exec())
        return card;
    platform::QueryRowCursor row(query);
    const board::TaskCardFields at(row);
    if (row.next())
        board::KBDBAdapterFieldsToItem(row, at, card, pictures, galleryHome);
    return card;
}

bool savePicture(const QString& path, int width, int height)
{
    QImage picture(width, height, QImage::Format_RGB32);
    picture.fill(Qt::red);
    return picture.save(path, "BMP");
}

bool isRed(const QImage& image, int x, int y)
{
    return image.pixelColor(x, y) == QColor(Qt::red);
}

// A program folder with people2.bmp (square) and a gallery holding wide.bmp, tall.bmp, square.bmp
// and broken.bmp, which is no picture at all.
struct PictureFolders
{
    PictureFolders()
    {
        // Stops at the first step that fails, and ready tells the test whether the folders are
        // usable. broken.bmp holds text rather than a bitmap, to give a picture file that cannot
        // be read.
        ready = QDir(folder.path()).mkdir("gallery") &&
                savePicture(programFolder() + "people2.bmp", 10, 10) &&
                savePicture(galleryHome() + "wide.bmp", 70, 35) &&
                savePicture(galleryHome() + "tall.bmp", 35, 70) &&
                savePicture(galleryHome() + "square.bmp", 20, 20) &&
                testlib::writeBytes(galleryHome() + "broken.bmp", "BM not a picture");
    }
    QString programFolder() const { return folder.path() + '/'; }
    QString galleryHome() const { return folder.path() + "/gallery/"; }

    QTemporaryDir folder;
    bool ready = false;
};

} // namespace

class TestCardMapping : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("rows"));
        db.setDatabaseName(QStringLiteral(":memory:"));
        QVERIFY(db.open());
    }

    void colourFlagsAndMarkerComeFromTheRow_data()
    {
        QTest::addColumn<QVariant>("background");
        QTest::addColumn<bool>("defaultLook");
        QTest::newRow("-1 keeps the board's look") << QVariant(-1) << true;
        // A QVariant of int type with no value binds as NULL.
        QTest::newRow("NULL, no colour stored, keeps it too") << QVariant(QMetaType::fromType<int>()) << true;
        QTest::newRow("a colour colours the card") << QVariant(15780262) << false;
        QTest::newRow("black is a colour too") << QVariant(0) << false;
    }

    void colourFlagsAndMarkerComeFromTheRow()
    {
        QFETCH(QVariant, background);
        QFETCH(bool, defaultLook);
        board::CardPictures pictures(QDir::tempPath() + '/');
        const widgets::KanbanCard card = mapped({{"KBTextBGColor", background},
                                                 {"KBItemExpanded", false},
                                                 {"KBItemExpandable", true},
                                                 {"KBBitmapName", "  Alice Brennan "},
                                                 {"KBTitleColor", 8388608},
                                                 {"KBMarkerColor", 4095231},
                                                 {"KBMarkerSize", 9},
                                                 {"KBBitmap", "  "}},
                                                pictures, QString());
        QCOMPARE(card.defaultLook, defaultLook);
        const int stored = background.toInt();
        if (!defaultLook)
            QCOMPARE(card.color, QColor(stored & 0xFF, (stored >> 8) & 0xFF, (stored >> 16) & 0xFF));
        QCOMPARE(card.expanded, false);
        QCOMPARE(card.expandable, true);
        // The blanks around the stored name are trimmed away.
        QCOMPARE(card.pictureName, QString("Alice Brennan"));
        QCOMPARE(card.titleColor, QColor(0, 0, 128));
        QCOMPARE(card.markerColor, QColor(255, 124, 62));
        QCOMPARE(card.markerSize, 3);
        // A KBBitmap of blanks only gives a card without a picture.
        QVERIFY(card.picture.isNull());
    }

    void picturesAreFittedAndCentredOnWhite_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QRect>("red");
        // Fitting keeps the proportions: 70 by 35 scales to 35 by 17 and is centred with (35 - 17)
        // / 2 = 9 white rows above it. The tall picture is the same turned on its side.
        QTest::newRow("70 x 35") << "wide.bmp" << QRect(0, 9, 35, 17);
        QTest::newRow("35 x 70") << "tall.bmp" << QRect(9, 0, 17, 35);
        QTest::newRow("square") << "square.bmp" << QRect(0, 0, 35, 35);
        // nobody.bmp is not in the gallery, so the program folder's square people2.bmp fills the
        // thumbnail.
        QTest::newRow("missing: the program folder's people2.bmp") << "nobody.bmp" << QRect(0, 0, 35, 35);
    }

    void picturesAreFittedAndCentredOnWhite()
    {
        QFETCH(QString, file);
        QFETCH(QRect, red);
        PictureFolders folders;
        QVERIFY(folders.ready);
        board::CardPictures pictures(folders.programFolder());
        const QImage thumbnail = pictures.CardThumbnail(folders.galleryHome(), file).toImage();
        QCOMPARE(thumbnail.size(), QSize(35, 35));
        // Red at both corners of the expected rectangle, and white just outside its top, bottom
        // and left edges, pin down its place. Edges lying on the thumbnail's border have nothing
        // outside them to check.
        QVERIFY(isRed(thumbnail, red.left(), red.top()) && isRed(thumbnail, red.right(), red.bottom()));
        if (red.top() > 0)
            QCOMPARE(thumbnail.pixelColor(red.left(), red.top() - 1), QColor(Qt::white));
        if (red.bottom() < 34)
            QCOMPARE(thumbnail.pixelColor(red.left(), red.bottom() + 1), QColor(Qt::white));
        if (red.left() > 0)
            QCOMPARE(thumbnail.pixelColor(red.left() - 1, red.top()), QColor(Qt::white));
    }

    void aGalleryWithoutSeparatorFallsBack()
    {
        PictureFolders folders;
        QVERIFY(folders.ready);
        // people2.bmp is made tall here so that the shapes tell the two pictures apart. A
        // thumbnail red at (17, 0) and white at (0, 17) is tall; wide.bmp would give the reverse.
        QVERIFY(savePicture(folders.programFolder() + "people2.bmp", 35, 70));
        board::CardPictures pictures(folders.programFolder());
        QString gallery = folders.galleryHome();
        // With the trailing separator gone, the test expects the fallback picture rather than
        // wide.bmp.
        gallery.chop(1);
        const QImage thumbnail = pictures.CardThumbnail(gallery, "wide.bmp").toImage();
        QVERIFY(isRed(thumbnail, 17, 0) && !isRed(thumbnail, 0, 17));
    }

    void anUnreadablePictureLeavesTheCardWithoutOne()
    {
        PictureFolders folders;
        QVERIFY(folders.ready);
        board::CardPictures pictures(folders.programFolder());
        // An unreadable gallery picture gives a null thumbnail, with no fallback, while a readable
        // one from the same gallery still works.
        QVERIFY(pictures.CardThumbnail(folders.galleryHome(), "broken.bmp").isNull());
        QVERIFY(!pictures.CardThumbnail(folders.galleryHome(), "square.bmp").isNull());

        QVERIFY(QFile::remove(folders.programFolder() + "people2.bmp"));
        // Once the fallback is gone as well, a missing picture also gives a null thumbnail.
        QVERIFY(pictures.CardThumbnail(folders.galleryHome(), "nobody.bmp").isNull());
    }

    void eachPictureIsReadOncePerLoad()
    {
        PictureFolders folders;
        QVERIFY(folders.ready);
        board::CardPictures pictures(folders.programFolder());
        const QPixmap first = pictures.CardThumbnail(folders.galleryHome(), "wide.bmp");
        // The same cacheKey shows that the second call handed back the cached pixmap instead of
        // reading the file again.
        QCOMPARE(pictures.CardThumbnail(folders.galleryHome(), "wide.bmp").cacheKey(), first.cacheKey());

        // The next load sees the file as it is now.
        QVERIFY(savePicture(folders.galleryHome() + "wide.bmp", 35, 70));
        // The file is tall now, yet the cache still gives the wide thumbnail until clear() empties
        // it.
        QCOMPARE(pictures.CardThumbnail(folders.galleryHome(), "wide.bmp").cacheKey(), first.cacheKey());
        pictures.clear();
        const QImage reread = pictures.CardThumbnail(folders.galleryHome(), "wide.bmp").toImage();
        QVERIFY(isRed(reread, 17, 0) && !isRed(reread, 0, 17));
    }
};

QTEST_MAIN(TestCardMapping)
#include "tst_cardmapping.moc"
