/*
 * Checks the single-instance guard: how a block name is derived from a program path, which folder
 * holds the blocks and when a fallback folder is accepted, and how registrations are counted
 * across processes. Cross-process cases start separate probe processes that print words such as
 * "ready", "registered", "refused" and "count N", and stay alive until their stdin is closed. The
 * test reads those lines under a deadline and closes stdin to let a probe end. initTestCase points
 * XDG_RUNTIME_DIR at a private temporary folder before anything else, so guards in this process
 * and in probes, which inherit the environment, keep their blocks there; tests that change the
 * variable put it back on exit. The last cases check that a refused start raises the registered
 * window, and that bringWindowToFront clears only the minimized state.
 */
#include "platform/InstanceGuard.h"
#include "platformgui/WindowToFront.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include <cerrno>
#include <cstring>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using platform::InstanceGuard;

namespace {

// Milliseconds allowed for any single wait on a probe or an event, so a hung probe fails the case
// instead of stalling the run.
constexpr int kPatience = 30000;

// This process's id, given to CheckPreviousInstance and check as the handle of the copy that
// registers.
quint32 ownProcessHandle()
{
    return static_cast<quint32>(::getpid());
}

// A copy of the program, as its own process (see guardprobe.cpp).
class Probe
{
public:
    // start returns at once; a probe that fails to launch shows up later as an empty nextLine or a
    // -1 from finish.
    explicit Probe(const QStringList& arguments, const QString& program = QStringLiteral(GUARDPROBE_PATH))
    {
        m_process.start(program, arguments);
    }
    // Killing before waiting keeps a probe that still waits on stdin, or still holds its block,
    // from outliving the case.
    ~Probe()
    {
        m_process.kill();
        m_process.waitForFinished(kPatience);
    }

    // The next line printed; empty when the probe ends or stalls first.
    QByteArray nextLine()
    {
        const QDeadlineTimer deadline(kPatience);
        // waitForReadyRead can return with only part of a line, so the loop repeats until a whole
        // line is buffered; once the deadline passes, remainingTime is 0, the wait fails and the
        // loop ends.
        while (!m_process.canReadLine() && m_process.waitForReadyRead(int(deadline.remainingTime()))) {
        }
        // trimmed drops the newline, so callers compare bare words such as "registered"; a stalled
        // probe yields whatever partial text or nothing.
        return m_process.readLine().trimmed();
    }
    void go()
    {
        m_process.write("go\n");
        // Waiting until the line is written lets the six releases in
        // simultaneousStartsRegisterExactlyOne go out back to back.
        m_process.waitForBytesWritten(kPatience);
    }
    // Closes stdin and returns the exit code; -1 when the probe crashed or did not end.
    int finish()
    {
        m_process.closeWriteChannel();
        // A probe that has already exited is not waited on, because waitForFinished would then
        // report failure and this would return -1 for a clean exit.
        if (m_process.state() != QProcess::NotRunning && !m_process.waitForFinished(kPatience))
            return -1;
        // A crash counts as -1 even though exitCode may still hold some number.
        return m_process.exitStatus() == QProcess::NormalExit ? m_process.exitCode() : -1;
    }
    // Ends a registered probe without letting it release its block, as
    // killedCopyDoesNotBlockNextStart needs.
    void kill()
    {
        m_process.kill();
        m_process.waitForFinished(kPatience);
    }

private:
    QProcess m_process;
};

bool isPrivateFolder(const QString& path)
{
    struct stat info;
    // lstat keeps a symlink from passing as a folder; the owner must be the effective user and the
    // permission bits exactly 0700, so 0755 or 0770 fails.
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 && S_ISDIR(info.st_mode) &&
           info.st_uid == ::geteuid() && (info.st_mode & 0777) == 0700;
}

} // namespace

class InstanceGuardTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void blockNameRemovesPathSeparatorsOnly_data();
    void blockNameRemovesPathSeparatorsOnly();
    void blockNameOfRunningProgramComesFromItsFile();
    void guardFolderIsPrivateToTheUser_data();
    void guardFolderIsPrivateToTheUser();
    void fallbackFolderIsUsedOnlyWhenPrivate_data();
    void fallbackFolderIsUsedOnlyWhenPrivate();

    void simultaneousStartsRegisterExactlyOne();
    void countFollowsRegistrationsAndReleases();
    void killedCopyDoesNotBlockNextStart();
    void copiesInSeparateFoldersRunSideBySide();
    void refusedCopyRaisesRegisteredWindow();
    void blockThatCannotBeCreatedRaisesSystemError();

    void bringWindowToFrontRestoresOnlyMinimized_data();
    void bringWindowToFrontRestoresOnlyMinimized();

