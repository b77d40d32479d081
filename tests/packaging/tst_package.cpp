#include "ProgramRuns.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QString programFolder = QStringLiteral("opt/velora-kanban");

// Validators print their findings on either stream.
QString allOutput(const testlib::ProgramRun& run)
{
    return run.out + run.err;
}

// The value of a key in a desktop entry's main group.
QString desktopValue(const QString& path, const QString& key)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return QString();
    const QRegularExpression line(QStringLiteral("^%1=(.*)$").arg(key), QRegularExpression::MultilineOption);
    return line.match(QString::fromUtf8(file.readAll())).captured(1);
}

} // namespace

// Checks the Debian package that scripts/package.sh made, named by VELORA_PACKAGE: its control fields,
// that it holds every file at its place, that its desktop entries and AppStream data validate, and
// that the programs unpacked from it run.
class TestPackage : public QObject
{
    Q_OBJECT

private:
    QString m_package;
    QTemporaryDir m_root;

    QString unpacked(const QString& path) const { return m_root.filePath(path); }

private slots:
    void initTestCase()
    {
        m_package = qEnvironmentVariable("VELORA_PACKAGE");
        if (m_package.isEmpty() && qEnvironmentVariable("CI") == QLatin1String("true"))
            QFAIL("VELORA_PACKAGE names no package; scripts/run-tests.sh makes one");
        if (m_package.isEmpty())
            QSKIP("VELORA_PACKAGE names no package (scripts/package.sh makes one)");
        QVERIFY(m_root.isValid());
        const testlib::ProgramRun unpack =
            testlib::runProgram(QStringLiteral("dpkg-deb"), {QStringLiteral("-x"), m_package, m_root.path()});
        QVERIFY2(unpack.finished && unpack.exitCode == 0, qPrintable(unpack.err));
    }

