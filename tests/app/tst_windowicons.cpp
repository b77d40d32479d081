/*
 * Checks that each of the two programs, started from a laid-out demo folder, gives its X window an
 * icon matching its menu entry's SVG. The test finds the program's window by title through
 * xwininfo and reads its _NET_WM_ICON through xprop. It keeps the widest picture in that property,
 * renders the SVG at that size and counts the pixels that differ beyond a small tolerance.
 * initTestCase must run first: it copies both executables into a temporary folder and has the demo
 * database tool lay that folder out. Each row then runs its program there with its own
 * XDG_RUNTIME_DIR.
 */
#include "ProgramRuns.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSvgRenderer>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The X window titled title, as xwininfo lists it; empty while there is none.
QString windowTitled(const QString& title)
{
    const testlib::ProgramRun tree =
        testlib::runProgram(QStringLiteral("xwininfo"), {QStringLiteral("-root"), QStringLiteral("-tree")});
    // Matches a tree line such as `  0x1a00004 "Title": ...` with the hex id in lowercase. The
    // title is escaped so that characters like parentheses match literally, and only the first
    // match counts.
    const QRegularExpression line(
        QStringLiteral("^\\s*(0x[0-9a-f]+) \"%1\":").arg(QRegularExpression::escape(title)),
        QRegularExpression::MultilineOption);
    // An unmatched capture is an empty string, which the caller's wait takes as no window yet.
    return line.match(tree.out).captured(1);
}

// The largest picture of a window's _NET_WM_ICON: width, height, then each pixel as ARGB.
QImage largestIcon(const QString& window)
{
    // -len raises xprop's output limit so that a large icon is read whole. The 32c format with
    // =$0+ prints every value as a decimal, comma-separated after one equals sign.
    const testlib::ProgramRun property =
        testlib::runProgram(QStringLiteral("xprop"),
                            {QStringLiteral("-len"), QStringLiteral("4000000"), QStringLiteral("-id"), window,
                             QStringLiteral("-notype"), QStringLiteral("-f"), QStringLiteral("_NET_WM_ICON"),
                             QStringLiteral("32c"), QStringLiteral("=$0+"), QStringLiteral("_NET_WM_ICON")});
    // Everything after the first '=' is the value list. Output without '=' gives an empty list and
    // so a null image.
    const QString values = property.out.section(QLatin1Char('='), 1);
    QList<quint32> numbers;
    for (const QString& value : values.split(QLatin1Char(','), Qt::SkipEmptyParts))
        numbers.append(value.trimmed().toUInt());
    QImage largest;
    // The property holds pictures one after another, each as a width, a height and width*height
    // pixels. For example 16,16 followed by 256 values, then 48,48 followed by 2304 values gives
    // two pictures.
    for (qsizetype at = 0; at + 2 <= numbers.size();) {
        const int width = int(numbers.at(at));
        const int height = int(numbers.at(at + 1));
        at += 2;
        // A zero size, or a picture that runs past the list, returns a null image even when
        // earlier pictures were whole.
        if (width <= 0 || height <= 0 || at + qsizetype(width) * height > numbers.size())
            return {};
        QImage image(width, height, QImage::Format_ARGB32);
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x)
                image.setPixel(x, y, numbers.at(at++));
        }
        // Only width is compared, so of two pictures with equal width the first is kept.
        if (image.width() > largest.width())
            largest = image;
    }
    return largest;
}

// Renders the SVG scaled to size over transparency, then converts from premultiplied to straight
// ARGB so its pixels compare like the icon's.
QImage drawnFrom(const QString& svg, const QSize& size)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QSvgRenderer renderer(svg);
    QPainter painter(&image);
    renderer.render(&painter);
    painter.end();
    return image.convertToFormat(QImage::Format_ARGB32);
}

// How many pixels differ by more than a rounding step in any channel.
int differingPixels(const QImage& first, const QImage& second)
{
    int differing = 0;
    for (int y = 0; y < first.height(); ++y) {
        for (int x = 0; x < first.width(); ++x) {
            const QColor a = first.pixelColor(x, y);
            const QColor b = second.pixelColor(x, y);
            if (qAbs(a.alpha() - b.alpha()) > 2 ||
                (a.alpha() > 16 && (qAbs(a.red() - b.red()) > 8 || qAbs(a.green() - b.green()) > 8 ||
                                    qAbs(a.blue() - b.blue()) > 8)))
                ++differing;
        }
    }
    return differing;
}

} // namespace

