/*
 * Writes settings files into temporary folders and reads them back through MailSettings::read,
 * checking how accounts are found and which files are refused. Each test creates its own folder,
 * so no test sees another test's file. Refusals surface as mail::MailError, whose text the tests
 * inspect both for the expected complaint and for any leaked password.
 */
#include "mail/MailError.h"
#include "mail/MailSettings.h"
#include "TestFiles.h"

#include <QTemporaryDir>
#include <QTest>

using mail::MailSettings;

class TestMailSettings : public QObject
{
    Q_OBJECT

private slots:
    void findsAccountsByNameOrAddress()
    {
        QTemporaryDir folder;
        // The account list is padded with spaces, and the default, the section headers and later
        // lookups differ in case from the listed names, so this passes only if list entries are
        // trimmed and names match regardless of case.
        QVERIFY(testlib::writeBytes(
            folder.filePath("ZRVeloraMail.ini"),
            "[mail]\nAccounts= Office , Home\nDefault=home\n"
            "[Account Office]\nAddress=office@velora.example\nServer=smtp.velora.example\n"
            "Security=tls\nUser=office\nPassword=\"p;w #1\"\n"
            "[ACCOUNT Home]\nAddress=me@home.example\nServer=mail.home.example\n"
            "Port=2525\nSecurity=None\n"));
        const MailSettings settings = MailSettings::read(folder.path());

        // Home's explicit Port and Security=None are taken as written.
        QCOMPARE(settings.defaultAccount().address, QString("me@home.example"));
        QCOMPARE(settings.defaultAccount().port, 2525);
        QCOMPARE(settings.defaultAccount().security, mail::Security::None);
        // Lookup also accepts an account's address, again without regard to case.
        const mail::MailAccount& office = settings.account("OFFICE@Velora.Example");
        QCOMPARE(office.name, QString("Office"));
        // Office sets no Port; with Security=tls the test expects 465.
        QCOMPARE(office.port, 465);
        // The quotes are removed, and the semicolon and hash inside them stay part of the value.
        QCOMPARE(office.password, QString("p;w #1"));
        QCOMPARE(settings.account("office").address, QString("office@velora.example"));
        // An unknown name and an empty one both throw rather than falling back to the default
        // account.
        QVERIFY_THROWS_EXCEPTION(mail::MailError, settings.account("Other"));
        QVERIFY_THROWS_EXCEPTION(mail::MailError, settings.account(QString()));
    }

    void acceptsEveryValidPort_data()
    {
        QTest::addColumn<QByteArray>("port");
        QTest::addColumn<int>("expected");
        QTest::newRow("the lowest") << QByteArray("1") << 1;
        // Only the two ends of the range; the values just outside them are rows of
        // refusesUnusableFiles.
        QTest::newRow("the highest") << QByteArray("65535") << 65535;
    }

    void acceptsEveryValidPort()
    {
        QFETCH(QByteArray, port);
        QFETCH(int, expected);

        QTemporaryDir folder;
        QVERIFY(testlib::writeBytes(folder.filePath("ZRVeloraMail.ini"),
                                    "[MAIL]\nAccounts=Office\nDefault=Office\n[ACCOUNT Office]\n"
                                    "Address=o@velora.example\nServer=smtp.velora.example\nPort=" +
                                        port + "\n"));
        // Catching the error turns an unexpected refusal into a failure that shows the error's
        // text.
        try {
            QCOMPARE(MailSettings::read(folder.path()).defaultAccount().port, expected);
        } catch (const mail::MailError& error) {
            QFAIL(qPrintable(error.text()));
        }
    }

    void refusesUnusableFiles_data()
    {
        QTest::addColumn<QByteArray>("contents");
        QTest::addColumn<QString>("complaint");

        // Every account here carries this password, so each refusal can be checked for echoing it.
        const QByteArray office = "[ACCOUNT Office]\nAddress=o@velora.example\nServer=smtp.velora.example\n"
                                  "Password=secret-word\n";
        // Empty contents mean no settings file is written at all.
        QTest::newRow("no file") << QByteArray() << "is not found";
        QTest::newRow("no default") << "[MAIL]\nAccounts=Office\n" + office << "names no default account";
        // A Default that names no listed account is reported like a missing one.
        QTest::newRow("default not listed")
            << "[MAIL]\nAccounts=Office\nDefault=Home\n" + office << "names no default account";
        QTest::newRow("no server")
            << QByteArray(
                   "[MAIL]\nAccounts=Office\nDefault=Office\n[ACCOUNT Office]\nAddress=o@velora.example\n"
                   "Password=secret-word\n")
            << "needs an Address and a Server";
        QTest::newRow("port out of range")
            << "[MAIL]\nAccounts=Office\nDefault=Office\n" + office + "Port=70000\n"
            << "invalid port \"70000\"";
        // 65536 and 0 are the first values outside the range that acceptsEveryValidPort accepts.
        QTest::newRow("port just past the highest")
            << "[MAIL]\nAccounts=Office\nDefault=Office\n" + office + "Port=65536\n"
            << "invalid port \"65536\"";
        QTest::newRow("port nought") << "[MAIL]\nAccounts=Office\nDefault=Office\n" + office + "Port=0\n"
                                     << "invalid port \"0\"";
        QTest::newRow("unknown security")
            << "[MAIL]\nAccounts=Office\nDefault=Office\n" + office + "Security=SSL3\n"
            << "unknown security \"SSL3\"";
    }

    void refusesUnusableFiles()
    {
        QFETCH(QByteArray, contents);
        QFETCH(QString, complaint);

        QTemporaryDir folder;
        // Skipping the write leaves the folder without a settings file, for the "no file" row.
        if (!contents.isEmpty())
            QVERIFY(testlib::writeBytes(folder.filePath("ZRVeloraMail.ini"), contents));
        try {
            MailSettings::read(folder.path());
            QFAIL("The settings were accepted");
        } catch (const mail::MailError& error) {
            QVERIFY2(error.text().contains(complaint), qPrintable(error.text()));
            // Whatever the reason for refusing, the error text must never contain the account
            // password.
            QVERIFY(!error.text().contains("secret-word"));
        }
    }
};

QTEST_GUILESS_MAIN(TestMailSettings)
#include "tst_mailsettings.moc"
