// Text colours chosen for a fill: readable (WCAG AA) wherever a fill and a wished-for colour meet.

#include "platformgui/ReadableColors.h"

#include <QTest>

using platform::contrastRatio;
using platform::minimumTextContrast;

namespace {

// These are the window fills the tint rows use as a light and a dark background.
const QColor lightWindow(0xef, 0xef, 0xef); // Fusion's
const QColor darkWindow(0x22, 0x20, 0x20);  // qt6ct's "darker"
const QColor darkBase(0x3d, 0x3d, 0x3d);
// White does not reach the contrast minimum on this blue, so both tables expect the answer to go
// darker.
const QColor updaterBlue(0x00, 0x80, 0xff);

// Both data tables start with these two columns, then add a column of their own.
void addFillAndPreferredColumns()
{
    QTest::addColumn<QColor>("fill");
    QTest::addColumn<QColor>("preferred");
}

} // namespace

class TestReadableColors : public QObject
{
    Q_OBJECT

private slots:
    void textColorKeepsAReadableColourElseTakesBlackOrWhite_data()
    {
        addFillAndPreferredColumns();
        QTest::addColumn<QColor>("chosen");
        // A preferred colour that already reaches minimumTextContrast on the fill is kept.
        // Otherwise black or white is returned; for example, white on the updater's blue gives
        // black.
        QTest::newRow("black on white stays") << QColor(Qt::white) << QColor(Qt::black) << QColor(Qt::black);
        QTest::newRow("white on a dark base stays") << darkBase << QColor(Qt::white) << QColor(Qt::white);
        QTest::newRow("a dark palette's white on a white box")
            << QColor(Qt::white) << QColor(Qt::white) << QColor(Qt::black);
        QTest::newRow("a dark palette's white on light grey")
            << QColor(0xe4, 0xe4, 0xe4) << QColor(Qt::white) << QColor(Qt::black);
        QTest::newRow("navy on a dark base") << darkBase << QColor(0, 0, 128) << QColor(Qt::white);
        QTest::newRow("white on the updater's blue") << updaterBlue << QColor(Qt::white) << QColor(Qt::black);
        QTest::newRow("white on a green column header")
            << QColor(0, 234, 117) << QColor(Qt::white) << QColor(Qt::black);
    }

    void textColorKeepsAReadableColourElseTakesBlackOrWhite()
    {
        QFETCH(QColor, fill);
        QFETCH(QColor, preferred);
        QFETCH(QColor, chosen);
        const QColor written = platform::readableTextColor(fill, preferred);
        QCOMPARE(written, chosen);
        // Whatever is chosen, its contrast with the fill must meet the minimum.
        QVERIFY(contrastRatio(written, fill) >= minimumTextContrast);
    }

    void tintKeepsTheHueAndMovesNoFurtherThanNeeded_data()
    {
        addFillAndPreferredColumns();
        QTest::addColumn<bool>("darker");
        QTest::newRow("red on a light window") << lightWindow << QColor(Qt::red) << true;
        QTest::newRow("red on a dark window") << darkWindow << QColor(Qt::red) << false;
        QTest::newRow("green on the composer's blue")
            << QColor(0x41, 0x67, 0x92) << QColor(0, 255, 0) << false;
        QTest::newRow("orange on the calendar's today")
            << QColor(0x00, 0x72, 0xc6) << QColor(0xff, 0x80, 0x40) << false;
        QTest::newRow("blue on the calendar's grey")
            << QColor(0x25, 0x25, 0x25) << QColor(0x42, 0x8c, 0xdf) << false;
        QTest::newRow("white on the updater's blue, which only darkens")
            << updaterBlue << QColor(Qt::white) << true;
    }

    void tintKeepsTheHueAndMovesNoFurtherThanNeeded()
    {
        QFETCH(QColor, fill);
        QFETCH(QColor, preferred);
        QFETCH(bool, darker);
        // Every row starts unreadable, so readableTint has to move the colour.
        QVERIFY(contrastRatio(preferred, fill) < minimumTextContrast);

        const QColor tint = platform::readableTint(fill, preferred);

        const double contrast = contrastRatio(tint, fill);
        QVERIFY2(contrast >= minimumTextContrast, qPrintable(tint.name()));
        // The 0.1 ceiling checks that the tint stops as soon as it is readable, instead of going
        // all the way to black or white.
        QVERIFY2(contrast < minimumTextContrast + 0.1, qPrintable(QString::number(contrast)));
        // A lower lightness means the tint was darkened, which must match the row's darker flag.
        QCOMPARE(tint.lightness() < preferred.lightness(), darker);
        // QColor::hsvHue is -1 for greys and white, so hue is compared only for coloured inputs. A
        // drift of up to 2 degrees is allowed for rounding.
        if (preferred.hsvSaturation() > 0)
            QVERIFY2(qAbs(tint.hsvHue() - preferred.hsvHue()) <= 2, qPrintable(tint.name()));
    }

    void aReadableColourIsItsOwnTint()
    {
        // A preferred colour that already reads on the fill comes back unchanged.
        QCOMPARE(platform::readableTint(darkWindow, QColor(0, 206, 206)), QColor(0, 206, 206));
    }

    void hintsAreFainterThanTextButReadable_data()
    {
        QTest::addColumn<QColor>("fill");
        QTest::addColumn<QColor>("text");
        QTest::newRow("light box") << QColor(Qt::white) << QColor(Qt::black);
        QTest::newRow("read-only grey box") << QColor(0xe4, 0xe4, 0xe4) << QColor(Qt::black);
        QTest::newRow("dark box") << darkBase << QColor(Qt::white);
    }

    void hintsAreFainterThanTextButReadable()
    {
        QFETCH(QColor, fill);
        QFETCH(QColor, text);
        const QColor hint = platform::readableHintColor(fill, text);
        QVERIFY2(contrastRatio(hint, fill) >= minimumTextContrast, qPrintable(hint.name()));
        // The hint must stay at least 2 below the text's contrast with the fill while still
        // meeting the minimum.
        QVERIFY2(contrastRatio(hint, fill) < contrastRatio(text, fill) - 2, qPrintable(hint.name()));
    }

    void anUnreadableTextGivesNoFainterHint()
    {
        // Light grey text on white is already below the minimum, so there is no fainter readable
        // hint and the text colour itself is returned.
        QCOMPARE(platform::readableHintColor(QColor(Qt::white), QColor(0xc0, 0xc0, 0xc0)),
                 QColor(0xc0, 0xc0, 0xc0));
    }
};

QTEST_APPLESS_MAIN(TestReadableColors)
#include "tst_readablecolors.moc"
