// GLib's headers name struct members "signals": Qt's keywords are off in this file (QT_NO_KEYWORDS).
#include <gmime/gmime.h>

#include "MailItem.h"

#include "MailError.h"

#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>

#include <memory>

namespace mail {

namespace {

// Deleter that drops one GObject reference, so a GObjectPtr owns exactly the reference a GMime
// constructor returned and releases it at scope end.
struct GObjectUnref
{
    void operator()(gpointer object) const { g_object_unref(object); }
};
template <typename T> using GObjectPtr = std::unique_ptr<T, GObjectUnref>;

void initialiseMime()
{
    // A function-local static runs g_mime_init once per process, on the first parse or build,
    // however often this is reached.
    static const bool initialised = [] {
        g_mime_init();
        return true;
    }();
    Q_UNUSED(initialised);
}

QString fromUtf8(const char* text)
{
    // GMime returns null for absent strings such as a missing display name; null becomes an empty
    // string.
    return QString::fromUtf8(text ? text : "");
}

bool isAddressSpec(const QString& address)
{
    // Only the last @ counts, and it must be neither first nor last: "a@b" passes, while "@b",
    // "a@" and text without @ fail.
    const qsizetype at = address.lastIndexOf(u'@');
    return at > 0 && at < address.size() - 1;
}

QList<Mailbox> parseMailboxes(const QString& text)
{
    initialiseMime();
    // Semicolons separate addresses where mail programs on Windows are used; to the parser a
    // semicolon ends a group, and what follows it would be dropped without a word.
    const QByteArray list = QString(text).replace(u';', u',').toUtf8();
    // A null list means the whole text failed to parse; the error then quotes the caller's text as
    // given, semicolons included.
    const GObjectPtr<InternetAddressList> parsed(internet_address_list_parse(nullptr, list.constData()));
    if (!parsed)
        throw MailError(QStringLiteral("\"%1\" is not an e-mail address.").arg(text));
    QList<Mailbox> mailboxes;
    for (int i = 0; i < internet_address_list_length(parsed.get()); ++i) {
        InternetAddress* address = internet_address_list_get_address(parsed.get(), i);
        // The entry as GMime renders it, freed with g_free; it is used only to quote a rejected
        // entry in the error.
        const QString shown = fromUtf8(std::unique_ptr<char, decltype(&g_free)>(
                                           internet_address_to_string(address, nullptr, false), &g_free)
                                           .get());
        // Groups are refused, so only single mailboxes reach the list.
        if (!INTERNET_ADDRESS_IS_MAILBOX(address))
            throw MailError(QStringLiteral("\"%1\" is not an e-mail address.").arg(shown));
        auto* mailbox = INTERNET_ADDRESS_MAILBOX(address);
        // The address with any internationalised domain in its ASCII form, which is what headers
        // and the envelope carry.
        const QString spec = fromUtf8(internet_address_mailbox_get_idn_addr(mailbox));
        if (!isAddressSpec(spec))
            throw MailError(QStringLiteral("\"%1\" is not an e-mail address.").arg(shown));
        // A failure on any entry throws, so a list is returned only when every entry passed.
        mailboxes.append({fromUtf8(internet_address_get_name(address)), spec});
    }
    return mailboxes;
}

void addMailboxes(GMimeMessage* message, GMimeAddressType type, const QList<Mailbox>& mailboxes)
{
    for (const Mailbox& mailbox : mailboxes) {
        const QByteArray name = mailbox.name.toUtf8();
        // An empty name passes null so the header holds just the address; the name bytes live in a
        // local so they outlast the call.
        g_mime_message_add_mailbox(message, type, mailbox.name.isEmpty() ? nullptr : name.constData(),
                                   mailbox.address.toUtf8().constData());
    }
}

GObjectPtr<GMimeObject> bodyPart(const QString& body)
{
    GMimeTextPart* text = g_mime_text_part_new_with_subtype("plain");
    g_mime_text_part_set_text(text, body.toUtf8().constData());
    // Keeps every byte of the body, lone carriage returns included, within the line lengths SMTP allows.
    g_mime_part_set_content_encoding(GMIME_PART(text), GMIME_CONTENT_ENCODING_QUOTEDPRINTABLE);
    // The returned pointer takes over the reference from the constructor.
    return GObjectPtr<GMimeObject>(GMIME_OBJECT(text));
}

GObjectPtr<GMimeObject> attachmentPart(const Attachment& attachment)
{
    // "application/pdf" splits into "application" and "pdf"; a missing half becomes an empty
    // string through value().
    const QStringList type = attachment.mimeType.split(u'/');
    GMimePart* part =
        g_mime_part_new_with_type(type.value(0).toUtf8().constData(), type.value(1).toUtf8().constData());
    g_mime_part_set_filename(part, attachment.fileName.toUtf8().constData());
    // The part takes its own reference to the content, so the local stream and wrapper references
    // are released when this returns.
    const GObjectPtr<GMimeStream> stream(
        g_mime_stream_mem_new_with_buffer(attachment.content.constData(), size_t(attachment.content.size())));
    const GObjectPtr<GMimeDataWrapper> content(
        g_mime_data_wrapper_new_with_stream(stream.get(), GMIME_CONTENT_ENCODING_DEFAULT));
    g_mime_part_set_content(part, content.get());
    // Every attachment goes out base64-encoded, whatever its type.
    g_mime_part_set_content_encoding(part, GMIME_CONTENT_ENCODING_BASE64);
    return GObjectPtr<GMimeObject>(GMIME_OBJECT(part));
}

} // namespace

void MailItem::setRecipients(RecipientKind kind, const QString& text)
{
    QList<Mailbox>& recipients = kind == RecipientKind::To ? m_to : m_cc;
    recipients.clear();
    // Whitespace-only text counts as blank; any other text must parse in full.
    if (!text.trimmed().isEmpty())
        recipients = parseMailboxes(text);
}

const QList<Mailbox>& MailItem::recipients(RecipientKind kind) const
{
    return kind == RecipientKind::To ? m_to : m_cc;
}

void MailItem::addAttachment(const QString& path)
{
    QFile file(path);
    // Nothing is appended on failure; the error names the path and Qt's reason.
    if (!file.open(QIODevice::ReadOnly))
        throw MailError(QStringLiteral("The file %1 cannot be attached: %2").arg(path, file.errorString()));
    // The type comes from QMimeDatabase for the path, and the whole file is held in memory.
    m_attachments.append(
        {path, QFileInfo(path).fileName(), QMimeDatabase().mimeTypeForFile(path).name(), file.readAll()});
}

QByteArray MailItem::toMime(const MailAccount& sender) const
{
    initialiseMime();
    const GObjectPtr<GMimeMessage> message(g_mime_message_new(true));
    // From carries only the account address, never a display name.
    addMailboxes(message.get(), GMIME_ADDRESS_TYPE_FROM, {{QString(), sender.address}});
    addMailboxes(message.get(), GMIME_ADDRESS_TYPE_TO, m_to);
    addMailboxes(message.get(), GMIME_ADDRESS_TYPE_CC, m_cc);
    g_mime_message_set_subject(message.get(), m_subject.toUtf8().constData(), "utf-8");

    GDateTime* now = g_date_time_new_now_local();
    g_mime_message_set_date(message.get(), now);
    g_date_time_unref(now);
    const QByteArray domain = sender.address.section(u'@', -1).toUtf8();
    char* messageId = g_mime_utils_generate_message_id(domain.constData());
    g_mime_message_set_message_id(message.get(), messageId);
    g_free(messageId);

    GObjectPtr<GMimeObject> body = bodyPart(m_body);
    // Without attachments the text part is the whole body; with them, a multipart/mixed holds the
    // text first and then each attachment in order.
    if (m_attachments.isEmpty()) {
        g_mime_message_set_mime_part(message.get(), body.get());
    } else {
        const GObjectPtr<GMimeMultipart> mixed(g_mime_multipart_new_with_subtype("mixed"));
        g_mime_multipart_add(mixed.get(), body.get());
        for (const Attachment& attachment : m_attachments)
            g_mime_multipart_add(mixed.get(), attachmentPart(attachment).get());
        g_mime_message_set_mime_part(message.get(), GMIME_OBJECT(mixed.get()));
    }

    GMimeFormatOptions* format = g_mime_format_options_new();
    // CR LF line ends, as SMTP requires.
    g_mime_format_options_set_newline_format(format, GMIME_NEWLINE_FORMAT_DOS);
    const GObjectPtr<GMimeStream> output(g_mime_stream_mem_new());
    g_mime_object_write_to_stream(GMIME_OBJECT(message.get()), format, output.get());
    g_mime_format_options_free(format);
    const GByteArray* bytes = g_mime_stream_mem_get_byte_array(GMIME_STREAM_MEM(output.get()));
    // Copies the bytes out before the memory stream is released at return.
    return QByteArray(reinterpret_cast<const char*>(bytes->data), qsizetype(bytes->len));
}

} // namespace mail
