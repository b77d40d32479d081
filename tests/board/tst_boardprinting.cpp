/*
 * Checks BoardPrinting where no screen picture can be had. The board widget's own image becomes
 * Kanban.bmp in the working folder and then goes onto a one-page PDF. A bitmap that cannot be
 * written, or a board with nothing to picture, ends in one error box and no output dialog. Each
 * test works in a temporary folder made the working folder, and scripted dialogs answer and record
 * the boxes and output requests.
 */
#include "board/BoardPrinting.h"
#include "PdfPages.h"
#include "platform/UncaughtErrors.h"
#include "ScriptedDialogs.h"
#include "TestFiles.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

// Runs on the minimal platform, which gives no picture of its screen, as a Wayland session does not:
// the board window stands in for it.
class TestBoardPrinting : public QObject
{
    Q_OBJECT

private slots:
    void boardStandsInWhereTheScreenCannotBeCopied()
    {
        // Confirms the premise before printing: on this platform a grab of the whole screen comes
        // back empty.
        QVERIFY(QGuiApplication::primaryScreen()->grabWindow(0).isNull());
        QTemporaryDir folder;
        testlib::WorkingFolder workingFolder(folder.path());
        QWidget board;
        board.setStyleSheet("background: red");
        board.resize(300, 200);
        testlib::ScriptedDialogs dialogs;
        platform::OutputChoice toFile;
        toFile.destination = platform::OutputDestination::File;
        toFile.fileName = "board.pdf";
        dialogs.answerOutputNext(toFile);

        BoardPrinting(board).PrintTasks();

        // The bitmap has the board's own 300 by 200 pixels, not a screen's size.
        QCOMPARE(QImage("Kanban.bmp").size(), QSize(300, 200));
        QCOMPARE(testlib::pdfInfo("board.pdf").value("Pages"), QString("1"));
        // At 96 dots an inch a screen pixel at scale 0.7 is 0.7 dot: the picture is 210 by 140 dots,
        // a quarter inch (24 dots) from the paper's left and top edges.
        const QImage page = testlib::renderPdfPage("board.pdf", 96);
        // Every pixel darker than grey 200 counts as picture, so the white paper falls outside the
        // bounds.
        const QRect picture = testlib::boundsOf(page, [](QRgb pixel) { return qGray(pixel) < 200; });
        QVERIFY2(testlib::closeTo(picture, QRect(24, 24, 210, 140)), qPrintable(QDebug::toString(picture)));
        QCOMPARE(QColor(page.pixel(picture.center())), QColor(Qt::red));
        QVERIFY(dialogs.boxes().isEmpty());
    }

    void pictureThatCannotBeWrittenIsReportedAndNoReportRuns_data()
    {
        QTest::addColumn<QString>("obstacle");
        QTest::addColumn<QSize>("boardSize");
        QTest::addColumn<QString>("errorStart");

        QTest::newRow("read-only working folder")
            << "read-only" << QSize(300, 200) << "Kanban.bmp could not be written: ";
        QTest::newRow("Kanban.bmp taken by a folder")
            << "folder" << QSize(300, 200) << "Kanban.bmp could not be written: ";
        QTest::newRow("nothing to picture")
            << "" << QSize(0, 0) << "The screen could not be copied for printing.";
    }

    void pictureThatCannotBeWrittenIsReportedAndNoReportRuns()
    {
        QFETCH(QString, obstacle);
        QFETCH(QSize, boardSize);
        QFETCH(QString, errorStart);

        QTemporaryDir folder;
        if (obstacle == "read-only") {
            // Skipped for root, whose writes ignore the folder's permissions, so nothing would
            // fail.
            if (::geteuid() == 0)
                QSKIP("root writes to a read-only folder all the same");
            QVERIFY(QFile::setPermissions(folder.path(), QFile::ReadOwner | QFile::ExeOwner));
        } else if (obstacle == "folder") {
            // A folder under the bitmap's name makes writing the file fail while the working
            // folder itself stays writable.
            QVERIFY(QDir(folder.path()).mkdir("Kanban.bmp"));
        }
        testlib::WorkingFolder workingFolder(folder.path());
        QWidget board;
        // In the third row the board is 0 by 0, and the expected message then speaks of a screen
        // that could not be copied.
        board.resize(boardSize);
        testlib::ScriptedDialogs dialogs;
        BoardPrinting printing(board);

        QVERIFY(!platform::runReportingErrors([&] { printing.PrintTasks(); }));

        QCOMPARE(dialogs.boxes().size(), 1);
        QCOMPARE(dialogs.boxes().at(0).kind, platform::BoxKind::Error);
        QVERIFY2(dialogs.texts().at(0).startsWith(errorStart), qPrintable(dialogs.texts().at(0)));
        // No output request means the print stopped before any report dialog was asked for.
        QVERIFY(dialogs.outputRequests().isEmpty());
        // Gives write permission back so the temporary folder can delete itself and what it holds.
        QFile::setPermissions(folder.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
};

int main(int argc, char** argv)
{
    // Set before QApplication is built, because the platform plugin is chosen when it is
    // constructed.
    qputenv("QT_QPA_PLATFORM", "minimal");
    QApplication app(argc, argv);
    TestBoardPrinting test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_boardprinting.moc"
