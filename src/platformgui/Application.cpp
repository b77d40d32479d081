/*
 * Sets up the program-wide QApplication: it installs Qt dialogs as the default presenter and the
 * wait cursor as the database-wait indicator on construction, removes both on destruction, and
 * turns errors thrown from event handlers into error boxes.
 */
#include "Application.h"

#include "QtDialogPresenter.h"

#include "platform/DatabaseWait.h"
#include "platform/Dialogs.h"
#include "platform/UncaughtErrors.h"

#include <QCursor>

namespace platform {

namespace {

QtDialogPresenter qtPresenter;

} // namespace

Application::Application(int& argc, char** argv) : QApplication(argc, argv)
{
    Dialogs::setDefaultPresenter(&qtPresenter);
    DatabaseWait::setIndicator([](bool waiting) {
        if (waiting)
            setOverrideCursor(QCursor(Qt::WaitCursor));
        else
            restoreOverrideCursor();
    });
}

Application::~Application()
{
    DatabaseWait::setIndicator({});
    Dialogs::setDefaultPresenter(nullptr);
}

bool Application::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& error) {
        reportUncaughtError(error);
        // Returning false treats the event as unhandled.
        return false;
    }
}

} // namespace platform
