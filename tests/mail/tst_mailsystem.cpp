/*
 * Sends mails through SmtpMailSystem to a local SmtpSink, which records each mail it receives as a
 * JSON object, while ScriptedDialogs catches every message box and a RecordingMailCommand catches
 * the preview hand-off. Each test builds a Rig, fills its MailHandover as the composer would, then
 * calls CreateOutlookMailItem, any AddMailAttachment and finally SendMailToOutLook, in that order.
 * The checks then read the sink's mails (envelope sender, login, headers, body, attachments,
 * recipients), the dialog texts and any thrown mail::MailError. An unknown sender or a rejected
 * address field shows one error box and the mail still goes out; a mail with no recipient or a
 * server refusal throws instead.
 */
#include "mail/MailError.h"
#include "mail/MailHandover.h"
#include "mail/SmtpMailSystem.h"
#include "MailTestSupport.h"
#include "ScriptedDialogs.h"
#include "TestFiles.h"

#include <QJsonArray>
#include <QTemporaryDir>
#include <QTest>

using mail::Security;
using mailtest::SmtpSink;

// Lets Security serve as a data column and be read back with QFETCH.
Q_DECLARE_METATYPE(mail::Security)

namespace {

const QString officeAddress = QStringLiteral("office@velora.example");
const QString supportAddress = QStringLiteral("support@velora.example");
const QString password = QStringLiteral("pa55-w0rd");

// A settings folder whose accounts "Office" (the default) and "Support" send through sink.
struct Rig
{
    // Both accounts get the sink's port and the security and login of the options, so either one
    // sends through the same sink.
    explicit Rig(const SmtpSink::Options& options = {}) : sink(options)
    {
        QList<mailtest::AccountEntry> accounts;
        for (const auto& [name, address] :
             {std::pair{"Office", officeAddress}, {"Support", supportAddress}}) {
            // A certificate file is passed only when the connection is encrypted; plain accounts
            // get an empty string.
            accounts.append({name, address, sink.port(), options.security, options.user, options.password,
                             options.security == Security::None ? QString() : sink.certificateFile()});
        }
        // Office is the default account; isReady reports whether this write succeeded.
        settingsWritten = mailtest::writeMailSettings(folder.path(), accounts, "Office");
    }
    // Tests check this first, since a sink that is not listening or a missing settings file would
    // make every later check fail for the wrong reason.
    bool isReady() const { return sink.isReady() && settingsWritten; }

    // Fills the hand-over as the composer does at Send.
    void address(const QString& to, const QString& from, const QString& cc, const QString& subject)
    {
        handover.MailToAddress = to;
        handover.MailFromAddress = from;
        handover.MailCcAddress = cc;
        handover.MailSubject = subject;
    }

    testlib::ScriptedDialogs dialogs;
    QTemporaryDir folder;
    SmtpSink sink;
    bool settingsWritten = false;
    mailtest::RecordingMailCommand mailCommand;
    mail::MailHandover handover;
    // Members are built in declaration order, so handover, folder and mailCommand already exist
    // when the system is built from them here.
    mail::SmtpMailSystem system{handover, folder.path(), mailCommand.command()};
};

// Collects one field from each attachment in the mail's order; a mail without attachments gives an
// empty list.
QStringList attachmentField(const QJsonObject& mail, const QString& field)
{
    QStringList values;
    for (const QJsonValue& attachment : mail.value("attachments").toArray())
        values.append(attachment.toObject().value(field).toString());
    return values;
}

// A value that is not an array gives an empty list.
QStringList strings(const QJsonValue& array)
{
    QStringList values;
    for (const QJsonValue& value : array.toArray())
        values.append(value.toString());
    return values;
}

} // namespace

class TestMailSystem : public QObject
{
    Q_OBJECT

private slots:
    void sendsTheCompleteMail_data()
    {
        QTest::addColumn<Security>("security");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("cc");
        QTest::addColumn<QStringList>("ccHeader");
        QTest::addColumn<QStringList>("copies");

        // Without a user no login takes place, so the recorded login is expected to be empty.
        QTest::newRow("plain, no copy")
            << Security::None << QString() << QString() << QStringList() << QStringList();
        // Copies typed with semicolons should reach the Cc header joined by commas with the
        // display name kept, and the envelope as bare addresses.
        QTest::newRow("STARTTLS with login, copies")
            << Security::StartTls << "support-user"
            << "Ånne Copy <anne@velora.example>; bo@velora.example"
            << QStringList{"Ånne Copy <anne@velora.example>, bo@velora.example"}
            << QStringList{"anne@velora.example", "bo@velora.example"};
        QTest::newRow("TLS with login, one copy")
            << Security::Tls << "support-user"
            << "bo@velora.example" << QStringList{"bo@velora.example"} << QStringList{"bo@velora.example"};
    }

