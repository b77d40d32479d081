// Connection strings of a data link as the database drivers take them.

#include "DataLinkTestSupport.h"
#include "platform/ConnectionStringSyntax.h"
#include "platform/DataLink.h"
#include "TestFiles.h"

#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QTemporaryDir>
#include <QtTest>

using platform::ConnectionTarget;
using platform::Dialect;

// Registers Dialect so it can serve as a data column type for QTest.
Q_DECLARE_METATYPE(platform::Dialect)

using testlib::writeBytes;

using namespace datalinktest;

// Checks platform::parseInitString, which turns an OLE DB style data-link string into a
// ConnectionTarget (Qt driver, dialect, database name, host, port, user, password) or fails with a
// message. It covers accepted forms, refusals, how the set of registered ODBC drivers changes the
// string QODBC gets, and a live open through QODBC and FreeTDS.
class TestInitStrings : public QObject
{
    Q_OBJECT

private slots:
    void parsesEachProviderForm_data();
    void parsesEachProviderForm();
    void refusesWithClearErrorWithoutPassword_data();
    void refusesWithClearErrorWithoutPassword();
    void usesMicrosoftDriverOnlyWhenRegistered_data();
    void usesMicrosoftDriverOnlyWhenRegistered();
    void odbcStringsReachFreeTds_data();
    void odbcStringsReachFreeTds();

private:
    // Holds the per-test driver-list paths and the user data-source file. It is removed when the
    // test object goes away.
    QTemporaryDir m_dir;
};

