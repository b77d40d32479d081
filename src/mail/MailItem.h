#pragma once

#include "MailSettings.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace mail {

// Where a recipient stands in the mail; the values are those the mail systems use for the kinds.
enum class RecipientKind
{
    To = 1,
    Cc = 2
};

// One recipient as the address parser understood it.
struct Mailbox
{
    QString name;
    QString address;
};

// One attached file, read when it was added: a later change to the file does not reach the mail.
struct Attachment
{
    QString path;
    QString fileName;
    QString mimeType;
    QByteArray content;
};

// A mail being written: filled field by field, then sent as a MIME message or handed to the
// desktop's mail program.
class MailItem
{
public:
    void setSubject(const QString& subject) { m_subject = subject; }
    // Replaces the recipients of kind with the addresses in text, separated by commas or
    // semicolons; blank text leaves none. An address the parser rejects raises MailError and
    // leaves kind without recipients.
    void setRecipients(RecipientKind kind, const QString& text);
    // Nothing: the mail goes out from the default account.
    void setSendUsingAccount(const std::optional<MailAccount>& account) { m_sendUsingAccount = account; }
    void setBody(const QString& body) { m_body = body; }
    // Reads the file now; raises MailError when it cannot be read.
    void addAttachment(const QString& path);

    const QString& subject() const { return m_subject; }
    const QList<Mailbox>& recipients(RecipientKind kind) const;
    const std::optional<MailAccount>& sendUsingAccount() const { return m_sendUsingAccount; }
    const QString& body() const { return m_body; }
    const QList<Attachment>& attachments() const { return m_attachments; }

    // The finished message from sender, with CR LF line ends.
    QByteArray toMime(const MailAccount& sender) const;

private:
    QString m_subject;
    QList<Mailbox> m_to;
    QList<Mailbox> m_cc;
    std::optional<MailAccount> m_sendUsingAccount;
    QString m_body;
    QList<Attachment> m_attachments;
};

} // namespace mail
