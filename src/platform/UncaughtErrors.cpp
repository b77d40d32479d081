#include "UncaughtErrors.h"

#include "DatabaseWait.h"
#include "Dialogs.h"

#include <QCursor>

namespace platform {

void reportUncaughtError(const std::exception& error)
{
    Dialogs::error(QString::fromStdString(error.what()));
}

Application::Application(int& argc, char** argv) : QApplication(argc, argv)
{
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
}

bool Application::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& error) {
        reportUncaughtError(error);
        return false;
    }
}

} // namespace platform