void TestInitStrings::parsesEachProviderForm_data()
{
    QTest::addColumn<QString>("initString");
    QTest::addColumn<QString>("qtDriver");
    QTest::addColumn<Dialect>("dialect");
    QTest::addColumn<QString>("databaseName");
    QTest::addColumn<QString>("host");
    QTest::addColumn<int>("port");
    QTest::addColumn<QString>("userName");
    QTest::addColumn<QString>("password");

    // For SQL Server providers, the whole ODBC string goes into databaseName, which is what QODBC
    // takes as its connection text. host and port are still reported, while userName and password
    // stay empty because UID and PWD travel inside the string.
    const QString odbc = QStringLiteral("QODBC");
    // Without a port, 1433 is filled in both as PORT= and as port. Keys such as Persist Security
    // Info do not reach the ODBC string.
    QTest::newRow("SQLOLEDB.1 as the Windows dialog writes it")
        << "Provider=SQLOLEDB.1;Password=Pa55;Persist Security Info=True;User ID=sa;Initial Catalog=Velora;"
           "Data Source=DBHOST"
        << odbc << Dialect::SqlServer
        << "DRIVER={FreeTDS};SERVER=DBHOST;PORT=1433;DATABASE=Velora;UID=sa;PWD=Pa55;TDS_Version=7.4"
        << "DBHOST" << 1433 << ""
        << "";
    // With a named instance, SERVER keeps "db01\SQLEXPRESS" whole. host is the part before the
    // backslash, port is -1 and no PORT= key is written.
    QTest::newRow("SQLNCLI11 with a named instance")
        << "Provider=SQLNCLI11.1;Data Source=db01\\SQLEXPRESS;Initial Catalog=Velora;User "
           "ID=kanban;Password=pw"
        << odbc << Dialect::SqlServer
        << "DRIVER={FreeTDS};SERVER=db01\\SQLEXPRESS;DATABASE=Velora;UID=kanban;PWD=pw;TDS_Version=7.4"
        << "db01" << -1 << ""
        << "";
    QTest::newRow("MSOLEDBSQL with host,port and the Server/Database/UID/PWD names")
        << "Provider=MSOLEDBSQL;Server=10.0.0.5,14330;Database=Velora;UID=kanban;PWD=pw" << odbc
        << Dialect::SqlServer
        << "DRIVER={FreeTDS};SERVER=10.0.0.5;PORT=14330;DATABASE=Velora;UID=kanban;PWD=pw;TDS_Version=7.4"
        << "10.0.0.5" << 14330 << ""
        << "";
    // Without a catalog, no DATABASE= key is written.
    QTest::newRow("MSOLEDBSQL19 without a catalog")
        << "Provider=MSOLEDBSQL19.1;Data Source=db;User ID=u;Password=p" << odbc << Dialect::SqlServer
        << "DRIVER={FreeTDS};SERVER=db;PORT=1433;UID=u;PWD=p;TDS_Version=7.4"
        << "db" << 1433 << ""
        << "";
    // Keys match whatever their case, and blanks and tabs around keys and values are trimmed ("
    // DATA SOURCE =  db  " gives SERVER=db).
    QTest::newRow("keys in any case, blanks around keys and values")
        << "  provider = sqlncli ;  DATA SOURCE =  db  ;\tuser id= u ;PASSWORD = p ; initial catalog=Velora  "
        << odbc << Dialect::SqlServer
        << "DRIVER={FreeTDS};SERVER=db;PORT=1433;DATABASE=Velora;UID=u;PWD=p;TDS_Version=7.4"
        << "db" << 1433 << ""
        << "";
    // 'a;b''c' unquotes to a;b'c. Because that holds a ';', the ODBC value is wrapped in braces:
    // {a;b'c}.
    QTest::newRow("single quotes around ';' and a doubled quote")
        << "Provider=SQLOLEDB;Data Source=db;User ID=u;Password='a;b''c'" << odbc << Dialect::SqlServer
        << "DRIVER={FreeTDS};SERVER=db;PORT=1433;UID=u;PWD={a;b'c};TDS_Version=7.4"
        << "db" << 1433 << ""
        << "";
    // "x""{y}" unquotes to x"{y}. In braces, the value's '}' is doubled, giving {x"{y}}}. A blank
    // after the closing quote is allowed.
    QTest::newRow("double quotes around braces and a doubled quote")
        << "Provider=SQLOLEDB;Data Source=db;User ID=u;Password=\"x\"\"{y}\" ;Initial Catalog='Velora'"
        << odbc << Dialect::SqlServer
        << "DRIVER={FreeTDS};SERVER=db;PORT=1433;DATABASE=Velora;UID=u;PWD={x\"{y}}};TDS_Version=7.4"
        << "db" << 1433 << ""
        << "";
    // Blanks inside quotes survive, and braces keep them in the ODBC value.
    QTest::newRow("quoted blanks are kept")
        << "Provider=SQLOLEDB;Data Source=db;User ID=u;Password=' p '" << odbc << Dialect::SqlServer
        << "DRIVER={FreeTDS};SERVER=db;PORT=1433;UID=u;PWD={ p };TDS_Version=7.4"
        << "db" << 1433 << ""
        << "";
    // Empty pieces between separators are skipped, and a repeated key keeps its last value (old is
    // replaced by db).
    QTest::newRow("empty pieces are ignored, the last of a repeated key counts")
        << ";;Provider=SQLOLEDB;;Data Source=old;Data Source=db;;User ID=u;Password=p;;" << odbc
        << Dialect::SqlServer << "DRIVER={FreeTDS};SERVER=db;PORT=1433;UID=u;PWD=p;TDS_Version=7.4"
        << "db" << 1433 << ""
        << "";
    // Port 1 is accepted. Port 0 is refused among the errors below.
    QTest::newRow("lowest port") << "Provider=SQLOLEDB;Data Source=db,1;User ID=u;Password=p" << odbc
                                 << Dialect::SqlServer
                                 << "DRIVER={FreeTDS};SERVER=db;PORT=1;UID=u;PWD=p;TDS_Version=7.4"
                                 << "db" << 1 << ""
                                 << "";
    // Port 65535 is accepted. Port 65536 is refused among the errors below.
    QTest::newRow("highest port") << "Provider=SQLOLEDB;Data Source=db,65535;User ID=u;Password=p" << odbc
                                  << Dialect::SqlServer
                                  << "DRIVER={FreeTDS};SERVER=db;PORT=65535;UID=u;PWD=p;TDS_Version=7.4"
                                  << "db" << 65535 << ""
                                  << "";
    // A value that starts with '{' is braced, and only its '}' would need doubling, so {abc
    // becomes {{abc}.
    QTest::newRow("password opening a brace it never closes")
        << "Provider=SQLOLEDB;Data Source=db;User ID=u;Password={abc" << odbc << Dialect::SqlServer
        << "DRIVER={FreeTDS};SERVER=db;PORT=1433;UID=u;PWD={{abc};TDS_Version=7.4"
        << "db" << 1433 << ""
        << "";
    // A single trailing blank is enough to make the value braced.
    QTest::newRow("password with a trailing blank only")
        << "Provider=SQLOLEDB;Data Source=db;User ID=u;Password='abc '" << odbc << Dialect::SqlServer
        << "DRIVER={FreeTDS};SERVER=db;PORT=1433;UID=u;PWD={abc };TDS_Version=7.4"
        << "db" << 1433 << ""
        << "";
    // A single leading blank is enough to make the value braced.
    QTest::newRow("password with a leading blank only")
        << "Provider=SQLOLEDB;Data Source=db;User ID=u;Password=' abc'" << odbc << Dialect::SqlServer
        << "DRIVER={FreeTDS};SERVER=db;PORT=1433;UID=u;PWD={ abc};TDS_Version=7.4"
        << "db" << 1433 << ""
        << "";
    // "." becomes localhost both in SERVER= and in host.
    QTest::newRow("'.' is this machine")
        << "Provider=SQLOLEDB;Data Source=.;User ID=u;Password=p" << odbc << Dialect::SqlServer
        << "DRIVER={FreeTDS};SERVER=localhost;PORT=1433;UID=u;PWD=p;TDS_Version=7.4"
        << "localhost" << 1433 << ""
        << "";

    // For SQLite under MSDASQL, the file comes from Database in Extended Properties. A relative
    // path is resolved against the base folder given to parseInitString: demo.db under
    // /base/folder gives /base/folder/demo.db.
    const QString sqlite = QStringLiteral("QSQLITE");
    QTest::newRow("ODBC SQLite, relative file")
        << "Provider=MSDASQL.1;Persist Security Info=False;"
           "Extended Properties=\"DRIVER={SQLite3 ODBC Driver};Database=demo.db\""
        << sqlite << Dialect::Sqlite << "/base/folder/demo.db"
        << "" << -1 << ""
        << "";
    // Keys inside Extended Properties match whatever their case too. "../data/velora.db" from
    // /base/folder normalises to /base/data/velora.db.
    QTest::newRow("ODBC SQLite, lower-case keys, file in a parent folder")
        << "provider=msdasql;extended properties='driver=SQLite3;database=../data/velora.db'" << sqlite
        << Dialect::Sqlite << "/base/data/velora.db"
        << "" << -1 << ""
        << "";
    // An absolute path is kept. Blanks around the ODBC value are trimmed, but the blank inside the
    // path stays.
    QTest::newRow("ODBC SQLite, absolute file with a blank")
        << "Provider=MSDASQL;Extended Properties=\"Driver={SQLite3 ODBC Driver}; Database = /srv/velora "
           "data/demo.db \""
        << sqlite << Dialect::Sqlite << "/srv/velora data/demo.db"
        << "" << -1 << ""
        << "";

    // PostgreSQL goes to QPSQL as separate fields. databaseName is just the database name, and
    // Pwd={se;cret} loses its braces to give se;cret.
    const QString psql = QStringLiteral("QPSQL");
    QTest::newRow("ODBC PostgreSQL with its own credentials")
        << "Provider=MSDASQL;Extended Properties=\"Driver={PostgreSQL Unicode};Server=127.0.0.1;Port=55432;"
           "Database=velora;Uid=postgres;Pwd={se;cret}\""
        << psql << Dialect::Postgres << "velora"
        << "127.0.0.1" << 55432 << "postgres"
        << "se;cret";
    // When the ODBC string names no user or password, the outer User ID and Password fill them.
    // Servername is taken as the host, and a missing port gives -1.
    QTest::newRow("ODBC PostgreSQL, credentials beside the ODBC string")
        << "Provider=MSDASQL;User ID=kanban;Password=pw;Extended "
           "Properties=\"Driver=psqlODBC;Servername=pg.local;"
           "Database=velora\""
        << psql << Dialect::Postgres << "velora"
        << "pg.local" << -1 << "kanban"
        << "pw";
    // Only the first '=' splits key from value, so Pwd==x gives the password "=x".
    QTest::newRow("ODBC PostgreSQL, password '=x' written after '='")
        << "Provider=MSDASQL;Extended Properties=\"Driver=PostgreSQL;Database=velora;Uid=u;Pwd==x\"" << psql
        << Dialect::Postgres << "velora"
        << "" << -1 << "u"
        << "=x";

    // A FreeTDS driver string is passed on as written, with "Server = db" trimmed to Server=db and
    // the other keys keeping their case. The outer credentials are added at the end as UID and
    // PWD. host and port stay empty and -1.
    QTest::newRow("ODBC FreeTDS driver, credentials beside the ODBC string")
        << "Provider=MSDASQL;User ID=u;Password=p;Extended Properties=\"Driver={FreeTDS};Server = "
           "db;Port=1433;"
           "Database=Velora;TDS_Version=7.4\""
        << odbc << Dialect::SqlServer
        << "DRIVER={FreeTDS};Server=db;Port=1433;Database=Velora;TDS_Version=7.4;UID=u;PWD=p"
        << "" << -1 << ""
        << "";
    // A braced password with a doubled '}' is passed through unchanged.
    QTest::newRow("ODBC SQL Server driver with its own braced password")
        << "Provider=MSDASQL;Extended Properties='DRIVER={ODBC Driver 17 for SQL "
           "Server};SERVER=db;UID=x;PWD={a;b}}c}'"
        << odbc << Dialect::SqlServer << "DRIVER={ODBC Driver 17 for SQL Server};SERVER=db;UID=x;PWD={a;b}}c}"
        << "" << -1 << ""
        << "";
    // QODBC puts "DSN=" in front itself.
    QTest::newRow("ODBC data source named by Data Source")
        << "Provider=MSDASQL.1;Data Source=VeloraDsn;User ID=u;Password=p" << odbc << Dialect::SqlServer
        << "VeloraDsn;UID=u;PWD=p"
        << "" << -1 << ""
        << "";
    // A DSN named inside Extended Properties leads the string without its "DSN=" key. Other keys
    // such as APP stay, and UID and PWD move to the end.
    QTest::newRow("ODBC data source named in Extended Properties")
        << "Provider=MSDASQL.1;Extended Properties=\"DSN=VeloraDsn;UID=u;PWD=p;APP=Kanban\"" << odbc
        << Dialect::SqlServer << "VeloraDsn;APP=Kanban;UID=u;PWD=p"
        << "" << -1 << ""
        << "";
    // When a Server key sits beside the DSN, the string keeps "DSN=" written out in front.
    QTest::newRow("ODBC data source with a server of its own")
        << "Provider=MSDASQL.1;Extended Properties=\"DSN=VeloraDsn;Server=127.0.0.1\";User ID=u;Password=p"
        << odbc << Dialect::SqlServer << "DSN=VeloraDsn;Server=127.0.0.1;UID=u;PWD=p"
        << "" << -1 << ""
        << "";
    // Only the first '=' of each piece splits it: App==x==y passes through as written, and Pwd==p
    // becomes PWD==p. Uid and Pwd are rewritten as UID and PWD.
    QTest::newRow("ODBC driver, '==' in a key and a value")
        << "Provider=MSDASQL;Extended Properties=\"Driver={FreeTDS};Server=db;App==x==y;Uid=u;Pwd==p\""
        << odbc << Dialect::SqlServer << "DRIVER={FreeTDS};Server=db;App==x==y;UID=u;PWD==p"
        << "" << -1 << ""
        << "";
}

