#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

namespace testlib {

struct ProgramRun
{
    bool finished = false;
    int exitCode = -1;
    QString out;
    QString err;
};

// Runs a program to its end, within a minute.
ProgramRun runProgram(const QString& program, const QStringList& arguments,
                      const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment());

// Runs a program with no display of any kind (DISPLAY, WAYLAND_DISPLAY and QT_QPA_PLATFORM unset) and
// runtimeFolder as its XDG_RUNTIME_DIR, where the instance guard would keep its blocks.
ProgramRun runWithoutDisplay(const QString& program, const QStringList& arguments,
                             const QString& runtimeFolder);

} // namespace testlib