    void sendsTheCompleteMail()
    {
        QFETCH(Security, security);
        QFETCH(QString, user);
        QFETCH(QString, cc);
        QFETCH(QStringList, ccHeader);
        QFETCH(QStringList, copies);

        // A password goes into the options only when there is a user to log in with; the empty
        // fourth value is the refusal slot that refusalCarriesTheServersWords fills, so here the
        // sink accepts.
        Rig rig({security, user, user.isEmpty() ? QString() : password, QString()});
        QVERIFY(rig.isReady());
        const QString report = rig.folder.filePath("Prüfbericht März.txt");
        QVERIFY(testlib::writeBytes(report, "line one\r\nline two\n"));
        QByteArray binary;
        // All 256 byte values, so any byte lost or altered on the way shows up.
        for (int byte = 0; byte < 256; ++byte)
            binary.append(char(byte));
        const QString data = rig.folder.filePath("data.bin");
        QVERIFY(testlib::writeBytes(data, binary));
        // Lone CRs, trailing blanks and a line longer than SMTP carries must all come through.
        const QString body =
            "\r\nDear \r\n\r\nKANBAN: Task Desc: Überweisung prüfen\r\r\nThe above\r Kindly.\r\n" +
            QString(300, u'x') + "\r\n\r\n";
        const QString subject = "Überweisung prüfen: Zoë – 東京";

        // From names the Support account in other case, so the mail must go out from Support's
        // address.
        rig.address("Jörg Müller <joerg@velora.example>", "SUPPORT", cc, subject);
        rig.system.CreateOutlookMailItem();
        rig.system.AddMailAttachment(report);
        rig.system.AddMailAttachment(data);
        rig.system.SendMailToOutLook(body);

        // A complete send shows no dialog at all.
        QCOMPARE(rig.dialogs.texts(), QStringList());
        const QList<QJsonObject> mails = rig.sink.mails();
        QCOMPARE(mails.size(), 1);
        const QJsonObject& mail = mails.first();
        QCOMPARE(mail.value("mailFrom").toString(), supportAddress);
        QCOMPARE(mail.value("login").toString(), user);
        QCOMPARE(mailtest::headerValues(mail, "From"), QStringList{supportAddress});
        QCOMPARE(mailtest::headerValues(mail, "To"), QStringList{"Jörg Müller <joerg@velora.example>"});
        QCOMPARE(mailtest::headerValues(mail, "Cc"), ccHeader);
        QCOMPARE(mailtest::headerValues(mail, "Subject"), QStringList{subject});
        // The body, lone CRs and the 300-character line included, arrives unchanged with one CRLF
        // added at its end.
        QCOMPARE(mail.value("body").toString(), body + "\r\n");
        QCOMPARE(attachmentField(mail, "filename"), (QStringList{"Prüfbericht März.txt", "data.bin"}));
        QCOMPARE(attachmentField(mail, "contentType"),
                 (QStringList{"text/plain", "application/octet-stream"}));
        // The attachments' bytes must come through exactly, the text file's bare LF included; both
        // sides are compared in Base64 form.
        QCOMPARE(attachmentField(mail, "data"),
                 (QStringList{QByteArray("line one\r\nline two\n").toBase64(), binary.toBase64()}));
        // The envelope lists the To address first, then each copy.
        QCOMPARE(strings(mail.value("rcptTos")), QStringList{"joerg@velora.example"} + copies);
    }

    void unknownSenderGoesOutFromTheDefaultAccount_data()
    {
        QTest::addColumn<QString>("from");
        QTest::newRow("no such account") << "nobody@velora.example";
        QTest::newRow("empty From") << QString();
    }

    void unknownSenderGoesOutFromTheDefaultAccount()
    {
        QFETCH(QString, from);
        Rig rig;
        QVERIFY(rig.isReady());
        rig.address("joerg@velora.example", from, QString(), "Hello");
        rig.system.CreateOutlookMailItem();
        rig.system.SendMailToOutLook("Text");

        // A sender not among the accounts gives exactly one error box, and the mail still goes out
        // from the default Office account.
        QCOMPARE(rig.dialogs.boxes().size(), 1);
        QCOMPARE(rig.dialogs.boxes().first().kind, platform::BoxKind::Error);
        // The text starts with the method's name and the message, and the details follow a CR.
        QVERIFY(rig.dialogs.texts().first().startsWith("SendMailToOutLook: The sender email address does not "
                                                       "exist in your list of accounts.: Details\r"));
        QCOMPARE(rig.sink.mails().size(), 1);
        QCOMPARE(rig.sink.mails().first().value("mailFrom").toString(), officeAddress);
    }

