/*
 * Unpacks the package once in initTestCase into a temporary root, then checks it from two sides:
 * the unpacked tree through unpacked(), and the package file itself through tools such as
 * dpkg-deb, lintian, desktop-file-validate and appstreamcli run by testlib::runProgram. Every
 * later test depends on m_package and m_root being set there; if no package is named, the whole
 * class is skipped, or fails under CI. The programs are started straight from the unpacked tree
 * through runWithoutDisplay, each with a fresh runtime folder. Their output is then compared with
 * what the manual pages, links and desktop entries state.
 */
#include "ProgramRuns.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Relative to the package root; a slash is put in front wherever an installed path is compared.
const QString programFolder = QStringLiteral("opt/velora-kanban");

// A row for each of the package's programs, in the column "program".
void addProgramRows()
{
    QTest::addColumn<QString>("program");
    // Each row is named after its program.
    for (const char* program : {"LumoraPrj", "VLUpdater50", "velora-demodb"})
        QTest::newRow(program) << QString::fromLatin1(program);
}

// Validators print their findings on either stream.
QString allOutput(const testlib::ProgramRun& run)
{
    // Output first, then errors, so a failure message shows both.
    return run.out + run.err;
}

// The value of a key in a desktop entry's main group.
QString desktopValue(const QString& path, const QString& key)
{
    // An entry that cannot be opened, or that lacks the key, gives an empty string.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return QString();
    // Takes the first line anywhere in the file that begins with key= and returns everything after
    // the equals sign.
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
    // Path of the package file, taken from VELORA_PACKAGE.
    QString m_package;
    // The package's tree is unpacked here and stays for the test object's lifetime.
    QTemporaryDir m_root;

    // Maps a path inside the package, written without a leading slash, to its unpacked copy.
    QString unpacked(const QString& path) const { return m_root.filePath(path); }

private slots:
    void initTestCase()
    {
        m_package = qEnvironmentVariable("VELORA_PACKAGE");
        // Under CI a missing package is a failure; elsewhere the QSKIP in initTestCase skips every
        // test of the class.
        if (m_package.isEmpty() && qEnvironmentVariable("CI") == QLatin1String("true"))
            QFAIL("VELORA_PACKAGE names no package; scripts/run-tests.sh makes one");
        if (m_package.isEmpty())
            QSKIP("VELORA_PACKAGE names no package (scripts/package.sh makes one)");
        QVERIFY(m_root.isValid());
        // dpkg-deb -x only extracts the files; no maintainer script runs.
        const testlib::ProgramRun unpack =
            testlib::runProgram(QStringLiteral("dpkg-deb"), {QStringLiteral("-x"), m_package, m_root.path()});
        // Unpacking must finish and succeed, or no later test has a tree to check.
        QVERIFY2(unpack.finished && unpack.exitCode == 0, qPrintable(unpack.err));
    }

    void controlFields_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("pattern");
        // Each pattern is matched against the field as dpkg-deb prints it, after trimming.
        QTest::newRow("name") << "Package"
                              << "^velora-kanban$";
        // The version is inserted as a pattern, while the homepage below goes through
        // QRegularExpression::escape and must match literally.
        QTest::newRow("version of the project") << "Version" << QStringLiteral("^%1$").arg(VELORA_VERSION);
        QTest::newRow("maintainer with an address") << "Maintainer"
                                                    << "^[^<>]+ <[^<>@ ]+@[^<>@ ]+>$";
        QTest::newRow("section") << "Section"
                                 << "^[a-z]+$";
        // A multi-line field is printed with each continuation line starting with a space, hence a
        // summary line followed by at least one such line.
        QTest::newRow("summary, then the description's lines") << "Description"
                                                               << "^Kanban task board [^\\n]+(\\n [^\\n]+)+$";
        // dpkg-shlibdeps found these in the programs; the drivers Qt loads as plugins are named by hand.
        QTest::newRow("Qt Widgets") << "Depends"
                                    << "(^|, )libqt6widgets6 \\(>= [0-9.]+\\)";
        // The (^|, ) prefix makes a name match only as a whole entry, and the version bound is
        // required; libqt6sql6-sqlite, for example, cannot satisfy this row.
        QTest::newRow("Qt Sql") << "Depends"
                                << "(^|, )libqt6sql6 \\(>= [0-9.]+\\)";
        QTest::newRow("C library") << "Depends"
                                   << "(^|, )libc6 \\(>= [0-9.]+\\)";
        // The three drivers must stand together and in this order, with no version bound.
        QTest::newRow("database drivers") << "Depends"
                                          << "(^|, )libqt6sql6-sqlite, libqt6sql6-odbc, tdsodbc(,|$)";
        // The mail window's review in the desktop's mail program goes through xdg-email.
        QTest::newRow("xdg-email for the mail review") << "Recommends"
                                                       << "(^|, )xdg-utils(,|$)";
        QTest::newRow("the demo's mail server") << "Suggests"
                                                << "(^|, )python3-aiosmtpd(,|$)";
        QTest::newRow("homepage") << "Homepage"
                                  << QStringLiteral("^%1$").arg(QRegularExpression::escape(VELORA_HOMEPAGE));
    }

    void controlFields()
    {
        QFETCH(QString, field);
        QFETCH(QString, pattern);
        // Each run asks dpkg-deb for one field of the package file, not of the unpacked tree.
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
        QTest::newRow("changelog") << "usr/share/doc/velora-kanban/changelog.gz" << false;
        QTest::newRow("lintian overrides") << "usr/share/lintian/overrides/velora-kanban" << false;
        for (const char* program : {"LumoraPrj", "VLUpdater50", "velora-demodb"})
            QTest::addRow("%s manual page", program)
                << QStringLiteral("usr/share/man/man1/%1.1.gz").arg(QLatin1String(program)) << false;
    }

    void holdsEachFileAtItsPlace()
    {
        QFETCH(QString, path);
        QFETCH(bool, executable);
        const QFileInfo file(unpacked(path));
        // The path must be a non-empty regular file, and the next check makes it executable
        // exactly when the row says so; a data file with an execute bit fails too.
        QVERIFY2(file.isFile() && file.size() > 0, qPrintable(path));
        QCOMPARE(file.isExecutable(), executable);
    }

    void programsAreOnThePath_data() { addProgramRows(); }

    void programsAreOnThePath()
    {
        QFETCH(QString, program);
        // Across top-level folders Debian's links are absolute, so they lead to the installed program only.
        const QFileInfo link(unpacked(QStringLiteral("usr/bin/") + program));
        QVERIFY(link.isSymLink());
        // symLinkTarget gives the absolute target, so a relative link would resolve inside the
        // temporary root and not compare equal.
        QCOMPARE(link.symLinkTarget(), QStringLiteral("/%1/%2").arg(programFolder, program));
        // The link's target lies outside the unpacked root, so the program is checked at its
        // unpacked place instead.
        QVERIFY(QFileInfo(unpacked(programFolder + QLatin1Char('/') + program)).isExecutable());
    }

    void lintianFindsNothingButWhatIsOverridden()
    {
        // Errors, warnings, notes and pedantic remarks alike; an overridden tag is not printed.
        const testlib::ProgramRun lintian = testlib::runProgram(
            QStringLiteral("lintian"), {QStringLiteral("--info"), QStringLiteral("--pedantic"), m_package});
        QVERIFY2(lintian.finished, qPrintable(lintian.err));
        // One finding per line, starting with a tag letter and a colon.
        const QRegularExpression finding(QStringLiteral("^[EWIPX]: .*$"),
                                         QRegularExpression::MultilineOption);
        QStringList findings;
        for (const QRegularExpressionMatch& match : finding.globalMatch(lintian.out))
            findings << match.captured();
        QVERIFY2(findings.isEmpty(), qPrintable(findings.join(QLatin1Char('\n'))));
        // The exit code is checked after the findings, so a failure lists those first.
        QVERIFY2(lintian.exitCode == 0, qPrintable(allOutput(lintian)));
    }

    // As dpkg-gencontrol counts it: each file's size in KiB rounded up, one KiB for each folder and link.
    void installedSizeCountsEachFileOnce()
    {
        // Each entry under the root counts: a 1500-byte file adds (1500 + 1023) / 1024 = 2, a
        // 1024-byte file 1 and an empty file 0, while folders and links add 1 each.
        qint64 expected = 0;
        // Hidden and system entries count too; the iterator does not follow links, so their
        // targets are not counted twice, and . and .. are left out.
        QDirIterator entries(m_root.path(),
                             QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                             QDirIterator::Subdirectories);
        while (entries.hasNext()) {
            const QFileInfo entry(entries.next());
            expected += entry.isFile() && !entry.isSymLink() ? (entry.size() + 1023) / 1024 : 1;
        }
        const testlib::ProgramRun show =
            testlib::runProgram(QStringLiteral("dpkg-deb"),
                                {QStringLiteral("--field"), m_package, QStringLiteral("Installed-Size")});
        QCOMPARE(show.exitCode, 0);
        QCOMPARE(show.out.trimmed().toLongLong(), expected);
    }

    void changelogNamesThisVersion()
    {
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QString changelog = folder.filePath(QStringLiteral("changelog"));
        // The paths go in as the shell's $0 and $1 and are quoted there, so spaces in them are not
        // split; the shell writes the text to a file that dpkg-parsechangelog then reads.
        const testlib::ProgramRun unzip = testlib::runProgram(
            QStringLiteral("sh"),
            {QStringLiteral("-c"), QStringLiteral("gzip -dc \"$0\" > \"$1\""),
             unpacked(QStringLiteral("usr/share/doc/velora-kanban/changelog.gz")), changelog});
        QCOMPARE(unzip.exitCode, 0);
        // The newest entry's version must be the project's version.
        const testlib::ProgramRun version = testlib::runProgram(
            QStringLiteral("dpkg-parsechangelog"),
            {QStringLiteral("--file"), changelog, QStringLiteral("--show-field"), QStringLiteral("Version")});
        QVERIFY2(version.exitCode == 0, qPrintable(allOutput(version)));
        QCOMPARE(version.out.trimmed(), QStringLiteral(VELORA_VERSION));
    }

    void manualPagesDescribeTheInstalledProgram_data() { addProgramRows(); }

    void manualPagesDescribeTheInstalledProgram()
    {
        QFETCH(QString, program);
        const testlib::ProgramRun page = testlib::runProgram(
            QStringLiteral("gzip"),
            {QStringLiteral("-dc"), unpacked(QStringLiteral("usr/share/man/man1/%1.1.gz").arg(program))});
        QCOMPARE(page.exitCode, 0);
        // For velora-demodb this looks for .TH VELORA-DEMODB "1": the name in upper case, then
        // section 1.
        QVERIFY(page.out.contains(QStringLiteral(".TH %1 \"1\"").arg(program.toUpper())));
        // The NAME section must hold the escaped program name, roff's \- dash and then a word of
        // description.
        QVERIFY(QRegularExpression(
                    QStringLiteral("\\.SH NAME\n%1 \\\\- \\S").arg(QRegularExpression::escape(program)))
                    .match(page.out)
                    .hasMatch());
        // Made from --help: the options, and no trace of the tree the page was made in.
        QVERIFY(page.out.contains(QLatin1String("\\fB\\-\\-version\\fR")));
        QVERIFY2(!page.out.contains(QLatin1String(VELORA_SOURCE_FOLDER)), qPrintable(page.out));
    }

    // Beyond the options: where the files are looked for, the demo set-up, the shortcuts of the programs
    // with windows, and where to report problems.
    void manualPagesTellWhatAUserLooksFor_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QStringList>("sections");
        QTest::addColumn<QStringList>("mentions");
        // Sections every page needs; the mentions are written as in the page's source, with each
        // hyphen escaped as \-.
        const QStringList everyPage{"FILES", "EXAMPLES", "REPORTING BUGS"};
        QTest::newRow("LumoraPrj") << "LumoraPrj" << everyPage + QStringList{"KEYBOARD SHORTCUTS"}
                                   << QStringList{"ZRVelora.udl",
                                                  "IniVelora.ini",
                                                  "ZRVeloraMail.ini",
                                                  "window.ini",
                                                  "UDLKEY",
                                                  "velora\\-demodb \\-\\-layout",
                                                  "F1",
                                                  "Ctrl+Left, Ctrl+Right",
                                                  "Alt+C"};
        QTest::newRow("VLUpdater50") << "VLUpdater50" << everyPage + QStringList{"KEYBOARD SHORTCUTS"}
                                     << QStringList{"ZRVelora.udl", "UDLKEY", "velora\\-demodb \\-\\-layout",
                                                    "F1", "Alt+C"};
        QTest::newRow("velora-demodb")
            << "velora-demodb" << everyPage << QStringList{"VeloraDemo.db", "velora\\-demodb \\-\\-layout"};
    }

    void manualPagesTellWhatAUserLooksFor()
    {
        QFETCH(QString, program);
        QFETCH(QStringList, sections);
        QFETCH(QStringList, mentions);
        const testlib::ProgramRun page = testlib::runProgram(
            QStringLiteral("gzip"),
            {QStringLiteral("-dc"), unpacked(QStringLiteral("usr/share/man/man1/%1.1.gz").arg(program))});
        QCOMPARE(page.exitCode, 0);
        // A heading counts whether it is written quoted or bare on its own line.
        for (const QString& section : sections)
            QVERIFY2(page.out.contains(QStringLiteral(".SH \"%1\"").arg(section)) ||
                         page.out.contains(QStringLiteral(".SH %1\n").arg(section)),
                     qPrintable(section));
        for (const QString& mention : mentions)
            QVERIFY2(page.out.contains(mention), qPrintable(mention));
        // Every page must name the bug tracker in exactly this phrase.
        QVERIFY(page.out.contains(QStringLiteral("Report problems at %1").arg(VELORA_BUG_TRACKER)));
    }

    // The README's demo folder of one's own: a copy of the board reads the folder it was copied to, while a
    // link leads back to the folder of the program it names.
    void aCopiedBoardReadsItsOwnDemoFolder()
    {
        // The space in the folder name makes paths with spaces pass through the programs;
        // QTemporaryDir fills in the XXXXXX.
        QTemporaryDir demo(QDir::tempPath() + QStringLiteral("/velora demo XXXXXX"));
        QTemporaryDir runtimeFolder;
        QVERIFY(demo.isValid() && runtimeFolder.isValid());
        // velora-demodb --layout sets up the demo in this folder, and the database must end up
        // writable there.
        const testlib::ProgramRun layout =
            testlib::runWithoutDisplay(unpacked(programFolder + QStringLiteral("/velora-demodb")),
                                       {QStringLiteral("--layout"), demo.path()}, runtimeFolder.path());
        QVERIFY2(layout.finished && layout.exitCode == 0, qPrintable(allOutput(layout)));
        QVERIFY(QFileInfo(demo.filePath(QStringLiteral("VeloraDemo.db"))).isWritable());
        const QString installed = unpacked(programFolder + QStringLiteral("/LumoraPrj"));
        // One copy and one symbolic link to the installed board, both inside the demo folder.
        QVERIFY(QFile::copy(installed, demo.filePath(QStringLiteral("LumoraPrj"))));
        QVERIFY(QFile::link(installed, demo.filePath(QStringLiteral("linked LumoraPrj"))));

        // Runs the program with --help and takes the folder from its Program folder line; empty if
        // no such line is printed.
        const auto programFolderOf = [&](const QString& program) {
            const testlib::ProgramRun help = testlib::runWithoutDisplay(
                demo.filePath(program), {QStringLiteral("--help")}, runtimeFolder.path());
            return QRegularExpression(QStringLiteral("^Program folder: (.*)$"),
                                      QRegularExpression::MultilineOption)
                .match(help.out)
                .captured(1);
        };
        QCOMPARE(programFolderOf(QStringLiteral("LumoraPrj")), demo.path());
        // A link reports the installed program's folder; canonicalPath resolves links along the
        // temporary path, so both sides name the folder the same way.
        QCOMPARE(programFolderOf(QStringLiteral("linked LumoraPrj")), QFileInfo(installed).canonicalPath());
    }

    void fallbackPictureIsABitmap()
    {
        const QString path = unpacked(programFolder + QStringLiteral("/people2.bmp"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // A BMP file starts with the bytes BM, and QImage must also be able to load it.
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
        // Any output, a warning included, fails the entry, not only a non-zero exit code.
        QVERIFY2(validate.finished && validate.exitCode == 0 && allOutput(validate).isEmpty(),
                 qPrintable(allOutput(validate)));
        QCOMPARE(desktopValue(entry, QStringLiteral("Name")), name);
        // Exec must give the installed program's absolute path; Icon is the id, the same name as
        // the icon file that holdsEachFileAtItsPlace checks.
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
        // Validation must pass and print no pedantic finding tagged P:.
        QVERIFY2(validate.finished && validate.exitCode == 0 &&
                     !allOutput(validate).contains(QLatin1String("P: ")),
                 qPrintable(allOutput(validate)));

        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(file.readAll());
        // The file must name this version's release, the licence, the homepage and the bug
        // tracker.
        QVERIFY(text.contains(QStringLiteral("<release version=\"%1\"").arg(VELORA_VERSION)));
        QVERIFY(text.contains(QLatin1String("<project_license>GPL-3.0-or-later</project_license>")));
        QVERIFY(text.contains(QStringLiteral("<url type=\"homepage\">%1</url>").arg(VELORA_HOMEPAGE)));
        QVERIFY(text.contains(QStringLiteral("<url type=\"bugtracker\">%1</url>").arg(VELORA_BUG_TRACKER)));
        const QRegularExpression launchable(
            QStringLiteral("<launchable type=\"desktop-id\">([^<]+)</launchable>"));
        QStringList entries;
        for (const QRegularExpressionMatch& match : launchable.globalMatch(text))
            entries << match.captured(1);
        // Exactly these two launchables in this order, and each must name a desktop entry present
        // in the package.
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
        QTest::newRow("demo tool") << programFolder + QStringLiteral("/velora-demodb") << "velora-demodb";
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
        // Each program must print exactly its name, a space, the version and a newline.
        QCOMPARE(run.out, QStringLiteral("%1 %2\n").arg(name, VELORA_VERSION));
    }
};

QTEST_GUILESS_MAIN(TestPackage)
#include "tst_package.moc"
