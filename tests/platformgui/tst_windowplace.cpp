// A main window's place kept from one opening to the next in a settings file of the user's.

#include "platformgui/WindowPlace.h"

#include <QApplication>
#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Every KeptWindow starts at this geometry, and it is what the tests expect back when nothing
// usable is stored.
const QRect defaultPlace(30, 40, 300, 200);

// A window as a program makes one: named, at its own default place, its place kept in file.
struct KeptWindow
{
    explicit KeptWindow(const QString& file)
    {
        window.setObjectName(QStringLiteral("frmMain"));
        window.setGeometry(defaultPlace);
        // The keeper is created with new and not held here. It receives the window and the file,
        // and the tests observe it only through the window's geometry and state.
        new platform::WindowPlaceKeeper(&window, file);
    }
    QWidget window;
};

QRect placeOf(const QWidget& window)
{
    // For a top-level window, QWidget::pos() includes the frame while size() does not. This
    // pairing matches what move() and resize() set in the test.
    return QRect(window.pos(), window.size());
}

} // namespace

class TestWindowPlace : public QObject
{
    Q_OBJECT

private:
    // One temporary folder serves every test. init deletes the file before each one, so no row
    // sees another's stored place.
    QTemporaryDir m_folder;
    QString file() const { return m_folder.filePath(QStringLiteral("window.ini")); }

private slots:
    void init() { QFile::remove(file()); }

    void thePlaceComesBackAsTheUserLeftIt_data()
    {
        QTest::addColumn<QRect>("place");
        QTest::addColumn<bool>("maximised");
        QTest::newRow("moved and resized") << QRect(120, 90, 420, 310) << false;
        QTest::newRow("maximised, over its own place") << QRect(60, 70, 350, 260) << true;
        QTest::newRow("partly beyond the screen's left edge") << QRect(-200, 50, 400, 300) << false;
    }

    void thePlaceComesBackAsTheUserLeftIt()
    {
        QFETCH(QRect, place);
        QFETCH(bool, maximised);
        {
            KeptWindow first(file());
            first.window.show();
            QVERIFY(QTest::qWaitForWindowExposed(&first.window));
            first.window.resize(place.size());
            first.window.move(place.topLeft());
            // The window system applies moves and resizes asynchronously, so the test waits until
            // they take effect.
            QTRY_COMPARE(placeOf(first.window), place);
            if (maximised) {
                first.window.showMaximized();
                QTRY_VERIFY(first.window.isMaximized());
            }
            // The first window is closed and destroyed before the second is made, so whatever its
            // keeper writes is in the file when the second reads it.
            first.window.close();
        }

        KeptWindow second(file());
        // The place is restored before show. A maximised window still gets its normal place back,
        // and maximised comes back as a separate state.
        QCOMPARE(placeOf(second.window), place);
        second.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&second.window));
        QCOMPARE(second.window.isMaximized(), maximised);
    }

    void aPlaceOffEveryScreenIsIgnored_data()
    {
        QTest::addColumn<QPoint>("position");
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        // Positions are taken relative to the primary screen's available area. A window left with
        // only 20 pixels on screen counts as off screen too.
        QTest::newRow("right of the screen") << QPoint(screen.right() + 50, 100);
        QTest::newRow("below the screen") << QPoint(100, screen.bottom() + 50);
        QTest::newRow("a sliver left on screen") << QPoint(screen.right() - 20, 100);
        QTest::newRow("far above") << QPoint(100, -5000);
    }

    void aPlaceOffEveryScreenIsIgnored()
    {
        QFETCH(QPoint, position);
        {
            QSettings settings(file(), QSettings::IniFormat);
            // The group name matches the window's object name, frmMain. The stored Maximized=true
            // must also be ignored along with the position.
            settings.setValue(QStringLiteral("frmMain/Position"), position);
            settings.setValue(QStringLiteral("frmMain/Size"), QSize(400, 300));
            settings.setValue(QStringLiteral("frmMain/Maximized"), true);
        }
        KeptWindow window(file());
        QCOMPARE(placeOf(window.window), defaultPlace);
        QVERIFY(!(window.window.windowState() & Qt::WindowMaximized));
    }

    void withoutAStoredPlaceTheWindowKeepsItsOwn_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("no file") << QByteArray();
        QTest::newRow("another window's place") << QByteArray("[frmOther]\nPosition=@Point(100 100)\n"
                                                              "Size=@Size(300 200)\n");
        // Each value is present under the right group but cannot be read as a point or a size.
        QTest::newRow("values that are no place") << QByteArray("[frmMain]\nPosition=left\nSize=big\n");
    }

    void withoutAStoredPlaceTheWindowKeepsItsOwn()
    {
        QFETCH(QByteArray, content);
        if (!content.isEmpty()) {
            QFile stored(file());
            QVERIFY(stored.open(QIODevice::WriteOnly));
            stored.write(content);
        }
        KeptWindow window(file());
        QCOMPARE(placeOf(window.window), defaultPlace);
    }

    // Per user, where the desktop keeps programs' settings.
    void theFileIsInTheUsersConfigurationFolder()
    {
        // With XDG_CONFIG_HOME pointed at the temporary folder, the file is expected at
        // <folder>/<application name>/window.ini.
        qputenv("XDG_CONFIG_HOME", m_folder.path().toUtf8());
        QCOMPARE(
            platform::WindowPlaceKeeper::placeFileOfThisProgram(),
            QStringLiteral("%1/%2/window.ini").arg(m_folder.path(), QCoreApplication::applicationName()));
    }
};

QTEST_MAIN(TestWindowPlace)
#include "tst_windowplace.moc"