private:
    // Lives for the whole run; its path becomes XDG_RUNTIME_DIR for every guard and probe.
    QTemporaryDir m_runtimeFolder;
};

// Every guard of this run, in-process or in a probe, keeps its blocks in a folder of its own.
void InstanceGuardTest::initTestCase()
{
    QVERIFY(m_runtimeFolder.isValid());
    QVERIFY(isPrivateFolder(m_runtimeFolder.path()));
    // Must be set before any guard or probe exists, since probes take their environment when they
    // start.
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_runtimeFolder.path()));
}

void InstanceGuardTest::blockNameRemovesPathSeparatorsOnly_data()
{
    QTest::addColumn<QString>("programPath");
    QTest::addColumn<QString>("blockName");
    // Only '/' is removed: spaces, case, dots and backslashes stay, and runs of separators vanish
    // too, so "//srv//apps/X" becomes "srvappsX".
    QTest::newRow("plain path") << "/opt/velora/LumoraPrj"
                                << "optveloraLumoraPrj";
    QTest::newRow("spaces and case kept") << "/home/Ann Lee/Velora Board/LumoraPrj"
                                          << "homeAnn LeeVelora BoardLumoraPrj";
    QTest::newRow("dots and backslashes kept") << "/opt/v1.2/a\\b/LumoraPrj.bin"
                                               << "optv1.2a\\bLumoraPrj.bin";
    QTest::newRow("repeated separators") << "//srv//apps/LumoraPrj"
                                         << "srvappsLumoraPrj";
}

void InstanceGuardTest::blockNameRemovesPathSeparatorsOnly()
{
    QFETCH(QString, programPath);
    QFETCH(QString, blockName);
    QCOMPARE(platform::instanceBlockName(programPath), blockName);
}

void InstanceGuardTest::blockNameOfRunningProgramComesFromItsFile()
{
    // canonicalFilePath resolves links and returns an empty string for a file it cannot find, so
    // the leading '/' check proves a real absolute path came back.
    const QString programFile = QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath();
    QVERIFY(programFile.startsWith(QLatin1Char('/')));
    QCOMPARE(platform::currentProgramBlockName(), platform::instanceBlockName(programFile));
}

// How XDG_RUNTIME_DIR is set for a row: left at the private test folder, removed, pointed at a
// 0755 folder, or pointed at a path that does not exist.
enum class RuntimeFolder
{
    Private,
    Unset,
    OpenToOthers,
    Missing
};
Q_DECLARE_METATYPE(RuntimeFolder)

void InstanceGuardTest::guardFolderIsPrivateToTheUser_data()
{
    QTest::addColumn<RuntimeFolder>("runtimeFolder");
    QTest::newRow("runtime folder of the user") << RuntimeFolder::Private;
    QTest::newRow("no runtime folder") << RuntimeFolder::Unset;
    QTest::newRow("runtime folder open to others") << RuntimeFolder::OpenToOthers;
    QTest::newRow("runtime folder missing") << RuntimeFolder::Missing;
}

void InstanceGuardTest::guardFolderIsPrivateToTheUser()
{
    QFETCH(RuntimeFolder, runtimeFolder);
    const QByteArray ownRuntimeFolder = qgetenv("XDG_RUNTIME_DIR");
    // Restores the variable on every exit, including a failed QCOMPARE, because later cases and
    // probes rely on the private folder.
    const auto restore = qScopeGuard([&] { qputenv("XDG_RUNTIME_DIR", ownRuntimeFolder); });
    const QString openFolder = m_runtimeFolder.filePath(QStringLiteral("open"));
    QVERIFY(QDir().mkpath(openFolder));
    // chmod sets exactly 0755 whatever the umask left after mkpath, so the folder is surely open
    // to others.
    QVERIFY(::chmod(QFile::encodeName(openFolder).constData(), 0755) == 0);

    switch (runtimeFolder) {
    case RuntimeFolder::Private:
        break;
    case RuntimeFolder::Unset:
        qunsetenv("XDG_RUNTIME_DIR");
        break;
    case RuntimeFolder::OpenToOthers:
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(openFolder));
        break;
    case RuntimeFolder::Missing:
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_runtimeFolder.filePath(QStringLiteral("missing"))));
        break;
    }

    const QString folder = platform::instanceGuardFolder();
    // Only a private runtime folder is used as is; each other row must fall back to a per-user
    // folder under /tmp named with the effective user id, and whichever folder is chosen must end
    // up private.
    if (runtimeFolder == RuntimeFolder::Private)
        QCOMPARE(folder, m_runtimeFolder.path());
    else
        QCOMPARE(folder, QStringLiteral("/tmp/velora-guard-%1").arg(::geteuid()));
    QVERIFY(isPrivateFolder(folder));
}

