/*
 * Tests reading and writing data-link files, which are text files with an [oledb] line followed by
 * an OLE DB initialisation string, and resolving connection strings that may point to such a file
 * with "File Name=". Reading yields a target with a Qt driver, database name, user and password.
 * SQL Server strings become FreeTDS ODBC strings, and SQLite file names are resolved against the
 * data-link file's folder. All tests share one temporary folder, and the error tests also check
 * that no message reveals a password.
 */
#include "DataLinkTestSupport.h"
#include "platform/ConnectionStringSyntax.h"
#include "platform/DataLink.h"
#include "TestFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

using testlib::utf16WithByteOrderMark;
using testlib::writeBytes;

using namespace datalinktest;

class TestDataLink : public QObject
{
    Q_OBJECT

private slots:
    void readsDataLinkFiles_data();
    void readsDataLinkFiles();
    void reportsUnusableFiles_data();
    void reportsUnusableFiles();
    void refusesWhatIsNotARegularFile();
    void writesDataLinkFileAsWindowsDoes();
    void writtenStringsReadBackUnchanged_data();
    void writtenStringsReadBackUnchanged();
    void reportsAFolderItCannotWriteTo();
    void resolvesFileNameReferences_data();
    void resolvesFileNameReferences();
    void reportsBrokenFileNameReferences_data();
    void reportsBrokenFileNameReferences();

private:
    // Shared by every test function, so each one picks its own file or subfolder, and data-driven
    // ones name files after the data tag.
    QTemporaryDir m_dir;
    // The data-link file lives in a folder whose name has a blank, like a program folder often does.
    QString programFolder() const { return m_dir.filePath(QStringLiteral("Velora Kanban")); }
};

// The rows are two strings in several encodings and layouts. The SQL Server string maps to
// DRIVER={FreeTDS} with Data Source, Initial Catalog, User ID and Password moved to their ODBC
// keys, and with port 1433 and TDS_Version 7.4 added. The non-ASCII SQLite name must survive each
// encoding and become a path in the file's folder. The last row shows header case, blank lines,
// ';' comments and blanks around the string are ignored.
void TestDataLink::readsDataLinkFiles_data()
{
    QTest::addColumn<QByteArray>("contents");
    QTest::addColumn<QString>("databaseName"); // {folder} stands for the file's folder

    const QString header =
        QStringLiteral("[oledb]\r\n; Everything after this line is an OLE DB initstring\r\n");
    const QString sqlServer =
        QStringLiteral("Provider=SQLOLEDB.1;Password=pw;Persist Security Info=True;User ID=sa;"
                       "Initial Catalog=Velora;Data Source=DBHOST");
    const QString expectedSqlServer = QStringLiteral(
        "DRIVER={FreeTDS};SERVER=DBHOST;PORT=1433;DATABASE=Velora;UID=sa;PWD=pw;TDS_Version=7.4");
    const QString sqlite =
        QStringLiteral("Provider=MSDASQL.1;Extended Properties=\"DRIVER={SQLite3 ODBC Driver};"
                       "Database=Démo.db\"");
    const QString expectedSqlite = QStringLiteral("{folder}/Démo.db");

    QTest::newRow("UTF-16LE with byte-order mark, as Windows writes it")
        << utf16WithByteOrderMark(header + sqlServer + QStringLiteral("\r\n"), false) << expectedSqlServer;
    QTest::newRow("UTF-16LE, SQLite file beside the data-link file")
        << utf16WithByteOrderMark(header + sqlite + QStringLiteral("\r\n"), false) << expectedSqlite;
    QTest::newRow("UTF-16BE with byte-order mark")
        << utf16WithByteOrderMark(header + sqlite, true) << expectedSqlite;
    QTest::newRow("UTF-8 with byte-order mark")
        << "\xEF\xBB\xBF" + (header + sqlite).toUtf8() << expectedSqlite;
    QTest::newRow("UTF-8 without byte-order mark, LF line ends")
        << ("[oledb]\n; comment\n" + sqlite + "\n").toUtf8() << expectedSqlite;
    QTest::newRow("blank lines, more comments, blanks and other case")
        << ("\r\n  [OLEDB]  \r\n\r\n; one\r\n;two\r\n   " + sqlServer + "   \r\n\r\n").toUtf8()
        << expectedSqlServer;
}