void TestInitStrings::parsesEachProviderForm()
{
    QFETCH(QString, initString);
    QFETCH(QString, qtDriver);
    QFETCH(Dialect, dialect);
    QFETCH(QString, databaseName);
    QFETCH(QString, host);
    QFETCH(int, port);
    QFETCH(QString, userName);
    QFETCH(QString, password);

    // Only FreeTDS is registered for these rows. The object lives through the parse, since the
    // registered drivers decide the string produced (compare the rows with a second driver at
    // 661).
    const OdbcDriverList drivers(m_dir.filePath(QStringLiteral("freetds-only")), {QStringLiteral("FreeTDS")});
    QString error;
    // /base/folder is the base that relative SQLite paths are resolved against in the rows above.
    const auto target = platform::parseInitString(initString, QStringLiteral("/base/folder"), &error);
    QVERIFY2(target, qPrintable(error));
    QCOMPARE(target->qtDriver, qtDriver);
    QCOMPARE(target->dialect, dialect);
    QCOMPARE(target->databaseName, databaseName);
    QCOMPARE(target->host, host);
    QCOMPARE(target->port, port);
    QCOMPARE(target->userName, userName);
    QCOMPARE(target->password, password);

    // The driver reads the password back exactly as it was typed.
    const QString typed = platform::parseOleDbString(initString, nullptr)->value({u"Password", u"PWD"});
    // Only for QODBC driver strings (not DSNs) that carry a password: the handed string is parsed
    // back as ODBC. For example, 'a;b''c' is typed as a;b'c, handed as {a;b'c}, and must read back
    // as a;b'c.
    if (qtDriver == u"QODBC" && target->databaseName.startsWith(u"DRIVER=") && !typed.isEmpty()) {
        const auto handed = platform::parseOdbcString(target->databaseName, &error);
        QVERIFY2(handed, qPrintable(error));
        QCOMPARE(handed->value({u"PWD"}), typed);
    }
}

