/*
 * These tests check widgets::contrastRatio against the WCAG 2 contrast formula, and
 * widgets::cardTitleColor's choice of title colour for a card. Each test takes its cases from a
 * _data table. A title drawn with the board's default look gives way to the palette's text colour
 * when it stands too faint on the palette's base. A card with a colour of its own keeps its title
 * colour.
 */
#include "widgets/CardColors.h"
#include "widgets/KanbanCard.h"

#include <QTest>

using widgets::KanbanCard;

namespace {

// Only Base and Text are set; every other role keeps the default palette's colours.
QPalette paletteOf(const QColor& base, const QColor& text)
{
    QPalette palette;
    palette.setColor(QPalette::Base, base);
    palette.setColor(QPalette::Text, text);
    return palette;
}

const QPalette lightPalette = paletteOf(Qt::white, Qt::black);
const QPalette darkPalette = paletteOf(QColor(42, 42, 42), QColor(240, 240, 240));

} // namespace

class TestCardColors : public QObject
{
    Q_OBJECT

private slots:
    void contrastRatioFollowsWcag_data()
    {
        QTest::addColumn<QColor>("first");
        QTest::addColumn<QColor>("second");
        QTest::addColumn<double>("ratio");
        // Reference values of the WCAG 2 definition.
        QTest::newRow("black on white") << QColor(Qt::black) << QColor(Qt::white) << 21.0;
        QTest::newRow("white on black") << QColor(Qt::white) << QColor(Qt::black) << 21.0;
        QTest::newRow("the same colour") << QColor(0, 64, 128) << QColor(0, 64, 128) << 1.0;
        // Pure red has relative luminance 0.2126, so against white (luminance 1) the ratio is (1 +
        // 0.05) / (0.2126 + 0.05) = 3.998.
        QTest::newRow("red on white") << QColor(Qt::red) << QColor(Qt::white) << 3.998;
        // 0x77 is 119/255 = 0.467, which linearises to about 0.1845. That gives 1.05 / 0.2345 =
        // 4.478.
        QTest::newRow("grey 777 on white") << QColor(0x77, 0x77, 0x77) << QColor(Qt::white) << 4.478;
    }

    void contrastRatioFollowsWcag()
    {
        QFETCH(QColor, first);
        QFETCH(QColor, second);
        QFETCH(double, ratio);
        // The reference values are rounded to three decimals, hence the tolerance. On failure the
        // computed ratio is printed.
        QVERIFY2(qAbs(widgets::contrastRatio(first, second) - ratio) < 0.005,
                 qPrintable(QString::number(widgets::contrastRatio(first, second))));
    }

    void aTitleTooFaintOnTheBoardsOwnLookTakesThePalettesText_data()
    {
        QTest::addColumn<bool>("defaultLook");
        QTest::addColumn<QColor>("cardColor");
        QTest::addColumn<QColor>("titleColor");
        QTest::addColumn<QPalette>("palette");
        QTest::addColumn<QColor>("written");

        const QColor darkText = darkPalette.color(QPalette::Text);
        QTest::newRow("black title, light palette")
            << true << QColor() << QColor(Qt::black) << lightPalette << QColor(Qt::black);
        // On the dark base (luminance about 0.023), black reaches a contrast of only about 1.46,
        // so the palette's text colour is written instead.
        QTest::newRow("black title, dark palette")
            << true << QColor() << QColor(Qt::black) << darkPalette << darkText;
        QTest::newRow("navy title, dark palette")
            << true << QColor() << QColor(0, 0, 128) << darkPalette << darkText;
        // Red on the same base reaches about 3.59, so it stays; navy (about 1.12) and yellow on
        // white (about 1.07) are replaced.
        QTest::newRow("red title, dark palette: readable, kept")
            << true << QColor() << QColor(Qt::red) << darkPalette << QColor(Qt::red);
        QTest::newRow("yellow title, light palette")
            << true << QColor() << QColor(Qt::yellow) << lightPalette << QColor(Qt::black);
        // With defaultLook false, the title colour is kept even though black on the dark palette
        // is just as faint.
        QTest::newRow("card of its own colour keeps its title colour")
            << false << QColor(30, 30, 30) << QColor(Qt::black) << darkPalette << QColor(Qt::black);
    }

    void aTitleTooFaintOnTheBoardsOwnLookTakesThePalettesText()
    {
        QFETCH(bool, defaultLook);
        QFETCH(QColor, cardColor);
        QFETCH(QColor, titleColor);
        QFETCH(QPalette, palette);
        QFETCH(QColor, written);
        KanbanCard card;
        card.defaultLook = defaultLook;
        card.color = cardColor;
        card.titleColor = titleColor;

        // Only the card's look flag, colour and title colour are set before the choice is made.
        QCOMPARE(widgets::cardTitleColor(card, palette), written);
    }
};

QTEST_GUILESS_MAIN(TestCardColors)
#include "tst_cardcolors.moc"
