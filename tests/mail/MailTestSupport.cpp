/*
 * Provides the helpers the mail tests share: a Python SMTP server process with an optional
 * self-signed certificate, a writer of the mail settings file, a loopback port left closed, a
 * header lookup over the server's JSON records, and a shell script that records its arguments.
 * SmtpSink starts its server in the constructor and takes the port from a READY line on the
 * server's output. The server leaves each mail as a JSON file in the sink's temporary folder, and
 * mails() reads those files in name order. The destructor ends the server by closing its input,
 * and kills it after the timeout. RecordingMailCommand writes its script once; arguments() parses
 * the file that the script leaves after a call.
 */
#include "MailTestSupport.h"

#include "TestFiles.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QTcpServer>
#include <QTest>

namespace mailtest {

namespace {

// Bounds every wait on a child process here: the server's first line, its exit, and openssl.
constexpr int startTimeoutMs = 30000;

// The same spelling serves the server's --security argument and the Security= key of the settings
// file. None, and any value outside the switch, give "none".
QString securityName(mail::Security security)
{
    switch (security) {
    case mail::Security::StartTls:
        return QStringLiteral("starttls");
    case mail::Security::Tls:
        return QStringLiteral("tls");
    case mail::Security::None:
        break;
    }
    return QStringLiteral("none");
}

} // namespace

SmtpSink::SmtpSink(const Options& options)
{
    QStringList arguments{QStringLiteral(SMTP_SINK_SCRIPT), QStringLiteral("--outdir"), m_folder.path(),
                          QStringLiteral("--security"), securityName(options.security)};
    if (options.security != mail::Security::None) {
        // If the certificate cannot be made, the test has already been failed and the server is
        // never started, so m_port stays 0 and isReady() is false.
        if (!makeCertificate())
            return;
        arguments << QStringLiteral("--cert") << certificateFile()
                  << m_folder.filePath(QStringLiteral("key.pem"));
    }
    if (!options.user.isEmpty())
        arguments << QStringLiteral("--login") << options.user + u':' + options.password;
    if (!options.refusal.isEmpty())
        arguments << QStringLiteral("--refuse") << options.refusal;

    // With stderr forwarded, only the server's stdout is read, which is where its READY line
    // arrives.
    m_server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // Debian's interpreter, which has aiosmtpd; the first python3 on PATH may be another one.
    m_server.start(QStringLiteral("/usr/bin/python3"), arguments);
    // Only the first complete line counts, since the loop breaks after it. "READY 40123" sets the
    // port to 40123, read from the seventh character on; any other first line, or no output within
    // the timeout, leaves m_port at 0.
    while (m_server.waitForReadyRead(startTimeoutMs)) {
        if (!m_server.canReadLine())
            continue;
        const QByteArray line = m_server.readLine().trimmed();
        if (line.startsWith("READY "))
            m_port = line.mid(6).toInt();
        break;
    }
    // qFail marks the test failed but returns, so callers still have to check isReady().
    if (m_port <= 0)
        QTest::qFail("The test mail server did not start", __FILE__, __LINE__);
}

SmtpSink::~SmtpSink()
{
    // The server ends when its input closes.
    m_server.closeWriteChannel();
    // Kills the server only if it has not ended within the timeout after its input closed.
    if (!m_server.waitForFinished(startTimeoutMs))
        m_server.kill();
}

QString SmtpSink::certificateFile() const
{
    return m_folder.filePath(QStringLiteral("certificate.pem"));
}

bool SmtpSink::makeCertificate()
{
    QProcess openssl;
    openssl.setStandardOutputFile(QProcess::nullDevice());
    openssl.setStandardErrorFile(QProcess::nullDevice());
    openssl.start(QStringLiteral("openssl"),
                  {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
                   QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
                   QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes"),
                   QStringLiteral("-days"), QStringLiteral("1"), QStringLiteral("-subj"),
                   QStringLiteral("/CN=localhost"), QStringLiteral("-addext"),
                   QStringLiteral("subjectAltName=IP:127.0.0.1,DNS:localhost"), QStringLiteral("-keyout"),
                   m_folder.filePath(QStringLiteral("key.pem")), QStringLiteral("-out"), certificateFile()});
    const bool made = openssl.waitForFinished(startTimeoutMs) &&
                      openssl.exitStatus() == QProcess::NormalExit && openssl.exitCode() == 0;
    if (!made)
        QTest::qFail("openssl could not make the test server's certificate", __FILE__, __LINE__);
    return made;
}

QList<QJsonObject> SmtpSink::mails() const
{
    QList<QJsonObject> mails;
    const QDir folder(m_folder.path());
    // Sorted by file name. A file that does not open is skipped, and text that is not valid JSON
    // yields an empty object.
    for (const QString& name : folder.entryList({QStringLiteral("*.json")}, QDir::Files, QDir::Name)) {
        QFile file(folder.filePath(name));
        if (file.open(QIODevice::ReadOnly))
            mails.append(QJsonDocument::fromJson(file.readAll()).object());
    }
    return mails;
}

bool writeMailSettings(const QString& folder, const QList<AccountEntry>& accounts, const QString& defaultName)
{
    QStringList names;
    QString sections;
    for (const AccountEntry& account : accounts) {
        names.append(account.name);
        // Each account becomes its own section on 127.0.0.1. User/Password and CAFile lines are
        // added only when those fields are set.
        sections += QStringLiteral("\n[ACCOUNT %1]\nAddress=%2\nServer=127.0.0.1\nPort=%3\nSecurity=%4\n")
                        .arg(account.name, account.address)
                        .arg(account.port)
                        .arg(securityName(account.security));
        if (!account.user.isEmpty())
            sections += QStringLiteral("User=%1\nPassword=%2\n").arg(account.user, account.password);
        if (!account.caFile.isEmpty())
            sections += QStringLiteral("CAFile=%1\n").arg(account.caFile);
    }
    // [MAIL] comes first and lists the names in the order given: accounts Office and Home give
    // Accounts=Office,Home.
    const QString text =
        QStringLiteral("[MAIL]\nAccounts=%1\nDefault=%2\n").arg(names.join(u','), defaultName) + sections;
    return testlib::writeBytes(QDir(folder).filePath(QStringLiteral("ZRVeloraMail.ini")), text.toUtf8());
}

// The listener is destroyed on return, so the port it was given refuses connections until
// something else takes it.
int closedPort()
{
    QTcpServer server;
    server.listen(QHostAddress::LocalHost);
    return server.serverPort();
}

QStringList headerValues(const QJsonObject& mail, const QString& name)
{
    QStringList values;
    // Each header is a [name, value] array. Names compare case-insensitively, so "cc" finds "Cc".
    for (const QJsonValue& header : mail.value(QStringLiteral("headers")).toArray()) {
        const QJsonArray pair = header.toArray();
        if (pair.at(0).toString().compare(name, Qt::CaseInsensitive) == 0)
            values.append(pair.at(1).toString());
    }
    return values;
}

RecordingMailCommand::RecordingMailCommand()
{
    // The script writes each argument followed by a NUL to a .part file and renames it only at the
    // end. The record file therefore appears complete or not at all to a reader polling for it.
    const QString script =
        QStringLiteral("#!/bin/sh\nfor argument in \"$@\"; do printf '%s\\0' \"$argument\"; "
                       "done > '%1.part' && mv '%1.part' '%1'\n")
            .arg(recordFile());
    if (!testlib::writeBytes(command(), script.toUtf8()) ||
        !QFile::setPermissions(command(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner))
        QTest::qFail("The stand-in mail command could not be written", __FILE__, __LINE__);
}

QStringList RecordingMailCommand::arguments() const
{
    QFile file(recordFile());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // Arguments a and b are stored as a\0b\0, which splits into "a", "b", "". Dropping the last
    // piece gives [a, b]; an empty record gives [""] and so an empty list.
    QStringList arguments = QString::fromUtf8(file.readAll()).split(QChar(u'\0'));
    arguments.removeLast(); // after the last terminator
    return arguments;
}

} // namespace mailtest