// Each row gives the exact message expected. The messages name the faulty part without repeating
// any value from the string.
void TestInitStrings::refusesWithClearErrorWithoutPassword_data()
{
    QTest::addColumn<QString>("initString");
    QTest::addColumn<QString>("expectedError");

    QTest::newRow("empty") << ""
                           << "The connection string is empty.";
    // A string of only blanks and separators is not reported as empty; it fails for naming no
    // Provider.
    QTest::newRow("only blanks and separators") << " ; ;  "
                                                << "The connection string names no Provider.";
    QTest::newRow("no provider") << "Data Source=db;User ID=u;Password=Sup3r$ecret"
                                 << "The connection string names no Provider.";
    QTest::newRow("unknown provider")
        << "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=x.mdb;Password=Sup3r$ecret"
        << "The provider \"Microsoft.Jet.OLEDB.4.0\" is not supported: use a SQL Server provider (SQLOLEDB, "
           "SQLNCLI11, MSOLEDBSQL) or the ODBC provider (MSDASQL).";
    QTest::newRow("no data source") << "Provider=SQLOLEDB.1;User ID=u;Password=Sup3r$ecret"
                                    << "The connection string gives no Data Source (the server).";
    QTest::newRow("Integrated Security=SSPI")
        << "Provider=SQLOLEDB.1;Integrated Security=SSPI;Data Source=db;Password=Sup3r$ecret"
        << "Windows log-on (Integrated Security) is not available here: the data-link file must give a User "
           "ID "
           "and a Password.";
    // Trusted_Connection=yes is refused even when a User ID and a Password are given.
    QTest::newRow("Trusted_Connection=yes even with a user")
        << "Provider=MSOLEDBSQL;Trusted_Connection=yes;Server=db;User ID=u;Password=Sup3r$ecret"
        << "Windows log-on (Integrated Security) is not available here: the data-link file must give a User "
           "ID "
           "and a Password.";
    QTest::newRow("no user")
        << "Provider=SQLOLEDB;Data Source=db;Password=Sup3r$ecret"
        << "The connection string gives no User ID: Windows log-on is not available here, "
           "so the data-link file must give a User ID and a Password.";
    // Positions count from 1 and point at the opening quote. The prefix "Provider=SQLOLEDB;Data
    // Source=db;User ID=u;Password=" is 52 characters long, so the quote is character 53.
    QTest::newRow("unterminated single quote")
        << "Provider=SQLOLEDB;Data Source=db;User ID=u;Password='Sup3r$ecret"
        << "The connection string has a quoted value without its closing quote (character 53).";
    // A doubled quote does not close the value. The opening quote follows the 27 characters of
    // "Provider=SQLOLEDB;Password=", so it is character 28.
    QTest::newRow("unterminated double quote, doubled quote inside")
        << "Provider=SQLOLEDB;Password=\"Sup3r\"\"$ecret;Data Source=db"
        << "The connection string has a quoted value without its closing quote (character 28).";
    // The position is the first character after the closing quote: 27 characters of prefix plus 7
    // for "Sup3r" in its quotes makes 34, so '$' is character 35.
    QTest::newRow("text after a quoted value") << "Provider=SQLOLEDB;Password=\"Sup3r\"$ecret;Data Source=db"
                                               << "The connection string has text after a quoted value "
                                                  "(character 35).";
    // The position is the start of the piece that has no '=': the 58 characters up to and
    // including "Sup3r;" put it at character 59.
    QTest::newRow("unquoted ';' in a password leaves a piece without '='")
        << "Provider=SQLOLEDB;Data Source=db;User ID=u;Password=Sup3r;$ecret"
        << "The connection string has a part without '=' (character 59).";
    // The position is the '=' itself. "Provider=SQLOLEDB;" is 18 characters and the blank is the
    // 19th, so '=' is the 20th.
    QTest::newRow("value without a key") << "Provider=SQLOLEDB; =Sup3r$ecret"
                                         << "The connection string has a value without a key (character 20).";
    // Ports 0, 65536 and "14x" all give the same message.
    QTest::newRow("port 0") << "Provider=SQLOLEDB;Data Source=db,0;User ID=u;Password=Sup3r$ecret"
                            << "The Data Source gives an invalid port number.";
    QTest::newRow("port 65536") << "Provider=SQLOLEDB;Data Source=db,65536;User ID=u;Password=Sup3r$ecret"
                                << "The Data Source gives an invalid port number.";
    // The string is padded to one past platform::maxConnectionStringLength, and the message states
    // the limit as 16384.
    QTest::newRow("longer than the cap")
        << paddedTo(QStringLiteral("Provider=SQLOLEDB;User ID=u;Password=Sup3r$ecret;Data Source="),
                    platform::maxConnectionStringLength + 1)
        << "The connection string is longer than 16384 characters.";
    QTest::newRow("port that is not a number")
        << "Provider=SQLOLEDB;Data Source=db,14x;User ID=u;Password=Sup3r$ecret"
        << "The Data Source gives an invalid port number.";
    // An instance with nothing before its backslash names no server.
    QTest::newRow("instance without a host")
        << "Provider=SQLOLEDB;Data Source=\\SQLEXPRESS;User ID=u;Password=Sup3r$ecret"
        << "The Data Source names no server.";
    QTest::newRow("unsupported ODBC driver")
        << "Provider=MSDASQL;Extended Properties=\"Driver={MySQL ODBC 8.0};Server=db;Pwd=Sup3r$ecret\""
        << "The ODBC driver \"MySQL ODBC 8.0\" is not supported: use a SQL Server, SQLite or PostgreSQL "
           "driver.";
    // MSDASQL needs either a Driver or a data source, whether given as Data Source or as DSN.
    QTest::newRow("ODBC with neither driver nor data source")
        << "Provider=MSDASQL;User ID=u;Password=Sup3r$ecret"
        << "The ODBC connection names neither a Driver nor a data source (Data Source or DSN).";
    QTest::newRow("ODBC SQLite without a file")
        << "Provider=MSDASQL;Extended Properties=\"Driver=SQLite3;Pwd=Sup3r$ecret\""
        << "The SQLite ODBC connection names no Database file.";
    QTest::newRow("ODBC PostgreSQL with a bad port")
        << "Provider=MSDASQL;Extended Properties=\"Driver=PostgreSQL;Server=pg;Port=pg;Pwd=Sup3r$ecret\""
        << "The PostgreSQL ODBC connection gives an invalid Port.";
    // An error inside Extended Properties is prefixed with that key's name. Its position counts
    // within the inner string: '{' follows "Driver=", so it is character 8.
    QTest::newRow("ODBC braced value without its closing brace")
        << "Provider=MSDASQL;Extended Properties=\"Driver={FreeTDS;Pwd=Sup3r$ecret\""
        << "Extended Properties: The ODBC connection string has a braced value without its closing brace "
           "(character 8).";
    // Trusted_Connection is refused inside Extended Properties too, with the same message as the
    // outer key.
    QTest::newRow("ODBC SQL Server with Trusted_Connection")
        << "Provider=MSDASQL;Extended Properties=\"Driver={ODBC Driver 17 for SQL Server};Server=db;"
           "Trusted_Connection=Yes\";Password=Sup3r$ecret"
        << "Windows log-on (Integrated Security) is not available here: the data-link file must give a User "
           "ID "
           "and a Password.";
}

