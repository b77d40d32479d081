#pragma once

#include <QString>

#include <functional>

class QWidget;
struct CurrentTask;

namespace mail {
struct MailHandover;
}

namespace board {

// "Send e-mail": hands the selected task and its consultant's address to the mail composer.
class TaskMail
{
public:
    // OpenMailComposer returns once the composer has closed, or at once when it could not open.
    TaskMail(const CurrentTask& currentTask, mail::MailHandover& handover,
             std::function<void()> OpenMailComposer);

    // agentLookupText is the consultant lookup's text, taskLabelText the selected task's label;
    // dropDownAgentLookup opens the lookup's list when no recipient is chosen yet.
    void btnKanbanNotificationClick(const QString& agentLookupText, const QString& taskLabelText,
                                    const std::function<void()>& dropDownAgentLookup,
                                    QWidget* owner = nullptr);
    void SendTaskMail(const QString& taskLabelText);

private:
    const CurrentTask& m_currentTask;
    mail::MailHandover& m_handover;
    std::function<void()> m_openMailComposer;
};

} // namespace board
