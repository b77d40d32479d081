#pragma once

#include "MailSettings.h"

#include <QByteArray>
#include <QStringList>

namespace mail {

// Hands a finished message to the account's server over SMTP, secured as the account says and
// logged in when it names a user. Raises MailError with the server's own reply when the server
// refuses; no error text ever holds the password.
void sendBySmtp(const MailAccount& account, const QStringList& recipients, const QByteArray& message);

} // namespace mail