// What already sits at the fallback path before privateUserFolder looks at it.
enum class FallbackFolder
{
    Absent,
    Private,
    OpenToOthers,
    OpenToGroup,
    LinkToPrivate,
    PlainFile
};
Q_DECLARE_METATYPE(FallbackFolder)

void InstanceGuardTest::fallbackFolderIsUsedOnlyWhenPrivate_data()
{
    QTest::addColumn<FallbackFolder>("existing");
    QTest::addColumn<bool>("used");
    QTest::newRow("absent: made private") << FallbackFolder::Absent << true;
    QTest::newRow("private folder of the user") << FallbackFolder::Private << true;
    QTest::newRow("left open to others") << FallbackFolder::OpenToOthers << false;
    QTest::newRow("left open to the group") << FallbackFolder::OpenToGroup << false;
    QTest::newRow("link to a private folder") << FallbackFolder::LinkToPrivate << false;
    QTest::newRow("plain file") << FallbackFolder::PlainFile << false;
}

void InstanceGuardTest::fallbackFolderIsUsedOnlyWhenPrivate()
{
    QFETCH(FallbackFolder, existing);
    QFETCH(bool, used);
    QTemporaryDir root;
    // A fresh temporary root per row, so nothing else is at this name except what the switch below
    // puts there.
    const QString path = root.filePath(QStringLiteral("velora-guard"));
    const QByteArray name = QFile::encodeName(path);
    const auto makeFolder = [](const QByteArray& folder, mode_t mode) {
        // mkdir's mode is cut by the umask, so chmod follows it: with a 022 umask, mkdir with 0770
        // gives 0750, and chmod restores 0770.
        return ::mkdir(folder.constData(), mode) == 0 && ::chmod(folder.constData(), mode) == 0;
    };
    switch (existing) {
    case FallbackFolder::Absent:
        break;
    case FallbackFolder::Private:
        QVERIFY(makeFolder(name, 0700));
        break;
    case FallbackFolder::OpenToOthers:
        QVERIFY(makeFolder(name, 0755));
        break;
    case FallbackFolder::OpenToGroup:
        QVERIFY(makeFolder(name, 0770));
        break;
    case FallbackFolder::LinkToPrivate:
        // The link's target is itself private, so this row refuses the entry for being a link, not
        // for the target's mode.
        QVERIFY(makeFolder(QFile::encodeName(root.filePath(QStringLiteral("target"))), 0700));
        QVERIFY(QFile::link(root.filePath(QStringLiteral("target")), path));
        break;
    case FallbackFolder::PlainFile:
        QVERIFY(QFile(path).open(QIODevice::WriteOnly));
        break;
    }
    struct stat before;
    // The state before the call lets refused rows prove the entry was left alone; every refused
    // row creates something, so existedBefore must hold there.
    const bool existedBefore = ::lstat(name.constData(), &before) == 0;

    if (used) {
        // Accepted rows get the same path back and find it private afterwards; for Absent that
        // means the call created it with 0700.
        QCOMPARE(platform::privateUserFolder(path), path);
        QVERIFY(isPrivateFolder(path));
        return;
    }
    try {
        // A refused folder must raise InstanceBlockError naming the path instead of being repaired
        // or replaced.
        platform::privateUserFolder(path);
        QFAIL("the folder was used");
    } catch (const platform::InstanceBlockError& error) {
        QCOMPARE(error.text(), path + QStringLiteral(" is not a private folder of this user"));
    }
    struct stat after;
    QVERIFY(existedBefore && ::lstat(name.constData(), &after) == 0);
    // An unchanged st_mode shows no chmod happened; lstat reads the link itself in the link row.
    QCOMPARE(after.st_mode, before.st_mode);
}