    void controlFields_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("pattern");
        QTest::newRow("name") << "Package"
                              << "^velora-kanban$";
        QTest::newRow("version of the project") << "Version" << QStringLiteral("^%1$").arg(VELORA_VERSION);
        QTest::newRow("maintainer with an address") << "Maintainer"
                                                    << "^[^<>]+ <[^<>@ ]+@[^<>@ ]+>$";
        QTest::newRow("section") << "Section"
                                 << "^[a-z]+$";
        QTest::newRow("summary, then the description's lines") << "Description"
                                                               << "^Kanban task board [^\\n]+(\\n [^\\n]+)+$";
        // dpkg-shlibdeps found these in the programs; the drivers Qt loads as plugins are named by hand.
        QTest::newRow("Qt Widgets") << "Depends"
                                    << "(^|, )libqt6widgets6 \\(>= [0-9.]+\\)";
        QTest::newRow("Qt Sql") << "Depends"
                                << "(^|, )libqt6sql6 \\(>= [0-9.]+\\)";
        QTest::newRow("C library") << "Depends"
                                   << "(^|, )libc6 \\(>= [0-9.]+\\)";
        QTest::newRow("database drivers") << "Depends"
                                          << "(^|, )libqt6sql6-sqlite, libqt6sql6-odbc, tdsodbc(,|$)";
    }

    void controlFields()
    {
        QFETCH(QString, field);
        QFETCH(QString, pattern);
        const testlib::ProgramRun show =
            testlib::runProgram(QStringLiteral("dpkg-deb"), {QStringLiteral("--field"), m_package, field});
        QCOMPARE(show.exitCode, 0);
        QVERIFY2(QRegularExpression(pattern).match(show.out.trimmed()).hasMatch(),
                 qPrintable(allOutput(show)));
    }

    void holdsEachFileAtItsPlace_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("executable");
        for (const char* program : {"LumoraPrj", "VLUpdater50", "velora-demodb"})
            QTest::addRow("%s", program) << programFolder + QLatin1Char('/') + QLatin1String(program) << true;
        QTest::newRow("fallback picture") << programFolder + QStringLiteral("/people2.bmp") << false;
        for (const char* id : {"com.velora.LumoraPrj", "com.velora.VLUpdater50"}) {
            QTest::addRow("%s menu entry", id)
                << QStringLiteral("usr/share/applications/%1.desktop").arg(QLatin1String(id)) << false;
            QTest::addRow("%s icon", id)
                << QStringLiteral("usr/share/icons/hicolor/scalable/apps/%1.svg").arg(QLatin1String(id))
                << false;
        }
        QTest::newRow("AppStream data") << "usr/share/metainfo/com.velora.kanban.metainfo.xml" << false;
        QTest::newRow("copyright") << "usr/share/doc/velora-kanban/copyright" << false;
    }

    void holdsEachFileAtItsPlace()
    {
        QFETCH(QString, path);
        QFETCH(bool, executable);
        const QFileInfo file(unpacked(path));
        QVERIFY2(file.isFile() && file.size() > 0, qPrintable(path));
        QCOMPARE(file.isExecutable(), executable);
    }

    void programsAreOnThePath_data()
    {
        QTest::addColumn<QString>("program");
        for (const char* program : {"LumoraPrj", "VLUpdater50", "velora-demodb"})
            QTest::newRow(program) << QString::fromLatin1(program);
    }

    void programsAreOnThePath()
    {
        QFETCH(QString, program);
        // Only a relative link leads to the program in an unpacked copy as well as under /.
        const QFileInfo link(unpacked(QStringLiteral("usr/bin/") + program));
        QVERIFY(link.isSymLink());
        QCOMPARE(link.canonicalFilePath(),
                 QFileInfo(unpacked(programFolder + QLatin1Char('/') + program)).canonicalFilePath());
    }

    void fallbackPictureIsABitmap()
    {
        const QString path = unpacked(programFolder + QStringLiteral("/people2.bmp"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.read(2), QByteArray("BM"));
        QVERIFY(!QImage(path).isNull());
    }

    void menuEntriesValidateAndNameTheirProgram_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("program");
        QTest::addColumn<QString>("name");
        QTest::newRow("board") << "com.velora.LumoraPrj"
                               << "LumoraPrj"
                               << "Velora Kanban Board";
        QTest::newRow("updater") << "com.velora.VLUpdater50"
                                 << "VLUpdater50"
                                 << "Velora Database Updater";
    }

    void menuEntriesValidateAndNameTheirProgram()
    {
        QFETCH(QString, id);
        QFETCH(QString, program);
        QFETCH(QString, name);
        const QString entry = unpacked(QStringLiteral("usr/share/applications/%1.desktop").arg(id));

        const testlib::ProgramRun validate =
            testlib::runProgram(QStringLiteral("desktop-file-validate"), {entry});
        QVERIFY2(validate.finished && validate.exitCode == 0 && allOutput(validate).isEmpty(),
                 qPrintable(allOutput(validate)));
        QCOMPARE(desktopValue(entry, QStringLiteral("Name")), name);
        QCOMPARE(desktopValue(entry, QStringLiteral("Exec")),
                 QLatin1Char('/') + programFolder + QLatin1Char('/') + program);
        QCOMPARE(desktopValue(entry, QStringLiteral("Icon")), id);
        // Window managers match the program's windows to the entry by their class, the program's name.
        QCOMPARE(desktopValue(entry, QStringLiteral("StartupWMClass")), program);
    }

    void appStreamDataValidatesAndNamesBothEntries()
    {
        const QString path = unpacked(QStringLiteral("usr/share/metainfo/com.velora.kanban.metainfo.xml"));
        const testlib::ProgramRun validate = testlib::runProgram(
            QStringLiteral("appstreamcli"),
            {QStringLiteral("validate"), QStringLiteral("--no-net"), QStringLiteral("--pedantic"), path});
        QVERIFY2(validate.finished && validate.exitCode == 0 &&
                     !allOutput(validate).contains(QLatin1String("P: ")),
                 qPrintable(allOutput(validate)));

        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(file.readAll());
        QVERIFY(text.contains(QStringLiteral("<release version=\"%1\"").arg(VELORA_VERSION)));
        QVERIFY(text.contains(QLatin1String("<project_license>GPL-3.0-or-later</project_license>")));
        const QRegularExpression launchable(
            QStringLiteral("<launchable type=\"desktop-id\">([^<]+)</launchable>"));
        QStringList entries;
        for (const QRegularExpressionMatch& match : launchable.globalMatch(text))
            entries << match.captured(1);
        QCOMPARE(entries, QStringList({"com.velora.LumoraPrj.desktop", "com.velora.VLUpdater50.desktop"}));
        for (const QString& entry : entries)
            QVERIFY2(QFileInfo::exists(unpacked(QStringLiteral("usr/share/applications/") + entry)),
                     qPrintable(entry));
    }

    void unpackedProgramsAnswerVersion_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("name");
        QTest::newRow("board") << programFolder + QStringLiteral("/LumoraPrj") << "LumoraPrj";
        QTest::newRow("updater") << programFolder + QStringLiteral("/VLUpdater50") << "VLUpdater50";
        QTest::newRow("board through its link") << "usr/bin/LumoraPrj"
                                                << "LumoraPrj";
    }

    void unpackedProgramsAnswerVersion()
    {
        QFETCH(QString, path);
        QFETCH(QString, name);
        QTemporaryDir runtimeFolder;
        QVERIFY(runtimeFolder.isValid());

        const testlib::ProgramRun run =
            testlib::runWithoutDisplay(unpacked(path), {QStringLiteral("--version")}, runtimeFolder.path());

        QVERIFY2(run.finished, qPrintable(run.err));
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.out, QStringLiteral("%1 %2\n").arg(name, VELORA_VERSION));
    }
};

QTEST_GUILESS_MAIN(TestPackage)
#include "tst_package.moc"
