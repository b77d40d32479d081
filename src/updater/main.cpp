/*
 * Starts the updater. answerCommandLine may end the run with an exit code before any window
 * exists; otherwise the application, the window and the data module are created in that order, and
 * the event loop runs.
 */
#include "updater/UpdaterWindow.h"
#include "updaterdata/UpdaterDataModule.h"

#include "platform/CommandLine.h"
#include "platformgui/Application.h"
#include "platformgui/WindowIcon.h"

#include <QGuiApplication>

int main(int argc, char* argv[])
{
    if (const std::optional<int> exitCode = platform::answerCommandLine(
            argc, argv,
            QStringLiteral(
                "Velora Database Updater: brings the Velora database to version 5.0, or takes that "
                "change back.\nThe database is named in ZRVelora.udl in the program's folder.")))
        return *exitCode;
    QGuiApplication::setDesktopFileName(QStringLiteral("com.velora.VLUpdater50"));
    platform::Application application(argc, argv);
    QApplication::setWindowIcon(platform::iconFromSvg(QStringLiteral(":/icons/com.velora.VLUpdater50.svg")));
    // The window first: connecting at the data module's creation reports into it.
    updater::TfrmUpdater frmUpdater;
    // Connects to the database while it is constructed and reports into frmUpdater. Being declared
    // after the window, it is destroyed before the window when main returns.
    updater::TVLDataMod VLDataMod(frmUpdater, QCoreApplication::applicationDirPath());
    frmUpdater.setDataModule(&VLDataMod);
    frmUpdater.show();
    return application.exec();
}
