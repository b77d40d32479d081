#pragma once

#include <QString>

namespace mail {

class MailItem;

// The desktop's mail program, given a finished mail for review through xdg-email's command line.
class DesktopMailProgram
{
public:
    explicit DesktopMailProgram(QString command = QStringLiteral("xdg-email")) : m_command(std::move(command))
    {
    }

    // Starts the program with the item's recipients, subject, body and attachments and returns
    // without waiting for it: the review is not modal. Raises MailError when it cannot be started.
    void display(const MailItem& item) const;

private:
    QString m_command;
};

} // namespace mail
