/*
 * Loads the sending accounts from the settings file in the program folder. The MAIL section lists
 * account names and the default, and each name has its own "ACCOUNT <name>" section with address,
 * server, security, port and login. Any problem found while reading raises MailError with a
 * user-facing text. A MailSettings that is returned therefore holds at least one account and a
 * valid default index. Accounts are then looked up by name or address, ignoring case.
 */
#include "MailSettings.h"

#include "MailError.h"

#include "platform/IniFile.h"

#include <QDir>
#include <QFileInfo>

namespace mail {

namespace {

const QString mailSection = QStringLiteral("MAIL");

QString accountSection(const QString& name)
{
    return QStringLiteral("ACCOUNT ") + name;
}

Security securityOf(const QString& value, const QString& accountName)
{
    // An empty or missing Security means STARTTLS; comparison ignores case, so "tls" and "Tls"
    // both pick TLS.
    if (value.isEmpty() || value.compare(QLatin1String("STARTTLS"), Qt::CaseInsensitive) == 0)
        return Security::StartTls;
    if (value.compare(QLatin1String("TLS"), Qt::CaseInsensitive) == 0)
        return Security::Tls;
    if (value.compare(QLatin1String("NONE"), Qt::CaseInsensitive) == 0)
        return Security::None;
    throw MailError(QStringLiteral("The mail account %1 names the unknown security \"%2\" (STARTTLS, TLS or "
                                   "NONE).")
                        .arg(accountName, value));
}

// Port used when the account names none: 465 for TLS, 25 for none and 587 for STARTTLS.
int standardPort(Security security)
{
    switch (security) {
    case Security::Tls:
        return 465;
    case Security::None:
        return 25;
    case Security::StartTls:
        break;
    }
    return 587;
}

MailAccount readAccount(const platform::IniFile& ini, const QString& name)
{
    const QString section = accountSection(name);
    // A missing key reads as an empty string.
    const auto value = [&](const char* key) {
        return ini.readString(section, QLatin1String(key), QString());
    };
    MailAccount account;
    account.name = name;
    account.address = value("Address");
    account.server = value("Server");
    account.security = securityOf(value("Security"), name);
    account.user = value("User");
    account.password = value("Password");
    account.caFile = value("CAFile");
    if (account.address.isEmpty() || account.server.isEmpty())
        throw MailError(QStringLiteral("The mail account %1 needs an Address and a Server in section [%2].")
                            .arg(name, section));
    const QString port = value("Port");
    bool valid = true;
    // An empty Port takes the security's standard port; "abc" fails toInt and "70000" fails the
    // range, and both are reported with the text as written.
    account.port = port.isEmpty() ? standardPort(account.security) : port.toInt(&valid);
    if (!valid || account.port < 1 || account.port > 65535)
        throw MailError(QStringLiteral("The mail account %1 has the invalid port \"%2\".").arg(name, port));
    return account;
}

} // namespace

MailSettings MailSettings::read(const QString& programFolder)
{
    const QString path = QDir(programFolder).filePath(mailSettingsFileName);
    if (!QFileInfo(path).isFile())
        throw MailError(QStringLiteral("The mail settings file %1 is not found.").arg(path));
    const platform::IniFile ini(path);

    MailSettings settings;
    // Names are comma-separated and trimmed; blank entries, such as one after a trailing comma,
    // are skipped, while a repeated name is read twice.
    const QStringList names = ini.readString(mailSection, QStringLiteral("Accounts"), QString()).split(u',');
    for (const QString& name : names) {
        if (!name.trimmed().isEmpty())
            settings.m_accounts.append(readAccount(ini, name.trimmed()));
    }

    const QString defaultName = ini.readString(mailSection, QStringLiteral("Default"), QString());
    settings.m_defaultIndex = -1;
    // Matching ignores case, and when names repeat the last match wins.
    for (qsizetype i = 0; i < settings.m_accounts.size(); ++i) {
        if (settings.m_accounts.at(i).name.compare(defaultName, Qt::CaseInsensitive) == 0)
            settings.m_defaultIndex = i;
    }
    // Also reached when Accounts is empty or Default is missing.
    if (settings.m_defaultIndex < 0)
        throw MailError(
            QStringLiteral("The mail settings file %1 names no default account among its Accounts.")
                .arg(path));
    return settings;
}

const MailAccount& MailSettings::account(const QString& text) const
{
    // The first account whose name or address matches is returned, so a name equal to another
    // account's address resolves in list order.
    for (const MailAccount& account : m_accounts) {
        if (account.name.compare(text, Qt::CaseInsensitive) == 0 ||
            account.address.compare(text, Qt::CaseInsensitive) == 0)
            return account;
    }
    throw MailError(QStringLiteral("No mail account is named \"%1\" or has that address.").arg(text));
}

} // namespace mail
