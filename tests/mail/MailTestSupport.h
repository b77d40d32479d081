#pragma once

#include "mail/MailSettings.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace mailtest {

// A real SMTP server on a free loopback port, run by Python's aiosmtpd for one test. It writes every
// mail it takes as it decodes it itself, independently of our MIME library.
class SmtpSink
{
public:
    struct Options
    {
        mail::Security security = mail::Security::None;
        QString user; // empty: no login required
        QString password;
        QString refusal; // e.g. "554 5.7.1 Rejected": the reply to every mail's data
    };

    explicit SmtpSink(const Options& options);
    SmtpSink() : SmtpSink(Options{}) {}
    ~SmtpSink();

    // Whether the server is accepting connections; a failure to start fails the running test.
    bool isReady() const { return m_port > 0; }
    int port() const { return m_port; }
    // The certificate the server presents, for an account's CAFile.
    QString certificateFile() const;

    // Every mail taken so far, oldest first: mailFrom, rcptTos, login, headers ([name, decoded value]
    // pairs), rawHeaderNames, body (decoded text), attachments (filename, contentType, data in base64).
    QList<QJsonObject> mails() const;

private:
    bool makeCertificate();

    QTemporaryDir m_folder;
    QProcess m_server;
    int m_port = 0;
};

// An account of the settings file as the tests write it.
struct AccountEntry
{
    QString name;
    QString address;
    int port = 0;
    mail::Security security = mail::Security::None;
    QString user;
    QString password;
    QString caFile;
};

// Writes ZRVeloraMail.ini into folder with the accounts on 127.0.0.1 and defaultName as the default.
bool writeMailSettings(const QString& folder, const QList<AccountEntry>& accounts,
                       const QString& defaultName);

// A loopback port on which nothing listens.
int closedPort();

// The values of every header named name, in order.
QStringList headerValues(const QJsonObject& mail, const QString& name);

// Stands in for xdg-email: records the arguments of each call in a file of the folder.
class RecordingMailCommand
{
public:
    RecordingMailCommand();
    QString command() const { return m_folder.filePath(QStringLiteral("mail-command")); }
    // The arguments of the call, once it has been made.
    QString recordFile() const { return m_folder.filePath(QStringLiteral("arguments")); }
    QStringList arguments() const;

private:
    QTemporaryDir m_folder;
};

} // namespace mailtest
