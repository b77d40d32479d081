#pragma once

#include <QList>
#include <QString>

namespace mail {

inline const QString mailSettingsFileName = QStringLiteral("ZRVeloraMail.ini");

// How the connection to a sending server is secured: upgraded with STARTTLS, TLS from the first
// byte, or not at all.
enum class Security
{
    StartTls,
    Tls,
    None
};

// One sending account.
struct MailAccount
{
    QString name;
    QString address;
    QString server;
    int port = 0;
    Security security = Security::StartTls;
    QString user; // empty: the server takes mail without logging in
    QString password;
    QString caFile; // certificates to trust besides the system's, for a server with a private CA
};

// The sending accounts listed in ZRVeloraMail.ini in the program folder, and the default one.
class MailSettings
{
public:
    // Raises MailError saying what is missing or wrong; the text never holds a password.
    static MailSettings read(const QString& programFolder);

    const MailAccount& defaultAccount() const { return m_accounts.at(m_defaultIndex); }
    // The account whose name or address is text, without regard to case; raises MailError when
    // no account is.
    const MailAccount& account(const QString& text) const;

private:
    QList<MailAccount> m_accounts;
    qsizetype m_defaultIndex = 0;
};

} // namespace mail
