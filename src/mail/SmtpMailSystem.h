#pragma once

#include "DesktopMailProgram.h"
#include "MailItem.h"
#include "MailSettings.h"
#include "MailSystem.h"

#include <optional>

namespace mail {

// The mail system on this platform: the sending accounts of ZRVeloraMail.ini, messages built as
// MIME and sent over SMTP, or handed to the desktop's mail program for review. It counts as running
// when the default account's server accepts a connection.
class SmtpMailSystem : public MailSystem
{
public:
    // programFolder holds the settings file; desktopMailCommand takes a mail for review.
    SmtpMailSystem(MailHandover& handover, QString programFolder,
                   QString desktopMailCommand = QStringLiteral("xdg-email"));

    bool IsOutlookRunning(const QString& progId) override;
    void CreateOutlookMailItem() override;
    void AddMailAttachment(const QString& path) override;
    void SendMailToOutLook(const QString& body) override;
    void ReleaseOutlookReferences() override;

private:
    // The accounts as read at the opening, read again when a send has let them go.
    const MailSettings& OutlookApplication();
    MailItem& PendingMailItem();

    const QString m_programFolder;
    const DesktopMailProgram m_desktopMail;
    std::optional<MailSettings> m_outlookApplication;
    std::optional<MailItem> m_pendingMailItem;
};

} // namespace mail