void TestDataLink::readsDataLinkFiles()
{
    QFETCH(QByteArray, contents);
    QFETCH(QString, databaseName);

    // drivers is never referenced again, so it acts only by being constructed before the read and
    // destroyed when the function ends.
    const OdbcDriverList drivers(m_dir.filePath(QStringLiteral("freetds-only")), {QStringLiteral("FreeTDS")});
    QVERIFY(QDir().mkpath(programFolder()));
    const QString path = programFolder() + QStringLiteral("/ZRVelora.udl");
    QVERIFY(writeBytes(path, contents));

    QString error;
    const auto target = platform::readDataLinkFile(path, &error);
    QVERIFY2(target, qPrintable(error));
    // {folder} is replaced only here, since the temporary path is known only at run time.
    QCOMPARE(target->databaseName,
             QString(databaseName).replace(QStringLiteral("{folder}"), programFolder()));
}

// A null contents writes no file, while an empty non-null one writes an empty file. In the
// unterminated-quote row the quote is character 28, counted from 1, because
// "Provider=SQLOLEDB;Password=" is 27 characters.
void TestDataLink::reportsUnusableFiles_data()
{
    QTest::addColumn<QByteArray>("contents");   // null: no file at all
    QTest::addColumn<QString>("expectedError"); // {path} stands for the file's path

    QTest::newRow("missing file") << QByteArray()
                                  << "Cannot read the data-link file \"{path}\": No such file or directory.";
    QTest::newRow("empty file") << QByteArray("") << "The data-link file \"{path}\" has no [oledb] line.";
    QTest::newRow("no [oledb] line")
        << QByteArray("Provider=SQLOLEDB;Data Source=db;User ID=u;Password=Sup3r$ecret\r\n")
        << "The data-link file \"{path}\" has no [oledb] line.";
    QTest::newRow("[oledb] but no string")
        << utf16WithByteOrderMark(
               QStringLiteral("[oledb]\r\n; Everything after this line is an OLE DB initstring\r\n"), false)
        << "Data-link file \"{path}\": The connection string is empty.";
    QTest::newRow("unterminated quote")
        << utf16WithByteOrderMark(
               QStringLiteral("[oledb]\r\nProvider=SQLOLEDB;Password='Sup3r$ecret;Data Source=db\r\n"), false)
        << "Data-link file \"{path}\": The connection string has a quoted value without its closing quote "
           "(character 28).";
    QTest::newRow("single-byte code page, not UTF-8")
        << QByteArray("[oledb]\r\nProvider=SQLOLEDB;Password=Sup3r$ecret\xE9;Data Source=db\r\n")
        << "The data-link file \"{path}\" is neither UTF-16 text with a byte-order mark nor UTF-8 text.";
    QByteArray millionKeys("[oledb]\r\n");
    for (int key = 0; key < 1000000; ++key)
        millionKeys += 'k' + QByteArray::number(key) + "=v;";
    QTest::newRow("ten megabytes holding a million keys")
        << millionKeys << "The data-link file \"{path}\" is too large to be a data-link file (over 64 KiB).";
    // The 9-byte "[oledb]\r\n" plus maxDataLinkFileBytes - 9 + 1 blanks gives exactly
    // maxDataLinkFileBytes + 1 bytes.
    QTest::newRow("one byte over 64 KiB")
        << "[oledb]\r\n" + QByteArray(platform::maxDataLinkFileBytes - 9 + 1, ' ')
        << "The data-link file \"{path}\" is too large to be a data-link file (over 64 KiB).";
    QTest::newRow("connection string over the cap")
        << "[oledb]\r\n" + paddedTo(QStringLiteral("Provider=SQLOLEDB;Password=Sup3r$ecret;Data Source="),
                                    platform::maxConnectionStringLength + 1)
                               .toUtf8()
        << "Data-link file \"{path}\": The connection string is longer than 16384 characters.";
    QTest::newRow("binary garbage")
        << QByteArray("\x00\x01\xFF\x80\x00", 5)
        << "The data-link file \"{path}\" is neither UTF-16 text with a byte-order "
           "mark nor UTF-8 text.";
}

