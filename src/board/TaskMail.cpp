/*
 * Checks that a recipient and a task are chosen, then fills the shared MailHandover with the
 * current task's agent address, the task label as subject and the kanban source, and opens the
 * composer.
 */
#include "TaskMail.h"

#include "mail/MailHandover.h"
#include "platform/Dialogs.h"
#include "platform/TextTrim.h"
#include "store/CurrentTask.h"

#include <QScopeGuard>

namespace board {

TaskMail::TaskMail(const CurrentTask& currentTask, mail::MailHandover& handover,
                   std::function<void()> OpenMailComposer)
    : m_currentTask(currentTask), m_handover(handover), m_openMailComposer(std::move(OpenMailComposer))
{
}

void TaskMail::btnKanbanNotificationClick(const QString& agentLookupText, const QString& taskLabelText,
                                          const std::function<void()>& dropDownAgentLookup, QWidget* owner)
{
    // With no recipient, the error is shown first and then the lookup's list is opened for a
    // choice.
    if (agentLookupText.isEmpty()) {
        platform::Dialogs::error(QStringLiteral("Select the receipient for this e-mail."), owner);
        dropDownAgentLookup();
        return;
    }
    // A label made only of spaces counts as no task selected.
    if (platform::trimmed(taskLabelText).isEmpty()) {
        platform::Dialogs::error(QStringLiteral("Select the task that is related to this e-mail."), owner);
        return;
    }
    SendTaskMail(taskLabelText);
}

void TaskMail::SendTaskMail(const QString& taskLabelText)
{
    m_handover.MailToAddress = m_currentTask.AgentEmail;
    m_handover.MailSubject = taskLabelText;
    m_handover.MailSource = mail::kanbanMailSource;
    // The source is cleared when SendTaskMail returns, after the composer has closed. The address
    // and subject stay in the handover.
    const auto clearSource = qScopeGuard([this] { m_handover.MailSource.clear(); });
    m_openMailComposer();
}

} // namespace board
