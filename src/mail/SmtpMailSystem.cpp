/*
 * Plays the mail-system role over SMTP, holding the settings read from the program folder as the
 * attached mail system and a MailItem as the pending item. CreateOutlookMailItem must come before
 * AddMailAttachment and SendMailToOutLook; without it, PendingMailItem raises MailError. Sending
 * fills the item from the hand-over values. It then either shows the mail in the desktop mail
 * program or builds MIME and passes it to sendBySmtp. Guarded steps show an error box and carry
 * on.
 */
#include "SmtpMailSystem.h"

#include "MailError.h"
#include "MailHandover.h"
#include "SmtpTransport.h"

#include "platform/Dialogs.h"
#include "platformgui/BusyCursor.h"

#include <QScopeGuard>
#include <QTcpSocket>

namespace mail {

namespace {

// The probe waits up to 3 seconds for the connection.
constexpr int answerWithinMs = 3000;

QStringList envelopeRecipients(const MailItem& item)
{
    QStringList addresses;
    // Envelope recipients are the To addresses, then the Cc addresses, without display names.
    for (const RecipientKind kind : {RecipientKind::To, RecipientKind::Cc}) {
        for (const Mailbox& mailbox : item.recipients(kind))
            addresses.append(mailbox.address);
    }
    return addresses;
}

} // namespace

SmtpMailSystem::SmtpMailSystem(MailHandover& handover, QString programFolder, QString desktopMailCommand)
    : MailSystem(handover), m_programFolder(std::move(programFolder)),
      m_desktopMail(std::move(desktopMailCommand))
{
}

bool SmtpMailSystem::IsOutlookRunning(const QString& progId)
{
    // Only the one known program id can be running.
    if (progId != outlookProgId)
        return false;
    try {
        const MailAccount account = MailSettings::read(m_programFolder).defaultAccount();
        const platform::BusyCursor busy;
        QTcpSocket probe;
        probe.connectToHost(account.server, quint16(account.port));
        // Running means only that a TCP connection opened; no SMTP exchange takes place, and an
        // unreadable settings file counts as not running.
        return probe.waitForConnected(answerWithinMs);
    } catch (const MailError&) {
        return false;
    }
}

void SmtpMailSystem::CreateOutlookMailItem()
{
    // The old settings are dropped first, so a failed read leaves none and OutlookApplication
    // reads the file again later.
    m_outlookApplication.reset();
    try {
        m_outlookApplication = MailSettings::read(m_programFolder);
    } catch (const MailError& error) {
        platform::Dialogs::error(cannotAttachText + error.text());
    }
    // The item needs no server, so attachments can be gathered while the settings are put right.
    m_pendingMailItem.emplace();
}

void SmtpMailSystem::AddMailAttachment(const QString& path)
{
    PendingMailItem().addAttachment(path);
}

void SmtpMailSystem::SendMailToOutLook(const QString& body)
{
    // On every exit from this method the settings are released, so the next send reads the file
    // again.
    const auto letGo = qScopeGuard([this] { m_outlookApplication.reset(); });
    MailItem& item = PendingMailItem();
    item.setSubject(m_handover.MailSubject);
    try {
        // A rejected To list shows a box and leaves the mail with no To recipients; the send goes
        // on.
        item.setRecipients(RecipientKind::To, m_handover.MailToAddress);
    } catch (const MailError& error) {
        platform::Dialogs::error(recipientFailedText + error.text());
    }
    std::optional<MailAccount> account;
    try {
        // An unknown From account, or a settings file that cannot be read here, shows a box and
        // leaves account empty, so the default account sends.
        account = OutlookApplication().account(m_handover.MailFromAddress);
    } catch (const MailError& error) {
        platform::Dialogs::error(senderFailedText + error.text());
    }
    item.setSendUsingAccount(account);
    // A copy address the parser rejects is refused like a recipient; the mail goes on without it.
    try {
        item.setRecipients(RecipientKind::Cc, m_handover.MailCcAddress);
    } catch (const MailError& error) {
        platform::Dialogs::error(recipientFailedText + error.text());
    }
    // A closing CR LF completes the body's last line.
    item.setBody(body + QStringLiteral("\r\n"));

    if (m_handover.MailPreview) {
        m_desktopMail.display(item);
        return;
    }
    // value_or evaluates its argument first, so the default account is looked up, and readable
    // settings are needed, even when account is set.
    const MailAccount sender = account.value_or(OutlookApplication().defaultAccount());
    const platform::BusyCursor busy;
    // sendBySmtp raises MailError on any failure, including an empty recipient list, and it is not
    // caught here.
    sendBySmtp(sender, envelopeRecipients(item), item.toMime(sender));
}

void SmtpMailSystem::ReleaseOutlookReferences()
{
    m_pendingMailItem.reset();
    m_outlookApplication.reset();
}

const MailSettings& SmtpMailSystem::OutlookApplication()
{
    // The settings are read on first need; a MailError from reading reaches the caller.
    if (!m_outlookApplication)
        m_outlookApplication = MailSettings::read(m_programFolder);
    return *m_outlookApplication;
}

MailItem& SmtpMailSystem::PendingMailItem()
{
    if (!m_pendingMailItem)
        throw MailError(QStringLiteral("No mail is being written."));
    return *m_pendingMailItem;
}

} // namespace mail
