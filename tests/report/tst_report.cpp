/*
 * Drives the report layer from a single placed bitmap up to a finished output. Report::printBitmap
 * positions and shrinks a picture into a Document's pages, and PdfRenderer writes those pages to a
 * file. ReportSystem::Execute ties this together: it asks the dialog seam where output should go,
 * raises OnBeforePrint and then OnPrint, and shows a status window while pages are made. In each
 * Execute test the scripted dialogs supply the output choice, so no real dialog opens. PDFs are
 * checked from outside, through testlib's page info and a page rendered at 100 dots an inch, and
 * cancels and failures must leave the folder as it was.
 */
#include "PdfPages.h"
#include "report/PdfRenderer.h"
#include "report/PreviewWindow.h"
#include "report/ReportSystem.h"
#include "ScriptedDialogs.h"
#include "TestFiles.h"

#include <QAction>
#include <QFile>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPrintPreviewWidget>
#include <QTemporaryDir>
#include <QTest>

#include <stdexcept>

using report::Document;
using report::Report;

namespace {

// Every layout here is landscape with quarter-inch margins. On A4 this puts the printable right
// edge at 11.44 inches and the bottom edge at 8.02 inches.
QPageLayout paperWithQuarterInchMargins(QPageSize::PageSizeId paper)
{
    return QPageLayout(QPageSize(paper), QPageLayout::Landscape, QMarginsF(0.25, 0.25, 0.25, 0.25),
                       QPageLayout::Inch);
}

// Black with a red top-left quarter, so that a mirrored or turned picture shows.
QImage quarteredBitmap(QSize size)
{
    // RGB32 has no alpha, so the whole bitmap is opaque black apart from the red quarter.
    QImage bitmap(size, QImage::Format_RGB32);
    bitmap.fill(Qt::black);
    QPainter(&bitmap).fillRect(QRect(QPoint(0, 0), size / 2), Qt::red);
    return bitmap;
}

// The thresholds allow for anti-aliasing and PDF rendering blurring the pure red.
bool isRed(QRgb pixel)
{
    return qRed(pixel) > 200 && qGreen(pixel) < 60 && qBlue(pixel) < 60;
}

// Anything noticeably darker than the white page counts as part of the picture.
bool isInk(QRgb pixel)
{
    return qGray(pixel) < 200;
}

// The first field of the page size is the width and the third is the height. A4 landscape gives
// 841.89 > 595.276, so it is landscape.
bool isLandscape(const QString& pageSize)
{
    // "841.89 x 595.276 pts (A4)"
    const QStringList parts = pageSize.split(QLatin1Char(' '));
    return parts.size() >= 3 && parts.at(0).toDouble() > parts.at(2).toDouble();
}

// The 0.001-inch tolerance matches the four-decimal expected values in the data rows.
bool near(const QRectF& actual, const QRectF& expected)
{
    const double tolerance = 0.001;
    return qAbs(actual.x() - expected.x()) < tolerance && qAbs(actual.y() - expected.y()) < tolerance &&
           qAbs(actual.width() - expected.width()) < tolerance &&
           qAbs(actual.height() - expected.height()) < tolerance;
}

QString describe(const QRectF& rect)
{
    return QStringLiteral("%1, %2, %3 x %4").arg(rect.x()).arg(rect.y()).arg(rect.width()).arg(rect.height());
}

platform::OutputChoice choose(platform::OutputDestination destination, const QString& fileName = QString())
{
    platform::OutputChoice choice;
    choice.destination = destination;
    choice.fileName = fileName;
    return choice;
}

} // namespace