// Through the program's own calls, on the block of the probe's program file.
void InstanceGuardTest::simultaneousStartsRegisterExactlyOne()
{
    std::vector<std::unique_ptr<Probe>> probes;
    for (int i = 0; i < 6; ++i)
        probes.push_back(std::make_unique<Probe>(QStringList{QStringLiteral("--wait-go")}));
    for (const auto& probe : probes)
        QCOMPARE(probe->nextLine(), QByteArray("ready"));
    // No go is sent until every probe has said ready, so all six try to register at nearly the
    // same moment.
    for (const auto& probe : probes)
        probe->go();

    Probe* registered = nullptr;
    for (const auto& probe : probes) {
        const QByteArray outcome = probe->nextLine();
        if (outcome == "registered") {
            // At most one probe may report registered; each other one must report refused and exit
            // with 0.
            QVERIFY2(!registered, "two copies registered");
            registered = probe.get();
        } else {
            QCOMPARE(outcome, QByteArray("refused"));
            QCOMPARE(probe->finish(), 0);
        }
    }
    QVERIFY(registered);
    // A count of 1 after the race shows refused copies left no registration behind.
    QCOMPARE(registered->nextLine(), QByteArray("count 1"));
    QCOMPARE(registered->finish(), 0);
}

void InstanceGuardTest::countFollowsRegistrationsAndReleases()
{
    const QStringList block{QStringLiteral("count block")};
    // The argument names the block, so the probes and the InstanceGuard objects built here share
    // it.
    Probe first(block);
    QCOMPARE(first.nextLine(), QByteArray("registered"));
    QCOMPARE(first.nextLine(), QByteArray("count 1"));

    Probe refused(block);
    QCOMPARE(refused.nextLine(), QByteArray("refused"));
    QCOMPARE(refused.finish(), 0);
    // A guard built only to read instanceCount does not register; it sees 1 while first holds the
    // block, so the refused copy added nothing.
    QCOMPARE(InstanceGuard(block[0]).instanceCount(), 1);

    // Closing first's stdin lets it release, after which the count reads 0 and a new start
    // registers again.
    QCOMPARE(first.finish(), 0);
    QCOMPARE(InstanceGuard(block[0]).instanceCount(), 0);

    Probe next(block);
    QCOMPARE(next.nextLine(), QByteArray("registered"));
    QCOMPARE(next.nextLine(), QByteArray("count 1"));
    QCOMPARE(next.finish(), 0);
}

void InstanceGuardTest::killedCopyDoesNotBlockNextStart()
{
    const QStringList block{QStringLiteral("killed block")};
    Probe killed(block);
    QCOMPARE(killed.nextLine(), QByteArray("registered"));
    killed.kill();
    // Count 1 without any live holder; the next start must still register and report 1, not 2, so
    // the dead copy's registration is not counted with the new one.
    QCOMPARE(InstanceGuard(block[0]).instanceCount(), 1); // it had no chance to subtract itself

    Probe next(block);
    QCOMPARE(next.nextLine(), QByteArray("registered"));
    QCOMPARE(next.nextLine(), QByteArray("count 1"));
    QCOMPARE(next.finish(), 0);
}

void InstanceGuardTest::copiesInSeparateFoldersRunSideBySide()
{
    QTemporaryDir installs;
    QVERIFY(installs.isValid());
    QStringList programs;
    // Folder names differing only in case give two program paths whose block names differ, since
    // block names keep case.
    for (const QString& folder : {QStringLiteral("Velora Board"), QStringLiteral("velora board")}) {
        QVERIFY(QDir(installs.path()).mkdir(folder));
        programs << installs.filePath(folder + QStringLiteral("/guardprobe"));
        QVERIFY(QFile::copy(QStringLiteral(GUARDPROBE_PATH), programs.last()));
    }

    // Empty argument lists make each copy use the block of its own program file.
    Probe first({}, programs[0]);
    Probe second({}, programs[1]);
    QCOMPARE(first.nextLine(), QByteArray("registered"));
    QCOMPARE(second.nextLine(), QByteArray("registered"));
    // A third copy from the first path shares first's block and is refused while the other path's
    // copy runs on.
    Probe again({}, programs[0]);
    QCOMPARE(again.nextLine(), QByteArray("refused"));
    QCOMPARE(again.finish(), 0);
    QCOMPARE(first.finish(), 0);
    QCOMPARE(second.finish(), 0);
}

