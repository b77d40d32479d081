#include "ProgramRuns.h"
#include "TestDatabases.h"
#include "TestFiles.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

using testlib::Backend;

namespace {

enum class DataLink
{
    None,
    MissingDatabase,
    WorkingDatabase
};

} // namespace

Q_DECLARE_METATYPE(DataLink)

// Starts the board program from a folder as a user would, its boxes answered through the dialog seam,
// each one running an event loop of its own while it is open as a modal box does.
class TestBoardStart : public QObject
{
    Q_OBJECT

private slots:
    void withoutACompanyItTellsAndEnds_data()
    {
        testlib::addBackendColumn();
        QTest::addColumn<DataLink>("dataLink");
        QTest::addColumn<QStringList>("boxes"); // a pattern for each box, in order

        const QString noCompany = QStringLiteral(
            "^information: No active company is found\\. Check that a company was selected \\| and try "
            "again\\. VK-KANBAN will now close\\.$");
        testlib::newBackendRow("neither the data-link nor the settings file", Backend::Sqlite)
            << DataLink::None
            << QStringList{"^warning: No Database connection established\\. \\| You will not be able to use "
                           "VL-KANBAN\\. \\|    \\| REASON:The file ZRVelora\\.udl is \\| not found in the "
                           "application directory: .+/  \\| Make sure that name is spelt correctly and it "
                           "exist\\. \\| $",
                           noCompany};
        // The connection is made on the board's database thread while the window checks the company: its
        // failure is told after the company's box, before the board closes.
        testlib::newBackendRow("data-link to a missing SQLite database", Backend::Sqlite)
            << DataLink::MissingDatabase << QStringList{noCompany, "^error: .+"};
        testlib::newBackendRow("data-link to a missing PostgreSQL database", Backend::Postgres)
            << DataLink::MissingDatabase << QStringList{noCompany, "^error: .+"};
        testlib::newBackendRow("data-link to a working database", Backend::Sqlite)
            << DataLink::WorkingDatabase << QStringList{noCompany};
    }

    void withoutACompanyItTellsAndEnds()
    {
        QFETCH(Backend, backend);
        QFETCH(DataLink, dataLink);
        QFETCH(QStringList, boxes);
        VELORA_SKIP_UNLESS_AVAILABLE(backend);
        QTemporaryDir folder(QDir::tempPath() + "/board start XXXXXX");
        QTemporaryDir runtimeFolder;
        QVERIFY(folder.isValid() && runtimeFolder.isValid());
        QFile::setPermissions(runtimeFolder.path(),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        const QString program = folder.filePath("LumoraPrj");
        QVERIFY(QFile::copy(BOARDPROBE_PATH, program));
        std::optional<testlib::FreshDatabase> database;
        if (dataLink != DataLink::None) {
            database.emplace(backend, testlib::Content::Tables);
            QVERIFY(database->isValid());
            QVERIFY(!database->writeDataLinkFile(folder.path() + '/').isEmpty());
        }
        if (dataLink == DataLink::MissingDatabase)
            database.reset();

        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        environment.insert("XDG_RUNTIME_DIR", runtimeFolder.path());
        const testlib::ProgramRun run = testlib::runProgram(program, {}, environment);

        QVERIFY2(run.finished, qPrintable(run.out + run.err));
        QCOMPARE(run.exitCode, 0);
        const QStringList shown = run.out.split('\n', Qt::SkipEmptyParts);
        QCOMPARE(shown.size(), boxes.size());
        for (int i = 0; i < boxes.size(); ++i)
            QVERIFY2(QRegularExpression(boxes.at(i)).match(shown.at(i)).hasMatch(), qPrintable(shown.at(i)));
    }
};

QTEST_GUILESS_MAIN(TestBoardStart)
#include "tst_boardstart.moc"