void TestInitStrings::refusesWithClearErrorWithoutPassword()
{
    QFETCH(QString, initString);
    QFETCH(QString, expectedError);

    QString error;
    // Every row must fail, and the base folder plays no part in that.
    QVERIFY(!platform::parseInitString(initString, QStringLiteral("/base"), &error));
    QCOMPARE(error, expectedError);
    verifyErrorHidesPassword(error);
}

// When the ODBC Driver 18 for SQL Server is registered next to FreeTDS, it is chosen. SERVER keeps
// "host,port" and instance forms unsplit, TDS_Version is dropped, and Encrypt is always written.
void TestInitStrings::usesMicrosoftDriverOnlyWhenRegistered_data()
{
    QTest::addColumn<QString>("initString");
    QTest::addColumn<QString>("databaseName");

    // Older providers get Encrypt=no unless the string asks for encryption.
    QTest::newRow("host; older providers did not encrypt")
        << "Provider=SQLOLEDB.1;Data Source=db;Initial Catalog=Velora;User ID=u;Password=p"
        << "DRIVER={ODBC Driver 18 for SQL Server};SERVER=db;DATABASE=Velora;UID=u;PWD=p;Encrypt=no";
    QTest::newRow("host,port")
        << "Provider=SQLNCLI11;Data Source=db,14330;User ID=u;Password=p"
        << "DRIVER={ODBC Driver 18 for SQL Server};SERVER=db,14330;UID=u;PWD=p;Encrypt=no";
    QTest::newRow("named instance")
        << "Provider=MSOLEDBSQL;Data Source=db\\SQLEXPRESS;User ID=u;Password=p"
        << "DRIVER={ODBC Driver 18 for SQL Server};SERVER=db\\SQLEXPRESS;UID=u;PWD=p;Encrypt=no";
    // "Use Encryption for Data=True" turns Encrypt to yes.
    QTest::newRow("encryption asked for")
        << "Provider=SQLOLEDB;Data Source=db;User ID=u;Password=p;Use Encryption for Data=True"
        << "DRIVER={ODBC Driver 18 for SQL Server};SERVER=db;UID=u;PWD=p;Encrypt=yes";
    // MSOLEDBSQL19 gives Encrypt=yes without being asked, and "Trust Server Certificate=True" adds
    // TrustServerCertificate=yes.
    QTest::newRow("MSOLEDBSQL19 encrypts by default; certificate trusted")
        << "Provider=MSOLEDBSQL19;Data Source=db;User ID=u;Password=p;Trust Server Certificate=True"
        << "DRIVER={ODBC Driver 18 for SQL "
           "Server};SERVER=db;UID=u;PWD=p;Encrypt=yes;TrustServerCertificate=yes";
}