// This test process is the registered copy, set up as the board program sets itself up.
void InstanceGuardTest::refusedCopyRaisesRegisteredWindow()
{
    // false means no other copy was found, so this process now holds its own program's block; the
    // scope guard releases it on every way out of the case.
    QVERIFY(!platform::CheckPreviousInstance(ownProcessHandle(), 1));
    const auto release = qScopeGuard(&platform::ReleaseInstance);
    QWidget window;
    window.show();
    // The window starts minimized, so the raise callback must restore it.
    window.setWindowState(Qt::WindowMinimized);
    int raised = 0;
    QVERIFY(platform::ListenForRaiseRequests(
        [&] {
            ++raised;
            platform::bringWindowToFront(&window);
        },
        &window));

    // Given this program's own block name, the probe contends with this process's registration and
    // is refused.
    Probe second({platform::currentProgramBlockName()});
    // Processes events between checks, up to kPatience ms, so the raise request can arrive and the
    // callback run.
    QTRY_COMPARE_WITH_TIMEOUT(raised, 1, kPatience);
    QVERIFY(!window.isMinimized());
    QCOMPARE(second.nextLine(), QByteArray("refused"));
    QCOMPARE(second.finish(), 0);
    // Still 1: the refused probe did not add a registration.
    QCOMPARE(InstanceGuard(platform::currentProgramBlockName()).instanceCount(), 1);
}

void InstanceGuardTest::blockThatCannotBeCreatedRaisesSystemError()
{
    // The second argument is a folder that does not exist, so the block cannot be created.
    InstanceGuard guard(QStringLiteral("any block"), m_runtimeFolder.filePath(QStringLiteral("missing")));
    try {
        guard.check(ownProcessHandle(), 1);
        QFAIL("the check went through without its block");
    } catch (const platform::InstanceBlockError& error) {
        // The error carries the system's text for ENOENT, decoded as local 8-bit.
        QCOMPARE(error.text(), QString::fromLocal8Bit(std::strerror(ENOENT)));
    }
    // A failed check leaves the guard unregistered.
    QVERIFY(!guard.isRegistered());
}

void InstanceGuardTest::bringWindowToFrontRestoresOnlyMinimized_data()
{
    QTest::addColumn<Qt::WindowStates>("before");
    QTest::addColumn<Qt::WindowStates>("after");
    QTest::newRow("minimized") << Qt::WindowStates(Qt::WindowMinimized) << Qt::WindowStates();
    // Only the minimized flag is cleared: a window minimized from maximized comes back maximized,
    // and normal or maximized windows keep their state.
    QTest::newRow("minimized from maximized")
        << (Qt::WindowMinimized | Qt::WindowMaximized) << Qt::WindowStates(Qt::WindowMaximized);
    QTest::newRow("normal") << Qt::WindowStates() << Qt::WindowStates();
    QTest::newRow("maximized") << Qt::WindowStates(Qt::WindowMaximized)
                               << Qt::WindowStates(Qt::WindowMaximized);
}

void InstanceGuardTest::bringWindowToFrontRestoresOnlyMinimized()
{
    QFETCH(Qt::WindowStates, before);
    QFETCH(Qt::WindowStates, after);
    QWidget window;
    window.setGeometry(100, 100, 300, 200);
    window.show();
    window.setWindowState(before);
    // Geometry is taken after the state change, so the normal row can check that bringing to front
    // neither moves nor resizes.
    const QRect geometry = window.geometry();
    QWidget other;
    other.show();
    other.activateWindow();
    // Another window is made active first, so the call has to move activation back.
    QTRY_VERIFY(other.isActiveWindow());

    platform::bringWindowToFront(&window);
    QCOMPARE(window.windowState(), after);
    if (before == Qt::WindowStates())
        QCOMPARE(window.geometry(), geometry);
    // Activation may come later than the call returns, so it is polled.
    QTRY_VERIFY(window.isActiveWindow());
}

QTEST_MAIN(InstanceGuardTest)
#include "tst_instanceguard.moc"