// Starts both real programs on an X server from a demo folder and reads the icon their window gives
// the task bar and the window list: it is the picture of their menu entry.
class TestWindowIcons : public QObject
{
    Q_OBJECT

private:
    // Both programs are copied into this folder, and the demo tool lays it out as their program
    // folder.
    QTemporaryDir m_folder;
    // Handed to each program as XDG_RUNTIME_DIR; restricted to its owner, as the XDG base
    // directory rules require of that directory.
    QTemporaryDir m_runtimeFolder;

private slots:
    void initTestCase()
    {
        QVERIFY(m_folder.isValid() && m_runtimeFolder.isValid());
        QFile::setPermissions(m_runtimeFolder.path(),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        for (const QString& program : {QStringLiteral(LUMORAPRJ_PATH), QStringLiteral(VLUPDATER50_PATH)})
            QVERIFY(QFile::copy(program, m_folder.filePath(QFileInfo(program).fileName())));
        // The demo tool's --layout fills the folder. If it does not finish or exits non-zero, its
        // stderr becomes the failure message.
        const testlib::ProgramRun layout = testlib::runProgram(QStringLiteral(VELORA_DEMODB_PATH),
                                                               {QStringLiteral("--layout"), m_folder.path()});
        QVERIFY2(layout.finished && layout.exitCode == 0, qPrintable(layout.err));
    }

    void theWindowShowsTheMenuEntrysIcon_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("menuIcon");
        QTest::newRow("board") << "LumoraPrj"
                               << "VL-KANBAN" << QStringLiteral(ICONS_FOLDER "/com.velora.LumoraPrj.svg");
        QTest::newRow("updater") << "VLUpdater50"
                                 << "Velora Database Updater"
                                 << QStringLiteral(ICONS_FOLDER "/com.velora.VLUpdater50.svg");
    }

    void theWindowShowsTheMenuEntrysIcon()
    {
        QFETCH(QString, program);
        QFETCH(QString, title);
        QFETCH(QString, menuIcon);
        QProcess running;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_runtimeFolder.path());
        running.setProcessEnvironment(environment);
        running.start(m_folder.filePath(program), {});
        // Kills and reaps the program on every way out of the test, including a failed QVERIFY.
        const auto stop = qScopeGuard([&] {
            running.kill();
            running.waitForFinished();
        });

        QString window;
        // Polls xwininfo for up to 30 seconds. The assignment inside the lambda leaves the found
        // id in window for the next steps.
        const bool shown = QTest::qWaitFor([&] { return !(window = windowTitled(title)).isEmpty(); }, 30000);
        // What the program said tells why, should its window never come.
        QVERIFY2(shown, qPrintable(QStringLiteral("no window \"%1\" (the program is %2); it said: %3")
                                       .arg(title,
                                            running.state() == QProcess::Running ? QStringLiteral("running")
                                                                                 : QStringLiteral("gone"),
                                            QString::fromLocal8Bit(running.readAllStandardError()))));
        QImage icon;
        // The icon property is polled separately for up to 10 seconds, since it is read only after
        // the window is found.
        QTRY_VERIFY_WITH_TIMEOUT(!(icon = largestIcon(window)).isNull(), 10000);

        // A picture under 48 pixels wide fails here, before any comparison.
        QVERIFY2(icon.width() >= 48, qPrintable(QString::number(icon.width())));
        const QImage expected = drawnFrom(menuIcon, icon.size());
        // Up to one percent of the pixels may differ; a 256x256 icon, for example, allows
        // 65536/100 = 655.
        QVERIFY2(differingPixels(icon, expected) <= icon.width() * icon.height() / 100,
                 qPrintable(QString::number(differingPixels(icon, expected))));
    }
};

QTEST_GUILESS_MAIN(TestWindowIcons)
#include "tst_windowicons.moc"
