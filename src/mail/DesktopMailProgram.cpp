/*
 * Hands a finished mail to the desktop's mail program by starting its command with the item's Cc
 * addresses, subject, body, attachments and To addresses as arguments, without waiting for it.
 */
#include "DesktopMailProgram.h"

#include "MailError.h"
#include "MailItem.h"

#include <QProcess>

namespace mail {

namespace {

QStringList arguments(const MailItem& item)
{
    // Options come first, one per Cc and attachment, and the To addresses last as plain arguments.
    QStringList arguments{QStringLiteral("--utf8")};
    for (const Mailbox& copy : item.recipients(RecipientKind::Cc))
        arguments << QStringLiteral("--cc") << copy.address;
    arguments << QStringLiteral("--subject") << item.subject() << QStringLiteral("--body") << item.body();
    for (const Attachment& attachment : item.attachments())
        arguments << QStringLiteral("--attach") << attachment.path;
    for (const Mailbox& recipient : item.recipients(RecipientKind::To))
        arguments << recipient.address;
    return arguments;
}

} // namespace

void DesktopMailProgram::display(const MailItem& item) const
{
    // Only a failure to start raises MailError; how the program exits is never checked.
    if (!QProcess::startDetached(m_command, arguments(item)))
        throw MailError(
            QStringLiteral("The desktop's mail program (%1) could not be started.").arg(m_command));
}

} // namespace mail
