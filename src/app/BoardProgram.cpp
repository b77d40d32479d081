/*
 * Starts the board program in a set order: the command line is answered first, then only one
 * running copy is allowed, and only then are the application, the database side and the windows
 * built and the message loop run. The result is the command line's exit code, 0 when an earlier
 * copy is found, 1 after an error in that check, or else the message loop's result. runBoard makes
 * each object after the objects it needs, and gives the board window the calendar and the mail
 * client only as callbacks.
 */
#include "BoardProgram.h"

#include "board/FrmKanban.h"
#include "calendar/FrmCalendar.h"
#include "mail/FrmEmailClient.h"
#include "mail/MailHandover.h"
#include "mail/SmtpMailSystem.h"
#include "platform/CommandLine.h"
#include "platform/InstanceGuard.h"
#include "platform/UncaughtErrors.h"
#include "platformgui/Application.h"
#include "platformgui/WindowIcon.h"
#include "platformgui/WindowPlace.h"
#include "platformgui/WindowToFront.h"
#include "shell/ProgramFolder.h"
#include "store/BoardRequests.h"
#include "store/CurrentTask.h"
#include "store/WorkContext.h"

#include <QGuiApplication>
#include <QScopeGuard>

#include <unistd.h>

namespace {

const QString boardDescription = QStringLiteral(
    "Velora Kanban Board: the active company's tasks as cards in the columns To Do, Doing, Waiting and "
    "Complete.\nThe database is named in ZRVelora.udl, the company in IniVelora.ini and the pictures' folder "
    "in ZRVeloraGallery.ini, all three in the program's folder.");

// Every object is a local of this function, so all of them live until exec returns. The calendar
// and the mail client are children of the board window but are declared after it, so they are
// destroyed first rather than deleted by it.
int runBoard(int argc, char** argv)
{
    platform::Application app(argc, argv);
    QApplication::setWindowIcon(platform::iconFromSvg(QStringLiteral(":/icons/com.velora.LumoraPrj.svg")));
    const QString folder = shell::programFolder();
    WorkContext workContext;
    CurrentTask currentTask;

    // The board's database side, on a thread of its own, connects while the window is made.
    store::BoardRequests KBDataModule(folder);
    KBDataModule.connectDatabase();

    TfrmKanban frmKanban(KBDataModule, workContext, currentTask, folder);
    frmKanban.FormCreate();
    new platform::WindowPlaceKeeper(&frmKanban);
    platform::ListenForRaiseRequests([&] { platform::bringWindowToFront(&frmKanban); }, &frmKanban);
    TfrmCalendar frmCalendar(&frmKanban);
    frmKanban.setCalendarOpener([&] { frmCalendar.showAndRaise(); });

    mail::MailHandover mailHandover;
    mail::SmtpMailSystem mailSystem(mailHandover, folder);
    mail::TfrmEmailClient frmEmailClient(KBDataModule, currentTask, mailHandover, mailSystem, &frmKanban);
    frmKanban.setMailComposer(mailHandover, [&] { frmEmailClient.OpenMailComposer(); });

    frmKanban.show();
    return app.exec();
}

} // namespace

int runBoardProgram(int argc, char** argv)
{
    if (const std::optional<int> exitCode = platform::answerCommandLine(argc, argv, boardDescription))
        return *exitCode;
    QGuiApplication::setDesktopFileName(QStringLiteral("com.velora.LumoraPrj"));
    // Runs on every return from here on, exceptions included.
    const auto release = qScopeGuard(&platform::ReleaseInstance);
    try {
        // The process id tells the running copies apart and names the socket a refused copy calls.
        if (platform::CheckPreviousInstance(quint32(::getpid()), 1))
            return 0;
    } catch (const std::exception& error) {
        // The program does not start; the user still learns why.
        platform::Application app(argc, argv);
        // The application object just above is made only so this report can show, since a Qt
        // window needs one.
        platform::reportUncaughtError(error);
        return 1;
    }
    return runBoard(argc, argv);
}
