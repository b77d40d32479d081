/*
 * Shows the text of an error that escaped its handler in an error box.
 */
#include "UncaughtErrors.h"

#include "Dialogs.h"

namespace platform {

void reportUncaughtError(const std::exception& error)
{
    Dialogs::error(QString::fromStdString(error.what()));
}

} // namespace platform
