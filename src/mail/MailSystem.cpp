/*
 * Implements the shared probe step, telling the user when the mail system is not running.
 */
#include "MailSystem.h"

#include "MailHandover.h"

#include "platform/Dialogs.h"

namespace mail {

void MailSystem::CheckOutlookRunning(QWidget* owner)
{
    m_handover.OutlookRunning = IsOutlookRunning(outlookProgId);
    if (!m_handover.OutlookRunning)
        platform::Dialogs::information(notRunningText, owner);
}

} // namespace mail