void TestDataLink::reportsUnusableFiles()
{
    QFETCH(QByteArray, contents);
    QFETCH(QString, expectedError);

    // One file per data tag keeps rows apart; the missing-file row leaves its path absent.
    const QString path = m_dir.filePath(QStringLiteral("unusable/%1.udl").arg(QTest::currentDataTag()));
    QVERIFY(QDir().mkpath(QFileInfo(path).path()));
    if (!contents.isNull())
        QVERIFY(writeBytes(path, contents));

    QString error;
    QVERIFY(!platform::readDataLinkFile(path, &error));
    QCOMPARE(error, expectedError.replace(QStringLiteral("{path}"), path));
    // Runs on every message, including rows whose file holds a password.
    verifyErrorHidesPassword(error);
}

// Opening a pipe would wait for a writer that never comes.

void TestDataLink::refusesWhatIsNotARegularFile()
{
    // Both a folder and a FIFO carry the .udl suffix, so the suffix alone cannot tell them apart;
    // mkfifo returns 0 on success.
    const QString folder = m_dir.filePath(QStringLiteral("a folder.udl"));
    QVERIFY(QDir().mkpath(folder));
    const QString pipe = m_dir.filePath(QStringLiteral("a pipe.udl"));
    QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);

    for (const QString& path : {folder, pipe}) {
        QString error;
        QVERIFY(!platform::readDataLinkFile(path, &error));
        QCOMPARE(error, QStringLiteral("The data-link file \"%1\" is not a regular file.").arg(path));
    }
}

// The file must start with the little-endian byte-order mark and hold the header, the string and
// CRLF. Appending a zero after each byte gives UTF-16LE here, because every character, ä included,
// is below U+0100. Reading it back, the quoted password 'ä;b' becomes {ä;b}, braced because of its
// ';', and DATABASE is absent because the string names no Initial Catalog.
void TestDataLink::writesDataLinkFileAsWindowsDoes()
{
    const QString path = m_dir.filePath(QStringLiteral("written.udl"));
    const QString initString =
        QStringLiteral("Provider=SQLOLEDB.1;Password='ä;b';User ID=sa;Data Source=DBHOST");
    QString error;
    QVERIFY2(platform::writeDataLinkFile(path, initString, &error), qPrintable(error));

    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QByteArray expected("\xFF\xFE");
    for (const char c : QByteArray("[oledb]\r\n; Everything after this line is an OLE DB initstring\r\n"
                                   "Provider=SQLOLEDB.1;Password='\xE4;b';User ID=sa;Data Source=DBHOST\r\n"))
        expected.append(c).append('\0');
    QCOMPARE(file.readAll(), expected);

    const OdbcDriverList drivers(m_dir.filePath(QStringLiteral("freetds-only")), {QStringLiteral("FreeTDS")});
    const auto target = platform::readDataLinkFile(path, &error);
    QVERIFY2(target, qPrintable(error));
    QCOMPARE(target->databaseName,
             QStringLiteral("DRIVER={FreeTDS};SERVER=DBHOST;PORT=1433;UID=sa;PWD={ä;b};TDS_Version=7.4"));
}