    // Addresses go through the MIME library's parser: what it rejects is refused like a recipient
    // the mail system does not know, and nothing typed into a field can add a header line.
    void addressesAndHeaderLines_data()
    {
        QTest::addColumn<QString>("to");
        QTest::addColumn<QString>("cc");
        QTest::addColumn<QString>("subject");
        QTest::addColumn<QStringList>("recipients");
        QTest::addColumn<int>("refusals");

        // Each row gives what is typed into To, Cc and Subject, the envelope recipients expected
        // and the number of error boxes shown.
        const QString a = "a@velora.example";
        const QString c = "c@velora.example";
        QTest::newRow("semicolons separate")
            << a + "; b@velora.example" << QString() << "Hi" << QStringList{a, "b@velora.example"} << 0;
        // An address the parser rejects is dropped with one box, and the copy is still sent.
        QTest::newRow("rejected To, copy sent") << "not an address" << c << "Hi" << QStringList{c} << 1;
        // A CRLF in To makes the whole field a rejected address, so neither a Bcc header nor a Bcc
        // recipient may appear.
        QTest::newRow("header in To")
            << a + "\r\nBcc: evil@velora.example" << c << "Hi" << QStringList{c} << 1;
        QTest::newRow("header in Cc") << a << c + "\r\nBcc: evil@velora.example"
                                      << "Hi" << QStringList{a} << 1;
        // In the subject a CRLF causes no refusal: it must stay part of the single Subject
        // header's value.
        QTest::newRow("header in Subject")
            << a << QString() << "Hi\r\nBcc: evil@velora.example" << QStringList{a} << 0;
    }

    void addressesAndHeaderLines()
    {
        QFETCH(QString, to);
        QFETCH(QString, cc);
        QFETCH(QString, subject);
        QFETCH(QStringList, recipients);
        QFETCH(int, refusals);

        Rig rig;
        QVERIFY(rig.isReady());
        rig.address(to, "Office", cc, subject);
        rig.system.CreateOutlookMailItem();
        rig.system.SendMailToOutLook("Text");

        // One box for each refused field, and each carries the receivers text.
        QCOMPARE(rig.dialogs.boxes().size(), refusals);
        for (const QString& text : rig.dialogs.texts())
            QVERIFY2(
                text.startsWith("SendMailToOutLook: The receivers email address does not exist.: Details\r"),
                qPrintable(text));
        // The mail still goes out to whichever recipients were accepted.
        QCOMPARE(rig.sink.mails().size(), 1);
        const QJsonObject mail = rig.sink.mails().first();
        QCOMPARE(strings(mail.value("rcptTos")), recipients);
        const QStringList headerNames = strings(mail.value("rawHeaderNames"));
        // No field may add a Bcc header, and comparing the set's size with the list's shows no
        // header name appears twice.
        QVERIFY2(!headerNames.contains("Bcc", Qt::CaseInsensitive), qPrintable(headerNames.join(',')));
        QCOMPARE(QSet<QString>(headerNames.begin(), headerNames.end()).size(), headerNames.size());
        QCOMPARE(mailtest::headerValues(mail, "Subject"), QStringList{subject});
    }

    void mailWithoutRecipientIsNotSent()
    {
        Rig rig;
        QVERIFY(rig.isReady());
        rig.address(QString(), "Office", QString(), "Hello");
        rig.system.CreateOutlookMailItem();
        // With no recipient at all the send throws instead of showing a box, and nothing reaches
        // the sink.
        QVERIFY_THROWS_EXCEPTION(mail::MailError, rig.system.SendMailToOutLook("Text"));
        QCOMPARE(rig.dialogs.boxes().size(), 0);
        QCOMPARE(rig.sink.mails().size(), 0);
    }

    void refusalCarriesTheServersWords_data()
    {
        QTest::addColumn<QString>("refusal");
        QTest::addColumn<QString>("accountPassword");
        QTest::addColumn<QString>("reply");

        // The password is right, and the sink refuses the mail with the reply given.
        QTest::newRow("mail refused")
            << "554 5.7.1 Mail refused by policy" << password << "554 5.7.1 Mail refused by policy";
        // No refusal is set; the settings hold a wrong password, so the login is expected to fail
        // with a 535 reply.
        QTest::newRow("wrong password") << QString() << "wrong-" + password << "535 5.7.8";
    }