void TestInitStrings::usesMicrosoftDriverOnlyWhenRegistered()
{
    QFETCH(QString, initString);
    QFETCH(QString, databaseName);

    // Uses its own path, so this driver list stays apart from the FreeTDS-only one.
    const OdbcDriverList drivers(
        m_dir.filePath(QStringLiteral("microsoft")),
        {QStringLiteral("FreeTDS"), QStringLiteral("ODBC Driver 18 for SQL Server")});
    QString error;
    const auto target = platform::parseInitString(initString, QString(), &error);
    QVERIFY2(target, qPrintable(error));
    QCOMPARE(target->qtDriver, QStringLiteral("QODBC"));
    QCOMPARE(target->databaseName, databaseName);
}

void TestInitStrings::odbcStringsReachFreeTds_data()
{
    QTest::addColumn<QString>("initString");

    // Port 1 on the loopback refuses at once: reaching FreeTDS's own error proves the string was taken whole.
    QTest::newRow("SQL Server provider, password with ODBC specials")
        << "Provider=SQLOLEDB.1;Data Source=127.0.0.1,1;Initial Catalog=Velora;User ID=sa;Password='p;w}{d'";
    QTest::newRow("ODBC FreeTDS driver")
        << "Provider=MSDASQL;User ID=sa;Password=pw;"
           "Extended Properties=\"Driver={FreeTDS};Server=127.0.0.1;Port=1\"";
    QTest::newRow("ODBC data source") << "Provider=MSDASQL.1;Data Source=VeloraTest;User ID=sa;Password=pw";
    QTest::newRow("ODBC data source with a server of its own")
        << "Provider=MSDASQL.1;Extended Properties='DSN=VeloraTest;Server=127.0.0.1';User ID=sa;Password=pw";
}