// An empty refusal means the write must succeed and reading the file must give what parsing the
// string directly gives. The refusals cover strings a reader would not get back unchanged: a
// leading ';' reads as a comment, blanks around it are trimmed, and a line break splits it.
void TestDataLink::writtenStringsReadBackUnchanged_data()
{
    QTest::addColumn<QString>("initString");
    QTest::addColumn<QString>("refusal"); // empty: written, and read back as the string itself reads

    const QString sqlServer = QStringLiteral("Provider=SQLOLEDB.1;Data Source=DBHOST;User ID=sa;Password=");
    // The string includes a character beyond U+FFFF, stored as a surrogate pair in UTF-16.
    QTest::newRow("non-ASCII") << sqlServer + QStringLiteral("'Ä€\U0001D11E;b'") << QString();
    QTest::newRow("quotes and braces")
        << sqlServer + QStringLiteral("\"x\"\"{y}}\";Initial Catalog='Ve''lora'") << QString();
    QTest::newRow("ODBC string in quotes")
        << QStringLiteral("Provider=MSDASQL;Extended Properties=\"Driver=SQLite3;Database={a;b}}.db}\"")
        << QString();
    QTest::newRow("the longest accepted")
        << paddedTo(sqlServer, platform::maxConnectionStringLength) << QString();

    QTest::newRow("';' first")
        << ';' + sqlServer + 'p'
        << "A data-link file cannot hold a connection string that begins with \";\": it "
           "would be read as a comment.";
    QTest::newRow("empty") << QString() << "A data-link file cannot hold an empty connection string.";
    QTest::newRow("blank") << QStringLiteral(" \t ")
                           << "A data-link file cannot hold an empty connection string.";
    QTest::newRow("a leading blank")
        << ' ' + sqlServer + 'p'
        << "A data-link file holds its connection string without blanks around it; "
           "this one begins or ends with a blank.";
    QTest::newRow("a trailing tab")
        << sqlServer + QStringLiteral("p\t")
        << "A data-link file holds its connection string without blanks around it; "
           "this one begins or ends with a blank.";
    QTest::newRow("a line break")
        << QStringLiteral("Provider=SQLOLEDB\r\nData Source=db")
        << "A data-link file holds its connection string on one line; this one has a "
           "line break.";
    QTest::newRow("one character too long") << paddedTo(sqlServer, platform::maxConnectionStringLength + 1)
                                            << "The connection string is longer than 16384 characters.";
}

void TestDataLink::writtenStringsReadBackUnchanged()
{
    QFETCH(QString, initString);
    QFETCH(QString, refusal);

    const OdbcDriverList drivers(m_dir.filePath(QStringLiteral("freetds-only")), {QStringLiteral("FreeTDS")});
    const QString folder = m_dir.filePath(QStringLiteral("round trip"));
    QVERIFY(QDir().mkpath(folder));
    // One file per row, named after its data tag.
    const QString path = QDir(folder).filePath(QTest::currentDataTag() + QStringLiteral(".udl"));
    QString error;
    const bool written = platform::writeDataLinkFile(path, initString, &error);
    if (!refusal.isEmpty()) {
        QVERIFY(!written);
        QCOMPARE(error, refusal);
        // A refused write leaves no file behind.
        QVERIFY(!QFile::exists(path));
        return;
    }
    QVERIFY2(written, qPrintable(error));

    // Parsing with the file's folder gives the target the read must reproduce, since relative
    // names resolve against that folder in both.
    const auto expected = platform::parseInitString(initString, folder, &error);
    QVERIFY2(expected, qPrintable(error));
    const auto read = platform::readDataLinkFile(path, &error);
    QVERIFY2(read, qPrintable(error));
    QCOMPARE(read->qtDriver, expected->qtDriver);
    QCOMPARE(read->databaseName, expected->databaseName);
    QCOMPARE(read->userName, expected->userName);
    QCOMPARE(read->password, expected->password);
}

