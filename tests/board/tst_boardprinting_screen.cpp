/*
 * Checks BoardPrinting on a real screen: the whole screen is copied to Kanban.bmp in the working
 * folder and placed on a landscape PDF page, and each print rewrites that bitmap. init makes a
 * fresh temporary working folder and shows a red window at a known place, then waits until the
 * screen really shows it. cleanup drops the window, working folder and temporary folder in the
 * reverse of init's order.
 */
#include "board/BoardPrinting.h"
#include "PdfPages.h"
#include "ScriptedDialogs.h"
#include "TestFiles.h"

#include <QDir>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Where the test window lies on the screen.
const QRect windowArea(100, 100, 400, 300);
// Lies inside windowArea, which spans 100 to 499 across and 100 to 399 down. It is used both on
// the screen and in the bitmap, whose pixels match the screen's from its top-left corner.
const QPoint insideWindow(300, 250);

// Grabs a single screen pixel, so a test can wait until a repaint has really reached the screen.
QColor screenColourAt(QPoint point)
{
    return QGuiApplication::primaryScreen()
        ->grabWindow(0, point.x(), point.y(), 1, 1)
        .toImage()
        .pixelColor(0, 0);
}

void paint(QWidget& window, Qt::GlobalColor colour)
{
    // The colour goes into a style sheet through its #rrggbb name, as the window's background.
    window.setStyleSheet(QStringLiteral("background: %1").arg(QColor(colour).name()));
}

} // namespace

// Runs on a real screen of 1280 by 1024 pixels.
class TestBoardPrintingScreen : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        m_folder.emplace();
        m_workingFolder.emplace(m_folder->path());
        m_window.emplace();
        m_window->setGeometry(windowArea);
        paint(*m_window, Qt::red);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(&*m_window));
        // A window that is exposed need not show its red on the screen yet, so the test polls the
        // pixel.
        QTRY_COMPARE(screenColourAt(insideWindow), QColor(Qt::red));
    }

    void cleanup()
    {
        m_window.reset();
        m_workingFolder.reset();
        m_folder.reset();
    }

    void printsTheWholeScreenOnALandscapePage()
    {
        testlib::ScriptedDialogs dialogs;
        platform::OutputChoice toFile;
        toFile.destination = platform::OutputDestination::File;
        toFile.fileName = "board.pdf";
        dialogs.answerOutputNext(toFile);

        BoardPrinting(*m_window).PrintTasks();

        const QImage bitmap("Kanban.bmp");
        // 1280 by 1024 is the whole screen's size, not the 400 by 300 window's.
        QCOMPARE(bitmap.size(), QSize(1280, 1024));
        QCOMPARE(bitmap.pixelColor(insideWindow), QColor(Qt::red));

        const auto info = testlib::pdfInfo("board.pdf");
        QCOMPARE(info.value("Pages"), QString("1"));
        QCOMPARE(info.value("Title"), QCoreApplication::applicationName());
        const QImage page = testlib::renderPdfPage("board.pdf", 96);
        QVERIFY(page.width() > page.height());

        // At 96 dots an inch a screen pixel at scale 0.7 is 0.7 dot: the screen is 896 by 717 dots,
        // a quarter inch (24 dots) from the paper's left and top edges, the window 280 by 210 dots
        // at 70 dots further right and down.
        const QRect screen = testlib::boundsOf(page, [](QRgb pixel) { return qGray(pixel) < 200; });
        QVERIFY2(testlib::closeTo(screen, QRect(24, 24, 896, 717)), qPrintable(QDebug::toString(screen)));
        // Keeps only strongly red pixels, which picks out the window within the screen's picture.
        const QRect window =
            testlib::boundsOf(page, [](QRgb pixel) { return qRed(pixel) > 200 && qGreen(pixel) < 60; });
        QVERIFY2(testlib::closeTo(window, QRect(94, 94, 280, 210)), qPrintable(QDebug::toString(window)));
    }

    void everyPrintRewritesThePictureAndCancelProducesNothing()
    {
        // A file that is no picture at all, so the red read afterwards proves that the print wrote
        // over it.
        QVERIFY(testlib::writeBytes("Kanban.bmp", "an older picture"));
        testlib::ScriptedDialogs dialogs;
        BoardPrinting printing(*m_window);

        printing.PrintTasks();
        QCOMPARE(QImage("Kanban.bmp").pixelColor(insideWindow), QColor(Qt::red));

        paint(*m_window, Qt::blue);
        // Waits until the blue reaches the screen before printing again; otherwise the second
        // bitmap could still be red.
        QTRY_COMPARE(screenColourAt(insideWindow), QColor(Qt::blue));
        printing.PrintTasks();
        QCOMPARE(QImage("Kanban.bmp").pixelColor(insideWindow), QColor(Qt::blue));

        QCOMPARE(dialogs.outputRequests().size(), 2);
        // No output choice is scripted here, and the test expects both requests to leave no PDF,
        // only the bitmap.
        QCOMPARE(QDir::current().entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                 QStringList{"Kanban.bmp"});
        // Printing leaves no child widgets behind on the window.
        QVERIFY(m_window->findChildren<QWidget*>().isEmpty());
        QVERIFY(dialogs.boxes().isEmpty());
    }

private:
    std::optional<QTemporaryDir> m_folder;
    std::optional<testlib::WorkingFolder> m_workingFolder;
    std::optional<QWidget> m_window;
};

QTEST_MAIN(TestBoardPrintingScreen)
#include "tst_boardprinting_screen.moc"