// A live check: the string is handed to QODBC, and the error text shows which driver was reached.
void TestInitStrings::odbcStringsReachFreeTds()
{
    QFETCH(QString, initString);

    if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QODBC")))
        QSKIP("Qt's ODBC driver is not installed");
    const OdbcDriverList drivers(m_dir.filePath(QStringLiteral("freetds-only")), {QStringLiteral("FreeTDS")});
    // Writes a user data source named VeloraTest that points FreeTDS at the loopback on port 1.
    // ODBCINI makes unixODBC read it, so the DSN rows resolve there.
    const QString userDsns = m_dir.filePath(QStringLiteral("odbc.ini"));
    QVERIFY(
        writeBytes(userDsns, "[VeloraTest]\nDriver=FreeTDS\nServer=127.0.0.1\nPort=1\nTDS_Version=7.4\n"));
    qputenv("ODBCINI", QFile::encodeName(userDsns));

    QString error;
    const auto target = platform::parseInitString(initString, QString(), &error);
    QVERIFY2(target, qPrintable(error));
    QString text;
    {
        // Kept inside a block so the handle is gone before removeDatabase, which Qt warns about
        // when the connection is still in use.
        QSqlDatabase db = QSqlDatabase::addDatabase(target->qtDriver, QStringLiteral("reach"));
        db.setDatabaseName(target->databaseName);
        // Port 1 refuses the connection, so the open must fail. The error text is what gets
        // checked.
        QVERIFY(!db.open());
        text = db.lastError().text();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("reach"));
    // Unset here so that later code does not read the temporary data-source file.
    qunsetenv("ODBCINI");
    // This is the driver manager's message when it cannot load the driver library, so the test
    // skips rather than fails.
    if (text.contains(QStringLiteral("Can't open lib")))
        QSKIP("FreeTDS is not installed");
    // Only text tagged by FreeTDS shows that the whole string reached the driver.
    QVERIFY2(text.contains(QStringLiteral("[FreeTDS]")), qPrintable(text));
}

// Runs the tests without a GUI application object.
QTEST_GUILESS_MAIN(TestInitStrings)
#include "tst_initstrings.moc"