class TestReport : public QObject
{
    Q_OBJECT

private slots:
    // Width in inches is pixels × scale / 96. For example, 1280 × 0.7 / 96 = 9.3333 and 1024 × 0.7
    // / 96 = 7.4667.
    void bitmapIsPlacedAndShrunkToThePrintableArea_data()
    {
        QTest::addColumn<QSize>("pixels");
        QTest::addColumn<QPointF>("position");
        QTest::addColumn<QSizeF>("scale");
        QTest::addColumn<double>("unitsFactor");
        QTest::addColumn<QRectF>("inches");

        // Qt gives A4 landscape as 11.69 by 8.27 inches; the printable area ends a quarter inch before
        // the right and bottom edges.
        QTest::newRow("fits: each pixel 0.7 / 96 inch")
            << QSize(1280, 1024) << QPointF(0.25, 0.25) << QSizeF(0.7, 0.7) << 1.0
            << QRectF(0.25, 0.25, 9.3333, 7.4667);
        QTest::newRow("scales of their own across and down")
            << QSize(960, 480) << QPointF(1, 2) << QSizeF(1, 0.5) << 1.0 << QRectF(1, 2, 10, 2.5);
        // 1920 pixels at 0.7 is 14 inches, but only 11.44 − 0.25 = 11.19 inches fit. Scaling by
        // 11.19 / 14 turns the height of 7.875 into 6.2944.
        QTest::newRow("too wide: shrunk to the right edge, proportions kept")
            << QSize(1920, 1080) << QPointF(0.25, 0.25) << QSizeF(0.7, 0.7) << 1.0
            << QRectF(0.25, 0.25, 11.19, 6.2944);
        // 1200 pixels at 0.7 is 8.75 inches, but only 8.02 − 0.25 = 7.77 fit. The width of 5.8333
        // is scaled by the same factor to 5.18.
        QTest::newRow("too high: shrunk to the bottom edge, proportions kept")
            << QSize(800, 1200) << QPointF(0.25, 0.25) << QSizeF(0.7, 0.7) << 1.0
            << QRectF(0.25, 0.25, 5.18, 7.77);
        // Positions are divided by unitsFactor, so 2.54 and 5.08 become 1 and 2 inches. The
        // picture's size is unaffected and stays 96 pixels at scale 1, that is 1 inch.
        QTest::newRow("position in centimetres")
            << QSize(96, 96) << QPointF(2.54, 5.08) << QSizeF(1, 1) << 2.54 << QRectF(1, 2, 1, 1);
    }

    void bitmapIsPlacedAndShrunkToThePrintableArea()
    {
        QFETCH(QSize, pixels);
        QFETCH(QPointF, position);
        QFETCH(QSizeF, scale);
        QFETCH(double, unitsFactor);
        QFETCH(QRectF, inches);

        // The document starts with no pages; the report gives it its first page, which these tests
        // read as pages.at(0).
        Document document{paperWithQuarterInchMargins(QPageSize::A4), {}};
        Report report(document, unitsFactor, [](int) {});
        report.printBitmap(position.x(), position.y(), scale.width(), scale.height(),
                           quarteredBitmap(pixels));

        // One page holding one item, whose placement is recorded in inches.
        QCOMPARE(document.pages.size(), 1);
        QCOMPARE(document.pages.at(0).size(), 1);
        const QRectF placed = document.pages.at(0).at(0).inches;
        QVERIFY2(near(placed, inches), qPrintable(describe(placed)));
    }

    void bitmapThatCannotBePrintedIsAnError_data()
    {
        QTest::addColumn<QImage>("bitmap");
        QTest::addColumn<double>("x");
        QTest::addColumn<double>("scale");

        QTest::newRow("no picture") << QImage() << 0.25 << 0.7;
        QTest::newRow("scale of nought") << quarteredBitmap(QSize(10, 10)) << 0.25 << 0.0;
        // The right printable edge on A4 landscape is 11.44 inches, so x = 11.5 leaves no room for
        // the picture.
        QTest::newRow("starts beyond the printable area") << quarteredBitmap(QSize(10, 10)) << 11.5 << 0.7;
    }