// Only the start of the message is checked, since the reason after the colon comes from the
// system.
void TestDataLink::reportsAFolderItCannotWriteTo()
{
    QString error;
    const QString noFolder = m_dir.filePath(QStringLiteral("no such folder/ZRVelora.udl"));
    QVERIFY(!platform::writeDataLinkFile(noFolder, QStringLiteral("Provider=SQLOLEDB"), &error));
    QVERIFY2(error.startsWith(QStringLiteral("Cannot write the data-link file \"%1\": ").arg(noFolder)),
             qPrintable(error));
}

// The rows name the data-link file through "File Name=" in different forms, and the key and its
// value must still be found despite key case, blanks, a trailing ';' and quotes. The last row is a
// plain initialisation string, whose relative SQLite name resolves against the current folder
// because there is no data-link folder to use.
void TestDataLink::resolvesFileNameReferences_data()
{
    QTest::addColumn<QString>("connectionString"); // {folder} stands for the data-link file's folder
    QTest::addColumn<QString>("databaseName");     // {cwd} for the current folder

    QTest::newRow("File Name with a path holding blanks") << "File Name={folder}/ZRVelora.udl"
                                                          << "{folder}/demo.db";
    QTest::newRow("key in other case, blanks, trailing ';'") << "  file  NAME =  {folder}/ZRVelora.udl ;"
                                                             << "{folder}/demo.db";
    QTest::newRow("quoted path") << "File Name=\"{folder}/ZRVelora.udl\""
                                 << "{folder}/demo.db";
    QTest::newRow("initialisation string: relative to the current folder")
        << "Provider=MSDASQL;Extended Properties=\"Driver=SQLite3;Database=demo.db\""
        << "{cwd}/demo.db";
}

void TestDataLink::resolvesFileNameReferences()
{
    QFETCH(QString, connectionString);
    QFETCH(QString, databaseName);

    QVERIFY(QDir().mkpath(programFolder()));
    QString error;
    // The file holds a SQLite string with the relative name demo.db, so reaching it through "File
    // Name=" resolves the name against the program folder.
    QVERIFY2(platform::writeDataLinkFile(programFolder() + QStringLiteral("/ZRVelora.udl"),
                                         QStringLiteral("Provider=MSDASQL.1;Extended Properties="
                                                        "\"DRIVER={SQLite3 ODBC Driver};Database=demo.db\""),
                                         &error),
             qPrintable(error));

    const auto target = platform::resolveConnectionString(
        connectionString.replace(QStringLiteral("{folder}"), programFolder()), &error);
    QVERIFY2(target, qPrintable(error));
    QCOMPARE(target->qtDriver, QStringLiteral("QSQLITE"));
    QCOMPARE(target->databaseName, databaseName.replace(QStringLiteral("{folder}"), programFolder())
                                       .replace(QStringLiteral("{cwd}"), QDir::currentPath()));
}

void TestDataLink::reportsBrokenFileNameReferences_data()
{
    QTest::addColumn<QString>("connectionString");
    QTest::addColumn<QString>("expectedError");

    QTest::newRow("missing file")
        << "File Name=/no/such folder/ZRVelora.udl"
        << "Cannot read the data-link file \"/no/such folder/ZRVelora.udl\": No such file "
           "or directory.";
    // A value of blanks only counts as no path; the password that follows must not appear in the
    // message.
    QTest::newRow("no path") << "File Name= ;Password=Sup3r$ecret"
                             << "The connection string names no data-link file after \"File Name=\".";
    QTest::newRow("empty string") << ""
                                  << "The connection string is empty.";
}

void TestDataLink::reportsBrokenFileNameReferences()
{
    QFETCH(QString, connectionString);
    QFETCH(QString, expectedError);

    QString error;
    QVERIFY(!platform::resolveConnectionString(connectionString, &error));
    QCOMPARE(error, expectedError);
    verifyErrorHidesPassword(error);
}

// Runs without a GUI application, unlike the database-layer tests.
QTEST_GUILESS_MAIN(TestDataLink)
#include "tst_datalink.moc"
