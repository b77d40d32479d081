/*
 * Delivers one finished MIME message to an account's server through libcurl's SMTP support.
 * sendBySmtp builds the server URL, sets envelope sender and recipients, TLS mode, optional CA
 * file and login. It then streams the message from memory through readMessage. A debug callback
 * keeps the server's last refusal line. A failure's MailError can then quote that line beside
 * libcurl's own error text, with the password masked.
 */
#include "SmtpTransport.h"

#include "MailError.h"

#include <curl/curl.h>

#include <QString>

#include <algorithm>
#include <cstring>
#include <memory>

namespace mail {

namespace {

// Connecting is given up after 10 seconds.
constexpr long connectTimeoutSeconds = 10;
// A server that stops answering in the middle of a mail is given up after this long.
constexpr long stalledSeconds = 30;

struct Upload
{
    // Refers to the caller's message, which must outlive the transfer; sent counts the bytes
    // already handed to libcurl.
    const QByteArray& message;
    qsizetype sent = 0;
};

size_t readMessage(char* buffer, size_t size, size_t count, void* data)
{
    auto* upload = static_cast<Upload*>(data);
    // Copies at most libcurl's buffer size, size times count, and never past the end: with 100
    // bytes left and a 64-byte buffer, 64 go now and 36 next time, and returning 0 ends the
    // upload.
    const size_t chunk = std::min(size * count, size_t(upload->message.size() - upload->sent));
    std::memcpy(buffer, upload->message.constData() + upload->sent, chunk);
    upload->sent += qsizetype(chunk);
    return chunk;
}

// Keeps the server's last refusal (a reply in the 400s or 500s), which says in its own words why.
int keepRefusal(CURL*, curl_infotype type, char* data, size_t size, void* refusal)
{
    // Only lines received from the server count, and only those starting with 4 or 5; each one
    // overwrites the previous, so the final refusal is kept.
    if (type == CURLINFO_HEADER_IN && size > 0 && (data[0] == '4' || data[0] == '5'))
        *static_cast<QString*>(refusal) = QString::fromUtf8(data, qsizetype(size)).trimmed();
    // The callback only observes, and libcurl expects 0 from it.
    return 0;
}

QString serverUrl(const MailAccount& account)
{
    // TLS uses smtps so encryption starts at once; STARTTLS and none both use smtp, with the
    // upgrade requested later for STARTTLS.
    const QString scheme =
        account.security == Security::Tls ? QStringLiteral("smtps") : QStringLiteral("smtp");
    // A literal IPv6 address needs brackets in the URL.
    const QString host = account.server.contains(u':') ? u'[' + account.server + u']' : account.server;
    return QStringLiteral("%1://%2:%3").arg(scheme, host).arg(account.port);
}

QString withoutPassword(QString text, const QString& password)
{
    // Masks each occurrence of a non-empty password.
    if (!password.isEmpty())
        text.replace(password, QStringLiteral("********"));
    return text;
}

} // namespace

void sendBySmtp(const MailAccount& account, const QStringList& recipients, const QByteArray& message)
{
    // Checked before any connection is made.
    if (recipients.isEmpty())
        throw MailError(QStringLiteral("The mail has no recipient."));

    const std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), &curl_easy_cleanup);
    if (!curl)
        throw MailError(QStringLiteral("The mail transport could not be started."));
    CURL* handle = curl.get();

    const QByteArray url = serverUrl(account).toUtf8();
    // Envelope addresses are wrapped in angle brackets, the form the SMTP MAIL FROM and RCPT TO
    // commands take.
    const QByteArray from = '<' + account.address.toUtf8() + '>';
    curl_easy_setopt(handle, CURLOPT_URL, url.constData());
    curl_easy_setopt(handle, CURLOPT_MAIL_FROM, from.constData());

    std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> envelope(nullptr, &curl_slist_free_all);
    for (const QString& recipient : recipients)
        envelope.reset(curl_slist_append(envelope.release(), ('<' + recipient.toUtf8() + '>').constData()));
    curl_easy_setopt(handle, CURLOPT_MAIL_RCPT, envelope.get());

    if (account.security == Security::StartTls)
        curl_easy_setopt(handle, CURLOPT_USE_SSL, long(CURLUSESSL_ALL));
    const QByteArray caFile = account.caFile.toLocal8Bit();
    if (!caFile.isEmpty())
        curl_easy_setopt(handle, CURLOPT_CAINFO, caFile.constData());
    const QByteArray user = account.user.toUtf8();
    const QByteArray password = account.password.toUtf8();
    // Without a user no login is attempted.
    if (!user.isEmpty()) {
        curl_easy_setopt(handle, CURLOPT_USERNAME, user.constData());
        curl_easy_setopt(handle, CURLOPT_PASSWORD, password.constData());
    }

    Upload upload{message};
    curl_easy_setopt(handle, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(handle, CURLOPT_READFUNCTION, &readMessage);
    curl_easy_setopt(handle, CURLOPT_READDATA, &upload);
    // Gives libcurl the message length before the upload starts.
    curl_easy_setopt(handle, CURLOPT_INFILESIZE_LARGE, curl_off_t(message.size()));

    QString refusal;
    // Verbose mode is what makes libcurl call the debug function, which receives that output
    // instead of stderr.
    curl_easy_setopt(handle, CURLOPT_VERBOSE, 1L);
    curl_easy_setopt(handle, CURLOPT_DEBUGFUNCTION, &keepRefusal);
    curl_easy_setopt(handle, CURLOPT_DEBUGDATA, &refusal);

    char errorText[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(handle, CURLOPT_ERRORBUFFER, errorText);
    // Keeps libcurl from using signals for its timeouts.
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT, connectTimeoutSeconds);
    // A transfer slower than 1 byte per second for 30 seconds is aborted.
    curl_easy_setopt(handle, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(handle, CURLOPT_LOW_SPEED_TIME, stalledSeconds);

    const CURLcode result = curl_easy_perform(handle);
    if (result == CURLE_OK)
        return;
    // Prefers the detailed text libcurl wrote into errorText, falling back to the generic text for
    // the result code.
    QString text = QString::fromUtf8(errorText[0] ? errorText : curl_easy_strerror(result));
    if (!refusal.isEmpty())
        text += QStringLiteral(" - the server replied: ") + refusal;
    // Masking covers the whole message, the server's reply included.
    throw MailError(withoutPassword(QStringLiteral("Sending through %1 failed: %2").arg(account.server, text),
                                    account.password));
}

} // namespace mail
