#pragma once

#include <QString>

class QWidget;

namespace mail {

struct MailHandover;

// The name under which the composer looks for the running mail system.
inline const QString outlookProgId = QStringLiteral("Outlook.Application");

// The composer's only link to a mail system. A realisation holds the mail system it is attached to
// and the pending mail item the composer is writing; it reads the hand-over values and reports its
// own failures as the product does: guarded steps show their box and go on, any other failure
// raises an error for the uncaught-error handler.
class MailSystem
{
public:
    explicit MailSystem(MailHandover& handover) : m_handover(handover) {}
    virtual ~MailSystem() = default;
    MailSystem(const MailSystem&) = delete;
    MailSystem& operator=(const MailSystem&) = delete;

    // Whether the mail system registered under progId is running; shows nothing.
    virtual bool IsOutlookRunning(const QString& progId) = 0;
    // Sets OutlookRunning and tells the user when the mail system is not running.
    void CheckOutlookRunning(QWidget* owner = nullptr);
    // Attaches to the running mail system and starts a new pending mail item in place of the last.
    virtual void CreateOutlookMailItem() = 0;
    // Adds the file to the pending item at once.
    virtual void AddMailAttachment(const QString& path) = 0;
    // Completes the pending item from the hand-over values and body, then sends it, or shows it for
    // review when MailPreview is set; lets go of the mail system in every case.
    virtual void SendMailToOutLook(const QString& body) = 0;
    // Drops the pending item and the hold on the mail system, as at the end of the program.
    virtual void ReleaseOutlookReferences() = 0;

protected:
    MailHandover& m_handover;
};

// The texts of the boxes every realisation shows; each is followed by the failure's own message.
inline const QString notRunningText =
    QStringLiteral("OutLook is not running on your machine.\r \rStart Outlook and retry.");
inline const QString cannotAttachText = QStringLiteral(
    "Outlook has not been started on this machine OR \rThe receivers e-mail is not entered. : Details");
inline const QString recipientFailedText =
    QStringLiteral("SendMailToOutLook: The receivers email address does not exist.: Details\r");
inline const QString senderFailedText = QStringLiteral(
    "SendMailToOutLook: The sender email address does not exist in your list of accounts.: Details\r");

} // namespace mail