    void refusalCarriesTheServersWords()
    {
        QFETCH(QString, refusal);
        QFETCH(QString, accountPassword);
        QFETCH(QString, reply);

        Rig rig({Security::StartTls, "office-user", password, refusal});
        QVERIFY(rig.isReady());
        // Writes the settings again with Office alone, logging in with the row's password, so the
        // account's password can differ from the one the sink expects.
        QList<mailtest::AccountEntry> accounts{{"Office", officeAddress, rig.sink.port(), Security::StartTls,
                                                "office-user", accountPassword, rig.sink.certificateFile()}};
        QVERIFY(mailtest::writeMailSettings(rig.folder.path(), accounts, "Office"));
        rig.address("joerg@velora.example", "Office", QString(), "Hello");
        rig.system.CreateOutlookMailItem();
        try {
            rig.system.SendMailToOutLook("Text");
            QFAIL("The send was taken as successful");
        } catch (const mail::MailError& error) {
            // The error must quote the server's reply but never the password from the settings.
            QVERIFY2(error.text().contains(reply), qPrintable(error.text()));
            QVERIFY2(!error.text().contains(accountPassword), qPrintable(error.text()));
        }
        // A refused send leaves no mail in the sink.
        QCOMPARE(rig.sink.mails().size(), 0);
    }

    void previewHandsTheMailToTheDesktop()
    {
        Rig rig;
        QVERIFY(rig.isReady());
        const QString file = rig.folder.filePath("Angebot für Zoë.pdf");
        QVERIFY(testlib::writeBytes(file, "%PDF-1.4"));
        rig.address("joerg@velora.example, kim@velora.example", "Office", "bo@velora.example", "Zur Prüfung");
        // With MailPreview set, the mail goes to the mail command instead of the SMTP server.
        rig.handover.MailPreview = true;
        rig.system.CreateOutlookMailItem();
        rig.system.AddMailAttachment(file);
        rig.system.SendMailToOutLook("Line 1\r\nLine 2");

        // QTRY_VERIFY keeps the event loop running until the record file appears or the timeout
        // passes, since the file exists only once the command has run.
        QTRY_VERIFY(QFile::exists(rig.mailCommand.recordFile()));
        // The command gets the UTF-8 flag, the copy, the subject, the body with a CRLF appended,
        // each attachment, and last the To addresses split at the comma.
        QCOMPARE(rig.mailCommand.arguments(),
                 (QStringList{"--utf8", "--cc", "bo@velora.example", "--subject", "Zur Prüfung", "--body",
                              "Line 1\r\nLine 2\r\n", "--attach", file, "joerg@velora.example",
                              "kim@velora.example"}));
        QCOMPARE(rig.sink.mails().size(), 0);
        QCOMPARE(rig.dialogs.boxes().size(), 0);
    }

    void runsWhenTheDefaultServerAnswers_data()
    {
        QTest::addColumn<QString>("progId");
        QTest::addColumn<bool>("settings");
        QTest::addColumn<bool>("listening");
        QTest::addColumn<QString>("defaultName");
        QTest::addColumn<bool>("running");

        // Only this row expects true: a settings file, a listed default, something listening on
        // that account's port and this row's progId must all hold together.
        QTest::newRow("server answers") << "Outlook.Application" << true << true << "Office" << true;
        QTest::newRow("no settings file") << "Outlook.Application" << false << true << "Office" << false;
        QTest::newRow("server silent") << "Outlook.Application" << true << false << "Office" << false;
        QTest::newRow("default not listed") << "Outlook.Application" << true << true << "Home" << false;
        QTest::newRow("another program") << "Word.Application" << true << true << "Office" << false;
    }

    void runsWhenTheDefaultServerAnswers()
    {
        QFETCH(QString, progId);
        QFETCH(bool, settings);
        QFETCH(bool, listening);
        QFETCH(QString, defaultName);
        QFETCH(bool, running);

        Rig rig;
        QVERIFY(rig.isReady());
        // The Rig's settings file is removed, so each row starts from a folder without one.
        QVERIFY(QFile::remove(rig.folder.filePath("ZRVeloraMail.ini")));
        if (settings) {
            // closedPort supplies a port nothing listens on, for the silent-server row.
            const int port = listening ? rig.sink.port() : mailtest::closedPort();
            QVERIFY(mailtest::writeMailSettings(rig.folder.path(),
                                                {{"Office", officeAddress, port, Security::None, {}, {}, {}}},
                                                defaultName));
        }
        QCOMPARE(rig.system.IsOutlookRunning(progId), running);
        // The check answers through its return value alone and shows no dialog.
        QCOMPARE(rig.dialogs.boxes().size(), 0);
    }
};

QTEST_MAIN(TestMailSystem)
#include "tst_mailsystem.moc"
