/*
 * Turns an ADO connection string or a data-link file into a ConnectionTarget for one of the Qt SQL
 * drivers, and writes such files back. resolveConnectionString either reads the named file or
 * passes the text to parseInitString. readDataLinkFile caps the size, picks the encoding and takes
 * the line after "[oledb]". parseInitString splits the text with parseOleDbString and dispatches
 * on the Provider: SQL Server providers go to sqlServerTarget, MSDASQL to odbcProviderTarget,
 * which reads Extended Properties as an ODBC string. For QODBC the credentials end up inside
 * databaseName, quoted by appendOdbc. writeDataLinkFile refuses any string that unwritableReason
 * says initStringIn would not read back.
 */
#include "DataLink.h"

#include "ConnectionStringSyntax.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStringDecoder>
#include <QStringEncoder>

namespace platform {

// Error texts never quote a value: any of them could be, or hold part of, the password.

namespace {

// Written by writeDataLinkFile as the second line; it starts with ';', so initStringIn skips it
// when the file is read back.
const QString commentLine = QStringLiteral("; Everything after this line is an OLE DB initstring");
// Looked up in odbcinst.ini; when it is not registered there, sqlServerTarget falls back to
// FreeTDS.
const QString microsoftOdbcDriver = QStringLiteral("ODBC Driver 18 for SQL Server");
// Becomes the target port only when the Data Source gives neither a port nor an instance.
constexpr int sqlServerDefaultPort = 1433;

// Returns nullopt so that any function returning an optional can end with return failure(...);
// error may be null, and the text is then dropped.
std::nullopt_t failure(QString* error, const QString& text)
{
    if (error)
        *error = text;
    return std::nullopt;
}

// Trimmed and case-insensitive; "sspi" counts because Integrated Security=SSPI asks for Windows
// log-on. Anything else, the empty string included, counts as no.
bool isYes(const QString& value)
{
    const QString v = value.trimmed();
    return v.compare(u"true", Qt::CaseInsensitive) == 0 || v.compare(u"yes", Qt::CaseInsensitive) == 0 ||
           v.compare(u"sspi", Qt::CaseInsensitive) == 0;
}

// Either the OLE DB or the ODBC spelling of the switch is enough to refuse the connection.
bool asksForWindowsLogOn(const ConnectionPairs& pairs)
{
    return isYes(pairs.value({u"Integrated Security"})) || isYes(pairs.value({u"Trusted_Connection"}));
}

QString windowsLogOnError()
{
    return QStringLiteral(
        "Windows log-on (Integrated Security) is not available here: the data-link file must "
        "give a User ID and a Password.");
}

// Accepts only a whole decimal number from 1 to 65535 after trimming: "0", "70000", "14x" and ""
// all give nothing.
std::optional<int> parsePort(const QString& text)
{
    bool ok = false;
    const int port = text.trimmed().toInt(&ok);
    if (!ok || port < 1 || port > 65535)
        return std::nullopt;
    return port;
}

// unixODBC finds its driver list through the same variables.
QString odbcInstIniPath()
{
    // The defaults give /etc/odbcinst.ini; an absolute ODBCINSTINI is used as it stands, because
    // QDir::filePath returns an absolute name unchanged.
    const QString folder = qEnvironmentVariable("ODBCSYSINI", QStringLiteral("/etc"));
    const QString file = qEnvironmentVariable("ODBCINSTINI", QStringLiteral("odbcinst.ini"));
    return QDir(folder).filePath(file);
}

// Looks only for a "[name]" section header line, without regard to case; a missing or unreadable
// file counts as not registered.
bool odbcDriverRegistered(const QString& driverName)
{
    QFile file(odbcInstIniPath());
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    const QString section = u'[' + driverName + u']';
    while (!file.atEnd()) {
        if (QString::fromUtf8(file.readLine()).trimmed().compare(section, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// "host", "host\instance" or "host,port", as SQL Server clients write a server.
struct ServerAddress
{
    QString host;
    QString instance;
    int port = -1;
};

// Example: "tcp:db1\SQLEXPRESS,1500" loses "tcp:", the last comma gives port 1500, and the
// backslash splits host "db1" from instance "SQLEXPRESS". Without a comma the port stays -1. "."
// and "(local)" become "localhost".
std::optional<ServerAddress> parseServerAddress(const QString& dataSource, QString* error)
{
    QString text = dataSource.trimmed();
    if (text.startsWith(u"tcp:", Qt::CaseInsensitive))
        text = text.mid(4);
    ServerAddress address;
    const qsizetype comma = text.lastIndexOf(u',');
    if (comma >= 0) {
        const auto port = parsePort(text.mid(comma + 1));
        if (!port)
            return failure(error, QStringLiteral("The Data Source gives an invalid port number."));
        address.port = *port;
        text = text.left(comma);
    }
    const qsizetype backslash = text.indexOf(u'\\');
    address.host = (backslash >= 0 ? text.left(backslash) : text).trimmed();
    if (backslash >= 0)
        address.instance = text.mid(backslash + 1).trimmed();
    if (address.host.isEmpty())
        return failure(error, QStringLiteral("The Data Source names no server."));
    if (address.host == u"." || address.host.compare(u"(local)", Qt::CaseInsensitive) == 0)
        address.host = QStringLiteral("localhost");
    return address;
}

// Separates pairs with ';' and lets odbcValue brace any value that would otherwise be misread, so
// a password holding ';' or '}' survives.
void appendOdbc(QString& text, const QString& key, const QString& value)
{
    if (!text.isEmpty())
        text += u';';
    text += key + u'=' + odbcValue(value);
}

// Microsoft's driver encrypts by default, the older providers did not: keep what the link asked for.
void appendMicrosoftEncryption(QString& odbc, const ConnectionPairs& init, bool encryptsByDefault)
{
    // Trace: no setting keeps the default ("yes" for MSOLEDBSQL19, "no" for the older providers);
    // "strict" stays strict; true, yes, sspi and mandatory give yes; any other non-empty text,
    // such as "false" or "optional", gives no. TrustServerCertificate is written only when the
    // link sets it.
    const QString encrypt = init.value({u"Use Encryption for Data", u"Encrypt"}).trimmed();
    QString setting = encryptsByDefault ? QStringLiteral("yes") : QStringLiteral("no");
    if (encrypt.compare(u"strict", Qt::CaseInsensitive) == 0)
        setting = QStringLiteral("strict");
    else if (isYes(encrypt) || encrypt.compare(u"mandatory", Qt::CaseInsensitive) == 0)
        setting = QStringLiteral("yes");
    else if (!encrypt.isEmpty())
        setting = QStringLiteral("no");
    appendOdbc(odbc, QStringLiteral("Encrypt"), setting);
    const QString trust = init.value({u"Trust Server Certificate", u"TrustServerCertificate"});
    if (!trust.isEmpty())
        appendOdbc(odbc, QStringLiteral("TrustServerCertificate"),
                   isYes(trust) ? QStringLiteral("yes") : QStringLiteral("no"));
}

// Builds an ODBC string for QODBC. Windows log-on and a missing Data Source or User ID are refused
// before odbcinst.ini is read.
std::optional<ConnectionTarget> sqlServerTarget(const ConnectionPairs& init, bool encryptsByDefault,
                                                QString* error)
{
    if (asksForWindowsLogOn(init))
        return failure(error, windowsLogOnError());
    const QString dataSource = init.value({u"Data Source", u"Server"});
    if (dataSource.trimmed().isEmpty())
        return failure(error, QStringLiteral("The connection string gives no Data Source (the server)."));
    const auto address = parseServerAddress(dataSource, error);
    if (!address)
        return std::nullopt;
    const QString user = init.value({u"User ID", u"UID"});
    if (user.isEmpty())
        return failure(error,
                       QStringLiteral("The connection string gives no User ID: Windows log-on is not "
                                      "available here, so the data-link file must give a User ID and a "
                                      "Password."));

    ConnectionTarget target;
    target.qtDriver = QStringLiteral("QODBC");
    target.dialect = Dialect::SqlServer;
    target.host = address->host;
    // A given port is kept; with no port and no instance the port is 1433; an instance without a
    // port gives -1, as the port is then not known here.
    target.port = address->port > 0 ? address->port : address->instance.isEmpty() ? sqlServerDefaultPort : -1;

    const bool microsoft = odbcDriverRegistered(microsoftOdbcDriver);
    QString server = address->host;
    // The registered driver takes "host,port", while FreeTDS gets the port as a separate PORT key
    // below. An instance is written only when no port is given, so "db1\SQLEXPRESS,1500" becomes
    // "db1,1500" or "db1" plus PORT=1500.
    if (address->port > 0 && microsoft)
        server += u',' + QString::number(address->port);
    else if (address->port < 0 && !address->instance.isEmpty())
        server += u'\\' + address->instance;

    QString odbc =
        QStringLiteral("DRIVER={%1}").arg(microsoft ? microsoftOdbcDriver : QStringLiteral("FreeTDS"));
    appendOdbc(odbc, QStringLiteral("SERVER"), server);
    // Without the registered driver even a plain "db1" gets PORT=1433, taken from target.port.
    if (!microsoft && target.port > 0)
        appendOdbc(odbc, QStringLiteral("PORT"), QString::number(target.port));
    const QString database = init.value({u"Initial Catalog", u"Database"});
    if (!database.isEmpty())
        appendOdbc(odbc, QStringLiteral("DATABASE"), database);
    appendOdbc(odbc, QStringLiteral("UID"), user);
    // PWD is written even when empty; the target's userName and password stay empty, as DataLink.h
    // requires for QODBC.
    appendOdbc(odbc, QStringLiteral("PWD"), init.value({u"Password", u"PWD"}));
    if (microsoft)
        appendMicrosoftEncryption(odbc, init, encryptsByDefault);
    else
        appendOdbc(odbc, QStringLiteral("TDS_Version"), QStringLiteral("7.4"));
    target.databaseName = odbc;
    return target;
}

// Credentials may sit in the ODBC string or beside it in the initialisation string.
struct Credentials
{
    QString user;
    QString password;
};

// The ODBC spellings win; the initialisation string fills in only what the ODBC string leaves
// empty.
Credentials odbcCredentials(const ConnectionPairs& init, const ConnectionPairs& odbc)
{
    Credentials credentials{odbc.value({u"UID", u"User", u"Username"}), odbc.value({u"PWD", u"Password"})};
    if (credentials.user.isEmpty())
        credentials.user = init.value({u"User ID", u"UID"});
    if (credentials.password.isEmpty())
        credentials.password = init.value({u"Password", u"PWD"});
    return credentials;
}

// The ODBC keys that rebuildOdbc drops, because odbcCredentials has already taken their values.
bool isCredentialKey(const QString& key)
{
    for (const QStringView name : {u"UID", u"User", u"Username", u"PWD", u"Password"}) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// The ODBC string again, without `skipKey` and the credentials, which are appended once, quoted.
QString rebuildOdbc(QString odbc, const ConnectionPairs& pairs, QStringView skipKey,
                    const Credentials& credentials)
{
    // Pairs keep the order parseOdbcString gave them. The credentials go last, so each appears
    // once whatever spelling or repeats the input used.
    for (const auto& pair : pairs.pairs()) {
        if (pair.key.compare(skipKey, Qt::CaseInsensitive) != 0 && !isCredentialKey(pair.key))
            appendOdbc(odbc, pair.key, pair.value);
    }
    if (!credentials.user.isEmpty())
        appendOdbc(odbc, QStringLiteral("UID"), credentials.user);
    if (!credentials.password.isEmpty())
        appendOdbc(odbc, QStringLiteral("PWD"), credentials.password);
    return odbc;
}

// A relative Database is resolved against baseFolder and an absolute one is kept; cleanPath folds
// "." and "..", so "../data/app.db" under /opt/app gives /opt/data/app.db.
std::optional<ConnectionTarget> sqliteTarget(const ConnectionPairs& odbc, const QString& baseFolder,
                                             QString* error)
{
    const QString file = odbc.value({u"Database"}).trimmed();
    if (file.isEmpty())
        return failure(error, QStringLiteral("The SQLite ODBC connection names no Database file."));
    ConnectionTarget target;
    target.qtDriver = QStringLiteral("QSQLITE");
    target.dialect = Dialect::Sqlite;
    target.databaseName = QDir::cleanPath(QDir(baseFolder).absoluteFilePath(file));
    return target;
}

// QPSQL takes host, port, database and credentials as separate fields, so no ODBC string is built.
// Without a Port the target keeps -1.
std::optional<ConnectionTarget> postgresTarget(const ConnectionPairs& init, const ConnectionPairs& odbc,
                                               QString* error)
{
    ConnectionTarget target;
    target.qtDriver = QStringLiteral("QPSQL");
    target.dialect = Dialect::Postgres;
    target.host = odbc.value({u"Server", u"Servername"}).trimmed();
    const QString port = odbc.value({u"Port"});
    if (!port.trimmed().isEmpty()) {
        const auto number = parsePort(port);
        if (!number)
            return failure(error, QStringLiteral("The PostgreSQL ODBC connection gives an invalid Port."));
        target.port = *number;
    }
    target.databaseName = odbc.value({u"Database"}).trimmed();
    const Credentials credentials = odbcCredentials(init, odbc);
    target.userName = credentials.user;
    target.password = credentials.password;
    return target;
}

// A case-insensitive substring test: "FreeTDS" and the driver named in microsoftOdbcDriver both
// pass.
bool looksLikeSqlServerDriver(const QString& driver)
{
    return driver.contains(u"SQL Server", Qt::CaseInsensitive) ||
           driver.contains(u"TDS", Qt::CaseInsensitive);
}

// Extended Properties holds the ODBC string. SQLite and PostgreSQL drivers are chosen by a
// substring of Driver and skip the Windows log-on check. Anything else must be SQL Server, reached
// either through a Driver or through a DSN.
std::optional<ConnectionTarget> odbcProviderTarget(const ConnectionPairs& init, const QString& baseFolder,
                                                   QString* error)
{
    QString syntaxError;
    const auto odbc = parseOdbcString(init.value({u"Extended Properties"}), &syntaxError);
    if (!odbc)
        return failure(error, QStringLiteral("Extended Properties: ") + syntaxError);
    const QString driver = odbc->value({u"Driver"}).trimmed();
    if (driver.contains(u"SQLite", Qt::CaseInsensitive))
        return sqliteTarget(*odbc, baseFolder, error);
    if (driver.contains(u"PostgreSQL", Qt::CaseInsensitive) ||
        driver.contains(u"psqlODBC", Qt::CaseInsensitive))
        return postgresTarget(init, *odbc, error);

    if (asksForWindowsLogOn(init) || asksForWindowsLogOn(*odbc))
        return failure(error, windowsLogOnError());
    ConnectionTarget target;
    target.qtDriver = QStringLiteral("QODBC");
    target.dialect = Dialect::SqlServer;
    const Credentials credentials = odbcCredentials(init, *odbc);
    if (!driver.isEmpty()) {
        if (!looksLikeSqlServerDriver(driver))
            return failure(error, QStringLiteral("The ODBC driver \"%1\" is not supported: use a SQL Server, "
                                                 "SQLite or PostgreSQL driver.")
                                      .arg(driver));
        QString braced = driver;
        braced.replace(u'}', QStringLiteral("}}"));
        // The driver name goes back in braces with each '}' doubled, and the Driver pair itself is
        // skipped so it is not written twice.
        target.databaseName =
            rebuildOdbc(QStringLiteral("DRIVER={%1}").arg(braced), *odbc, u"Driver", credentials);
        return target;
    }
    // A DSN key in the ODBC string wins over the Data Source of the initialisation string.
    const QString dsn = odbc->contains(u"DSN") ? odbc->value({u"DSN"}) : init.value({u"Data Source"});
    if (dsn.trimmed().isEmpty())
        return failure(error, QStringLiteral("The ODBC connection names neither a Driver nor a data source "
                                             "(Data Source or DSN)."));
    // Example: DSN "Sales" with user "u" and password "p" gives "DSN=Sales;UID=u;PWD=p"; the four
    // characters of "DSN=" are then removed below, so QODBC does not write them twice.
    QString dsnString =
        rebuildOdbc(QStringLiteral("DSN=") + odbcValue(dsn.trimmed()), *odbc, u"DSN", credentials);
    // QODBC puts "DSN=" itself before a string in which it finds neither "DRIVER=" nor "SERVER=".
    if (!dsnString.contains(u"DRIVER=", Qt::CaseInsensitive) &&
        !dsnString.contains(u"SERVER=", Qt::CaseInsensitive))
        dsnString.remove(0, 4);
    target.databaseName = dsnString;
    return target;
}

// Anchored and case-insensitive, with an optional ".digits" version: "SQLOLEDB.1" matches
// SQLOLEDB, but "MSOLEDBSQL19" does not match MSOLEDBSQL. namesPattern is regular-expression
// syntax, with '|' separating the names.
bool matchesProvider(const QString& provider, const QString& namesPattern)
{
    const QRegularExpression pattern(QStringLiteral("^(%1)(\\.\\d+)?$").arg(namesPattern),
                                     QRegularExpression::CaseInsensitiveOption);
    return pattern.match(provider).hasMatch();
}

// A UTF-16 byte-order mark picks that byte order; a UTF-8 mark is only skipped; without a mark the
// text is read as UTF-8. The stateless decoder flags invalid input, which ok reports as false.
QString decodeDataLinkText(const QByteArray& bytes, bool* ok)
{
    auto encoding = QStringConverter::Utf8;
    qsizetype skip = 0;
    if (bytes.startsWith("\xFF\xFE")) {
        encoding = QStringConverter::Utf16LE;
        skip = 2;
    } else if (bytes.startsWith("\xFE\xFF")) {
        encoding = QStringConverter::Utf16BE;
        skip = 2;
    } else if (bytes.startsWith("\xEF\xBB\xBF")) {
        skip = 3;
    }
    QStringDecoder decoder(encoding, QStringConverter::Flag::Stateless);
    const QString text = decoder.decode(QByteArrayView(bytes).sliced(skip));
    *ok = !decoder.hasError();
    return text;
}

// The line after "[oledb]" that is not a comment, without surrounding blanks; nothing without an "[oledb]".
std::optional<QString> initStringIn(const QString& text)
{
    // Lines are split on '\n' only; trimming removes the '\r' of Windows line ends.
    const QStringList lines = text.split(u'\n');
    qsizetype line = 0;
    while (line < lines.size() && lines.at(line).trimmed().compare(u"[oledb]", Qt::CaseInsensitive) != 0)
        ++line;
    if (line == lines.size())
        return std::nullopt;
    for (++line; line < lines.size(); ++line) {
        const QString initString = lines.at(line).trimmed();
        if (!initString.isEmpty() && !initString.startsWith(u';'))
            return initString;
    }
    // An "[oledb]" line with nothing usable after it gives an empty string, which parseInitString
    // then reports as empty.
    return QString();
}

QString tooLongError()
{
    return QStringLiteral("The connection string is longer than %1 characters.")
        .arg(maxConnectionStringLength);
}

// Why initStringIn would not give initString back from a written file; empty when it would.
QString unwritableReason(const QString& initString)
{
    // Each test mirrors a step of reading: initStringIn takes one trimmed line and skips empty
    // lines and lines starting with ';', and parseInitString rejects strings over the length cap.
    if (initString.contains(u'\n') || initString.contains(u'\r'))
        return QStringLiteral("A data-link file holds its connection string on one line; this one has a "
                              "line break.");
    if (initString.trimmed().isEmpty())
        return QStringLiteral("A data-link file cannot hold an empty connection string.");
    if (initString.size() > maxConnectionStringLength)
        return tooLongError();
    if (initString.trimmed() != initString)
        return QStringLiteral("A data-link file holds its connection string without blanks around it; this "
                              "one begins or ends with a blank.");
    if (initString.startsWith(u';'))
        return QStringLiteral("A data-link file cannot hold a connection string that begins with \";\": it "
                              "would be read as a comment.");
    return {};
}

} // namespace

std::optional<ConnectionTarget> parseInitString(const QString& initString, const QString& baseFolder,
                                                QString* error)
{
    // The length cap is checked before any parsing, so an overlong string is never split.
    if (initString.size() > maxConnectionStringLength)
        return failure(error, tooLongError());
    if (initString.trimmed().isEmpty())
        return failure(error, QStringLiteral("The connection string is empty."));
    const auto init = parseOleDbString(initString, error);
    if (!init)
        return std::nullopt;
    const QString provider = init->value({u"Provider"}).trimmed();
    if (provider.isEmpty())
        return failure(error, QStringLiteral("The connection string names no Provider."));
    // The older SQL Server providers did not encrypt by default and MSOLEDBSQL19 does; the flag
    // carries that into the Encrypt setting.
    if (matchesProvider(provider, QStringLiteral("SQLOLEDB|SQLNCLI|SQLNCLI10|SQLNCLI11|MSOLEDBSQL")))
        return sqlServerTarget(*init, false, error);
    if (matchesProvider(provider, QStringLiteral("MSOLEDBSQL19")))
        return sqlServerTarget(*init, true, error);
    if (matchesProvider(provider, QStringLiteral("MSDASQL")))
        return odbcProviderTarget(*init, baseFolder, error);
    return failure(error, QStringLiteral("The provider \"%1\" is not supported: use a SQL Server provider "
                                         "(SQLOLEDB, SQLNCLI11, MSOLEDBSQL) or the ODBC provider (MSDASQL).")
                              .arg(provider));
}

std::optional<ConnectionTarget> readDataLinkFile(const QString& path, QString* error)
{
    // Opening a pipe would wait for a writer that never comes.
    const QFileInfo info(path);
    if (info.exists() && !info.isFile())
        return failure(error, QStringLiteral("The data-link file \"%1\" is not a regular file.").arg(path));
    // A path that does not exist passes the test above and then fails here, with the open error in
    // the text.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return failure(
            error,
            QStringLiteral("Cannot read the data-link file \"%1\": %2.").arg(path, file.errorString()));
    // Reads one byte more than the cap, so a file over the cap can be told apart from one exactly
    // at it.
    const QByteArray bytes = file.read(maxDataLinkFileBytes + 1);
    if (file.error() != QFileDevice::NoError)
        return failure(
            error,
            QStringLiteral("Cannot read the data-link file \"%1\": %2.").arg(path, file.errorString()));
    if (bytes.size() > maxDataLinkFileBytes)
        return failure(error, QStringLiteral("The data-link file \"%1\" is too large to be a data-link file "
                                             "(over %2 KiB).")
                                  .arg(path)
                                  .arg(maxDataLinkFileBytes / 1024));

    bool decoded = false;
    const QString text = decodeDataLinkText(bytes, &decoded);
    if (!decoded)
        return failure(error,
                       QStringLiteral("The data-link file \"%1\" is neither UTF-16 text with a byte-order "
                                      "mark nor UTF-8 text.")
                           .arg(path));
    const auto initString = initStringIn(text);
    if (!initString)
        return failure(error, QStringLiteral("The data-link file \"%1\" has no [oledb] line.").arg(path));

    QString parseError;
    // A relative SQLite file is resolved against the data-link file's own folder.
    auto target = parseInitString(*initString, QFileInfo(path).absolutePath(), &parseError);
    if (!target)
        return failure(error, QStringLiteral("Data-link file \"%1\": %2").arg(path, parseError));
    return target;
}

bool writeDataLinkFile(const QString& path, const QString& initString, QString* error)
{
    // The string is checked before anything is opened, so a refused string leaves an existing file
    // untouched.
    const QString refusal = unwritableReason(initString);
    if (!refusal.isEmpty()) {
        failure(error, refusal);
        return false;
    }
    QStringEncoder encoder(QStringConverter::Utf16LE, QStringConverter::Flag::WriteBom);
    const QByteArray bytes = encoder.encode(QStringLiteral("[oledb]\r\n") + commentLine +
                                            QStringLiteral("\r\n") + initString + QStringLiteral("\r\n"));
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves the old file as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        failure(error,
                QStringLiteral("Cannot write the data-link file \"%1\": %2.").arg(path, file.errorString()));
        return false;
    }
    return true;
}

std::optional<ConnectionTarget> resolveConnectionString(const QString& connectionString, QString* error)
{
    // Only a leading "File Name=" in any case, with blanks allowed around and between the words,
    // selects a file. Anything else goes to parseInitString, with the current folder as the base.
    static const QRegularExpression fileName(QStringLiteral("^\\s*File\\s+Name\\s*="),
                                             QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = fileName.match(connectionString);
    if (!match.hasMatch())
        return parseInitString(connectionString, QDir::currentPath(), error);

    QString path = connectionString.mid(match.capturedEnd());
    // Keeps the text up to the first ';', or all of it when there is none, since left(-1) returns
    // the whole string; then one pair of matching quotes around the path is removed.
    path = path.left(path.indexOf(u';')).trimmed();
    if (path.size() >= 2 && (path.front() == u'"' || path.front() == u'\'') && path.back() == path.front())
        path = path.mid(1, path.size() - 2);
    if (path.isEmpty())
        return failure(error,
                       QStringLiteral("The connection string names no data-link file after \"File Name=\"."));
    return readDataLinkFile(path, error);
}

// Appends '/' only when it is missing, so "C:/app" and "C:/app/" both give "C:/app/".
QString dataLinkFolder(const QString& programFolder)
{
    return programFolder.endsWith(QLatin1Char('/')) ? programFolder : programFolder + QLatin1Char('/');
}

} // namespace platform
