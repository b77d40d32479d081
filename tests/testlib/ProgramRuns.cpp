/*
 * Starts a child process, waits for it to end and packs the exit state and both output streams
 * into a ProgramRun; runWithoutDisplay removes the display variables and sets the runtime folder
 * before handing over to runProgram.
 */
#include "ProgramRuns.h"

#include <QProcess>

namespace testlib {

ProgramRun runProgram(const QString& program, const QStringList& arguments,
                      const QProcessEnvironment& environment)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    ProgramRun run;
    // Counts as finished only if the program ends within 60000 ms and does not crash.
    run.finished = process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit;
    run.exitCode = process.exitCode();
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    // The reason for the failure goes first, so it heads whatever the program wrote to stderr.
    if (!run.finished)
        run.err.prepend(program + QStringLiteral(" did not finish: ") + process.errorString() +
                        QLatin1Char('\n'));
    return run;
}

ProgramRun runWithoutDisplay(const QString& program, const QStringList& arguments,
                             const QString& runtimeFolder)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environment.remove(QLatin1String(name));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeFolder);
    return runProgram(program, arguments, environment);
}

} // namespace testlib
