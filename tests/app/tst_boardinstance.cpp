/*
 * Checks the single-instance guard with real copies of the board program started from one
 * temporary folder, each pointed by XDG_RUNTIME_DIR at a private guard folder. registeredCount
 * opens an InstanceGuard on the same block name and folder to count registrations. start keeps
 * every process so that cleanup can kill them after each test.
 */
#include "platform/InstanceGuard.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

// Starts copies of the real board program from one folder and watches the guard decide.
class TestBoardInstance : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_guardFolder;
    // The folder name contains a space, so each copy runs from such a path.
    QTemporaryDir m_programFolder{QDir::tempPath() + "/board copy XXXXXX"};
    QString m_program;
    std::vector<std::unique_ptr<QProcess>> m_copies;

    QProcess* start(const QStringList& arguments = {})
    {
        auto copy = std::make_unique<QProcess>();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        // The same folder registeredCount gives its guard, so the copies and the test look at one
        // place.
        environment.insert("XDG_RUNTIME_DIR", m_guardFolder.path());
        copy->setProcessEnvironment(environment);
        copy->setProgram(m_program);
        copy->setArguments(arguments);
        copy->start();
        m_copies.push_back(std::move(copy));
        return m_copies.back().get();
    }

    qint32 registeredCount() const
    {
        return platform::InstanceGuard(platform::instanceBlockName(m_program), m_guardFolder.path())
            .instanceCount();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_guardFolder.isValid() && m_programFolder.isValid());
        // Owner-only access, as a runtime directory must have under the XDG base directory rules.
        QFile::setPermissions(m_guardFolder.path(),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        m_program = m_programFolder.path() + "/LumoraPrj";
        QVERIFY(QFile::copy(LUMORAPRJ_PATH, m_program));
        QProcess layout;
        // The demo tool's --layout run on the program folder must end within a minute with exit
        // code 0 before any test runs.
        layout.start(VELORA_DEMODB_PATH, {"--layout", m_programFolder.path()});
        QVERIFY(layout.waitForFinished(60000));
        QCOMPARE(layout.exitCode(), 0);
    }

    void cleanup()
    {
        for (auto& copy : m_copies) {
            copy->kill();
            copy->waitForFinished();
        }
        m_copies.clear();
    }

    void secondStartEndsAtOnce()
    {
        QProcess* first = start();
        // Waiting for the first registration keeps the second start from racing it.
        QTRY_COMPARE_WITH_TIMEOUT(registeredCount(), 1, 20000);

        QProcess* second = start();
        QVERIFY(second->waitForFinished(20000));
        // A refused start ends normally with code 0 and leaves the first copy and its one
        // registration in place.
        QCOMPARE(second->exitStatus(), QProcess::NormalExit);
        QCOMPARE(second->exitCode(), 0);
        QCOMPARE(first->state(), QProcess::Running);
        QCOMPARE(registeredCount(), 1);
    }

    void versionAnswersWhileAnotherCopyRuns()
    {
        QProcess* first = start();
        QVERIFY(first->waitForStarted(20000));
        QTRY_COMPARE_WITH_TIMEOUT(registeredCount(), 1, 20000);

        QProcess* version = start({QStringLiteral("--version")});
        QVERIFY(version->waitForFinished(20000));
        QCOMPARE(version->exitCode(), 0);
        QCOMPARE(version->readAllStandardOutput(), QByteArray("LumoraPrj " VELORA_VERSION "\n"));
        QCOMPARE(first->state(), QProcess::Running);
        QCOMPARE(registeredCount(), 1);
    }

    void killedCopyBlocksNoLaterStart()
    {
        QProcess* first = start();
        QTRY_COMPARE_WITH_TIMEOUT(registeredCount(), 1, 20000);
        // Killed, the first copy gets no chance to unregister; the later starts must not be
        // blocked by what it left.
        first->kill();
        QVERIFY(first->waitForFinished(20000));

        // Whichever of the two registers, the other is refused: exactly one keeps running.
        QProcess* third = start();
        QProcess* fourth = start();
        QTRY_VERIFY_WITH_TIMEOUT(
            third->state() == QProcess::NotRunning || fourth->state() == QProcess::NotRunning, 20000);
        // Whichever copy stopped is the refused one; the other must still be running.
        QProcess* refused = third->state() == QProcess::NotRunning ? third : fourth;
        QProcess* running = refused == third ? fourth : third;
        QCOMPARE(refused->exitCode(), 0);
        QCOMPARE(running->state(), QProcess::Running);
    }
};

QTEST_GUILESS_MAIN(TestBoardInstance)
#include "tst_boardinstance.moc"