    void bitmapThatCannotBePrintedIsAnError()
    {
        QFETCH(QImage, bitmap);
        QFETCH(double, x);
        QFETCH(double, scale);

        Document document{paperWithQuarterInchMargins(QPageSize::A4), {}};
        Report report(document, 1, [](int) {});
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, report.printBitmap(x, 0.25, scale, scale, bitmap));
        // A failed printBitmap throws and adds nothing to the first page.
        QVERIFY(document.pages.at(0).isEmpty());
    }

    void pdfShowsTheBitmapWhereItWasPlaced()
    {
        QTemporaryDir folder;
        const QString fileName = folder.filePath("small page.pdf");
        Document document{paperWithQuarterInchMargins(QPageSize::A6), {}};
        Report report(document, 1, [](int) {});
        // 9.33 by 7.47 inches at this scale: more than the A6 page holds.
        report.printBitmap(0.25, 0.25, 0.7, 0.7, quarteredBitmap(QSize(1280, 1024)));
        report::PdfRenderer::write(document, fileName, "Board");

        const auto info = testlib::pdfInfo(fileName);
        QCOMPARE(info.value("Pages"), QString("1"));
        QCOMPARE(info.value("Title"), QString("Board"));
        QVERIFY2(isLandscape(info.value("Page size")), qPrintable(info.value("Page size")));

        const QImage page = testlib::renderPdfPage(fileName, 100);
        QVERIFY(!page.isNull());
        const QRect picture = testlib::boundsOf(page, isInk);
        // Shrunk by 3.63 / 7.47 to end a quarter inch above the bottom of the 4.13-inch-high page;
        // at 100 dots an inch the quarter-inch corner is at 25 dots.
        QVERIFY2(testlib::closeTo(picture, QRect(25, 25, 454, 363)), qPrintable(QDebug::toString(picture)));
        // Red at the top-left and black at the bottom-right show the picture was neither mirrored
        // nor turned.
        QVERIFY(isRed(page.pixel(picture.topLeft() + QPoint(5, 5))));
        QVERIFY(!isRed(page.pixel(picture.bottomRight() - QPoint(5, 5))));
    }

    void executeProducesTheChosenFile()
    {
        QTemporaryDir folder;
        QWidget owner;
        testlib::ScriptedDialogs dialogs;
        // The file name is given without an extension, and the check below finds tasks.pdf.
        dialogs.answerOutputNext(choose(platform::OutputDestination::File, folder.filePath("tasks")));

        report::ReportSystem system;
        // The PdfRenderer is made on the system so that a File destination can be written; the
        // preview test makes none.
        report::PdfRenderer pdf(system);
        QStringList events;
        // Reads the status window's title and label while OnPrint runs, so the events record what
        // was shown for each page.
        const auto status = [&] {
            const auto* window = owner.findChild<QWidget*>("ReportStatus");
            const auto* text = window ? window->findChild<QLabel*>() : nullptr;
            return text ? window->windowTitle() + ": " + text->text() : QString("no status window");
        };
        system.OnBeforePrint = [&] {
            events << "before print";
            // The orientation is set in OnBeforePrint, before any page is made, and the finished
            // PDF is landscape.
            system.setOrientation(QPageLayout::Landscape);
        };
        system.OnPrint = [&](Report& report) {
            events << status();
            report.printBitmap(0.25, 0.25, 1, 1, quarteredBitmap(QSize(96, 96)));
            report.newPage();
            events << status();
        };

        QVERIFY(system.Execute(&owner));

        QCOMPARE(dialogs.outputRequests().size(), 1);
        const platform::OutputRequest& request = dialogs.outputRequests().at(0);
        QCOMPARE(request.title, QString("Output Options"));
        QCOMPARE(request.owner, &owner);
        QCOMPARE(request.formats.size(), 1);
        QCOMPARE(request.formats.at(0).name, QString("Adobe Acrobat (PDF)"));
        QCOMPARE(request.formats.at(0).pattern, QString("*.pdf"));
        // The status moves to page 2 after newPage. No status window is left once Execute returns.
        QCOMPARE(events, QStringList({"before print", "Report Status: Generating page 1",
                                      "Report Status: Generating page 2"}));
        QCOMPARE(owner.findChild<QWidget*>("ReportStatus"), nullptr);

        const auto info = testlib::pdfInfo(folder.filePath("tasks.pdf"));
        QCOMPARE(info.value("Pages"), QString("2"));
        // No title was given, so the PDF takes the application's name.
        QCOMPARE(info.value("Title"), QCoreApplication::applicationName());
        QVERIFY2(isLandscape(info.value("Page size")), qPrintable(info.value("Page size")));
    }

    // A picture wider than the paper stops a quarter inch before its right edge, whatever the paper.
    void aWidePictureInAFileKeepsTheRightMargin_data()
    {
        QTest::addColumn<bool>("landscape");
        QTest::newRow("landscape") << true;
        QTest::newRow("portrait") << false;
    }

    void aWidePictureInAFileKeepsTheRightMargin()
    {
        QFETCH(bool, landscape);
        QTemporaryDir folder;
        testlib::ScriptedDialogs dialogs;
        dialogs.answerOutputNext(choose(platform::OutputDestination::File, folder.filePath("wide.pdf")));
        report::ReportSystem system;
        report::PdfRenderer pdf(system);
        system.OnBeforePrint = [&] {
            system.setOrientation(landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
        };
        system.OnPrint = [](Report& report) {
            report.printBitmap(0.25, 0.25, 0.7, 0.7, quarteredBitmap({1920, 1080}));
        };

        QVERIFY(system.Execute(nullptr));

        const QImage page = testlib::renderPdfPage(folder.filePath("wide.pdf"), 100);
        QVERIFY(!page.isNull());
        QCOMPARE(page.width() > page.height(), landscape);
        const QRect picture = testlib::boundsOf(page, isInk);
        // At 100 dots an inch a quarter inch is 25 dots; the picture keeps its proportions.
        const int width = page.width() - 50;
        const QRect withinMargins(25, 25, width, width * 1080 / 1920);
        QVERIFY2(testlib::closeTo(picture, withinMargins),
                 qPrintable(QDebug::toString(picture) + " on " + QDebug::toString(page.size())));
        QVERIFY(isRed(page.pixel(picture.topLeft() + QPoint(5, 5))));
    }

    void cancelProducesNothing()
    {
        QTemporaryDir folder;
        testlib::ScriptedDialogs dialogs;
        // An empty answer is a cancel: Execute returns false, neither event is raised, and no file
        // appears.
        dialogs.answerOutputNext(std::nullopt);
        report::ReportSystem system;
        report::PdfRenderer pdf(system);
        bool eventRaised = false;
        system.OnBeforePrint = [&] { eventRaised = true; };
        system.OnPrint = [&](Report&) { eventRaised = true; };

        QVERIFY(!system.Execute(nullptr));
        QCOMPARE(dialogs.outputRequests().size(), 1);
        QVERIFY(!eventRaised);
        QVERIFY(QDir(folder.path()).isEmpty());
    }

    void failureWritesNothing_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<bool>("printFails");
        QTest::addColumn<QString>("errorStart");

        // In the first row OnPrint throws. In the second the target folder is missing, so the
        // error comes from writing and begins "The file ".
        QTest::newRow("print event fails") << "tasks.pdf" << true << "The picture could not be read.";
        QTest::newRow("folder does not exist") << "missing/tasks.pdf" << false << "The file ";
    }

    void failureWritesNothing()
    {
        QFETCH(QString, fileName);
        QFETCH(bool, printFails);
        QFETCH(QString, errorStart);

        QTemporaryDir folder;
        const QString earlier = folder.filePath("tasks.pdf");
        // An earlier file with the same name is already in place, to show that a failure leaves it
        // as it was and adds no other file.
        QVERIFY(testlib::writeBytes(earlier, "earlier report"));
        QWidget owner;
        testlib::ScriptedDialogs dialogs;
        dialogs.answerOutputNext(choose(platform::OutputDestination::File, folder.filePath(fileName)));
        report::ReportSystem system;
        report::PdfRenderer pdf(system);
        system.OnPrint = [&](Report& report) {
            if (printFails)
                throw std::runtime_error("The picture could not be read.");
            report.printBitmap(0.25, 0.25, 1, 1, quarteredBitmap(QSize(96, 96)));
        };

        try {
            system.Execute(&owner);
            // Execute has to throw; getting past it means no error was raised.
            QFAIL("no error raised");
        } catch (const std::runtime_error& error) {
            QVERIFY2(QString(error.what()).startsWith(errorStart), error.what());
        }
        QCOMPARE(owner.findChild<QWidget*>("ReportStatus"), nullptr);
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot),
                 QStringList{"tasks.pdf"});
        QFile file(earlier);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("earlier report"));
    }

    void previewShowsTheReportAtFullSize()
    {
        QWidget owner;
        testlib::ScriptedDialogs dialogs;
        dialogs.answerOutputNext(choose(platform::OutputDestination::Preview));
        report::ReportSystem system;
        system.OnBeforePrint = [&] { system.setOrientation(QPageLayout::Landscape); };
        system.OnPrint = [](Report& report) {
            report.printBitmap(0.25, 0.25, 0.7, 0.7, quarteredBitmap({640, 480}));
        };

        QVERIFY(system.Execute(&owner));

        // QPointer clears itself when the preview is deleted, so the final check shows that
        // closing the preview destroys it.
        const QPointer<report::PreviewWindow> preview = owner.findChild<report::PreviewWindow*>();
        QVERIFY(preview);
        QCOMPARE(preview->windowTitle(), QString("Report Preview"));
        QVERIFY(preview->isVisible());
        const auto* view = preview->pages();
        // The preview may count its pages only after events have run, so the test waits for the
        // count.
        QTRY_COMPARE(view->pageCount(), 1);
        QCOMPARE(view->zoomFactor(), 1.0);
        QCOMPARE(view->orientation(), QPageLayout::Landscape);
        // Printing from the preview would bypass the output dialog, so it offers none.
        for (const QAction* action : preview->findChildren<QAction*>())
            QVERIFY2(!action->text().contains("Print", Qt::CaseInsensitive), qPrintable(action->text()));
        preview->close();
        QTRY_VERIFY(!preview);
    }
};

QTEST_MAIN(TestReport)
#include "tst_report.moc"
