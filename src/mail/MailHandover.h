#pragma once

#include <QString>

namespace mail {

// The caller mark with which the board opens the composer for one of its tasks.
inline const QString kanbanMailSource = QStringLiteral("KANBAN");

// The values through which the board hands a task's mail to the composer, and the composer hands
// it on to the mail system. One set for the whole run, never reset as a whole: the From account of
// the last Send is what the composer offers at its next opening.
struct MailHandover
{
    QString MailToAddress;
    QString MailFromAddress;
    QString MailCcAddress;
    QString MailSubject;
    QString MailLetterGuid;
    QString MailSource;
    QString MailSignature;
    QString MailGreetingName;
    bool MailPreview = false;
    bool OutlookRunning = false;
};

} // namespace mail
