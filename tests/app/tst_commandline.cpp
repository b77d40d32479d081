/*
 * Table-driven check of command-line answers. answers_data adds rows for help, version and each
 * kind of bad input for the board program and the updater, then rows for the demo tool; each row
 * holds the arguments, the exit code and patterns for standard output and error. answers runs each
 * row through runWithoutDisplay with a fresh runtime folder, matches both streams, and requires
 * the folder to stay empty.
 */
#include "ProgramRuns.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

// Runs both real programs with command-line arguments and no display at all: whatever they answer
// must need none, and must leave the instance guard's folder untouched.
class TestCommandLine : public QObject
{
    Q_OBJECT

private slots:
    void answers_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("out");
        QTest::addColumn<QString>("err");

        for (const QString& program : {QStringLiteral(LUMORAPRJ_PATH), QStringLiteral(VLUPDATER50_PATH)}) {
            const QString name = QFileInfo(program).fileName();
            // The path and folder are escaped before going into the pattern; ' +' allows any
            // alignment spaces, and the $ after the version line means no further option may be
            // listed.
            const QString help =
                QStringLiteral("^Usage: %1 \\[options\\]\\nVelora (.*\\n)+Program folder: %2\\n\\nOptions:\\n"
                               "  -h, --help +Displays this help.\\n  -v, --version +Displays version "
                               "information.\\n$")
                    .arg(QRegularExpression::escape(program),
                         QRegularExpression::escape(QFileInfo(program).absolutePath()));
            const QString version = QStringLiteral("^%1 %2\\n$").arg(name, QStringLiteral(VELORA_VERSION));
            // Rows are named after the program's file name, so the two programs' rows stay
            // distinct.
            const auto row = [&](const char* what) -> QTestData& {
                return QTest::addRow("%s %s", qPrintable(name), what);
            };

            row("--help") << program << QStringList{"--help"} << 0 << help << "^$";
            row("-h") << program << QStringList{"-h"} << 0 << help << "^$";
            row("--version") << program << QStringList{"--version"} << 0 << version << "^$";
            row("-v") << program << QStringList{"-v"} << 0 << version << "^$";
            // Errors exit with 2, print nothing on standard output, and start standard error with
            // the program's name and message, a blank line and the usage; only that prefix is
            // matched.
            row("unknown option") << program << QStringList{"--bogus"} << 2 << "^$"
                                  << QStringLiteral("^%1: Unknown option 'bogus'.\\n\\nUsage: ").arg(name);
            // The unknown option is reported even though --version follows it.
            row("unknown short option") << program << QStringList{"-x", "--version"} << 2 << "^$"
                                        << QStringLiteral("^%1: Unknown option 'x'.\\n\\nUsage: ").arg(name);
            row("argument") << program << QStringList{"tasks.txt"} << 2 << "^$"
                            << QStringLiteral("^%1: Unexpected argument 'tasks.txt'.\\n\\nUsage: ").arg(name);
            // -style expects a value, so ending on it is an error even after --version.
            row("missing value")
                << program << QStringList{"--version", "-style"} << 2 << "^$"
                << QStringLiteral("^%1: Missing value after '-style'.\\n\\nUsage: ").arg(name);
            // Qt's own options, each with its value, are accepted and the version is still
            // printed.
            row("Qt's options let through")
                << program
                << QStringList{"-style", "Fusion", "-platform", "offscreen", "-reverse", "--version"} << 0
                << version << "^$";
            row("--help-all, which the help does not offer")
                << program << QStringList{"--help-all"} << 2 << "^$"
                << QStringLiteral("^%1: Unknown option 'help-all'.\\n\\nUsage: ").arg(name);
        }

        // The demo tool answers the same two options; its help offers only options it takes.
        const QString tool = QStringLiteral(VELORA_DEMODB_PATH);
        const QString toolVersion =
            QStringLiteral("^velora-demodb %1\\n$").arg(QStringLiteral(VELORA_VERSION));
        QTest::newRow("velora-demodb --version")
            << tool << QStringList{"--version"} << 0 << toolVersion << "^$";
        QTest::newRow("velora-demodb -v") << tool << QStringList{"-v"} << 0 << toolVersion << "^$";
        // The lookahead fails the match if help-all appears anywhere in the output, and the \s+
        // lets the version description wrap onto a new line.
        QTest::newRow("velora-demodb --help")
            << tool << QStringList{"--help"} << 0
            << QStringLiteral("^(?![\\s\\S]*help-all)Usage: %1 \\[options\\]\\n[^\\n]+\\n\\nOptions:\\n"
                              "  -h, --help +Displays this help\\.\\n  -v, --version +Displays version\\s+"
                              "information\\.\\n  --layout <DIR> ")
                   .arg(QRegularExpression::escape(tool))
            << "^$";
        QTest::newRow("velora-demodb --help-all")
            << tool << QStringList{"--help-all"} << 2 << "^$"
            << "^velora-demodb: Unknown option 'help-all'.\\n\\nUsage: ";
    }

    void answers()
    {
        QFETCH(QString, program);
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QFETCH(QString, out);
        QFETCH(QString, err);
        QTemporaryDir runtimeFolder;
        QVERIFY(runtimeFolder.isValid());

        // A fresh runtime folder per row lets the final check see only what this run left behind.
        const testlib::ProgramRun run = testlib::runWithoutDisplay(program, arguments, runtimeFolder.path());

        QVERIFY2(run.finished, qPrintable(run.err));
        QCOMPARE(run.exitCode, exitCode);
        QVERIFY2(QRegularExpression(out).match(run.out).hasMatch(), qPrintable(run.out));
        QVERIFY2(QRegularExpression(err).match(run.err).hasMatch(), qPrintable(run.err));
        QVERIFY(QDir(runtimeFolder.path()).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_commandline.moc"
