// velora-demodb: lays out a demo folder for the programs, or creates the Velora tables (optionally with demo
// rows) in a SQLite or PostgreSQL database, or writes the SQL Server script of those tables, or the picture
// the board shows for a consultant who has none.

#include "DemoDatabase.h"
#include "DemoFolder.h"
#include "Pictures.h"
#include "Schema.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QSqlDatabase>
#include <QSqlError>
#include <QTextStream>

namespace {

QTextStream& out()
{
    // One shared stream for standard output, created on first use.
    static QTextStream stream(stdout);
    return stream;
}

int fail(const QString& message)
{
    // Every failure is reported with the tool's name and gives exit code 1.
    QTextStream(stderr) << "velora-demodb: " << message << Qt::endl;
    return 1;
}

void reportCreated(const QStringList& paths)
{
    for (const QString& path : paths)
        out() << QDir::toNativeSeparators(path) << Qt::endl;
}

int buildInto(QSqlDatabase& db, demodb::Content content)
{
    // A failed open is reported with the driver's error text; the build runs only on an open
    // connection, which is closed afterwards.
    if (!db.open())
        return fail(db.lastError().text());
    QString error;
    const bool built = demodb::buildDatabase(db, content, &error);
    db.close();
    return built ? 0 : fail(error);
}

int createSqlite(const QString& path, demodb::Content content, const QString& gallery)
{
    // Refuses to touch an existing file, so only a database it created itself is ever removed on
    // failure.
    if (QFileInfo::exists(path))
        return fail(QStringLiteral("%1 already exists").arg(QDir::toNativeSeparators(path)));
    int result = 0;
    {
        // The scope ends the connection handle before removeDatabase is called for the name
        // "target".
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("target"));
        db.setDatabaseName(path);
        result = buildInto(db, content);
    }
    QSqlDatabase::removeDatabase(QStringLiteral("target"));
    if (result != 0) {
        // A failed build leaves no partial database behind.
        QFile::remove(path);
        return result;
    }
    QStringList created{QFileInfo(path).absoluteFilePath()};
    QString error;
    // An empty gallery means no pictures are written. The database is listed even when the
    // pictures fail, because it exists by then.
    const bool pictures = gallery.isEmpty() || demodb::writeConsultantPictures(gallery, &created, &error);
    reportCreated(created);
    return pictures ? 0 : fail(error);
}

// Takes a libpq-style "host=.. port=.. dbname=.. user=.. password=.." string.
int createPostgres(const QString& connectionInfo, demodb::Content content)
{
    int result = 0;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("target"));
        // Settings are split on spaces, and each is split at its first '=', so a value may itself
        // contain '='.
        for (const QString& pair : connectionInfo.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            const QString name = pair.section(QLatin1Char('='), 0, 0).trimmed().toLower();
            const QString value = pair.section(QLatin1Char('='), 1).trimmed();
            if (name == QLatin1String("host"))
                db.setHostName(value);
            else if (name == QLatin1String("port"))
                db.setPort(value.toInt());
            else if (name == QLatin1String("dbname"))
                db.setDatabaseName(value);
            else if (name == QLatin1String("user"))
                db.setUserName(value);
            else if (name == QLatin1String("password"))
                db.setPassword(value);
            else
                return fail(QStringLiteral("unknown connection setting '%1'").arg(name));
        }
        result = buildInto(db, content);
    }
    QSqlDatabase::removeDatabase(QStringLiteral("target"));
    return result;
}

int writeSqlServerScript(const QString& path)
{
    QFile file(path);
    // Unlike the other actions, this one overwrites an existing script.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
        return fail(
            QStringLiteral("cannot write %1: %2").arg(QDir::toNativeSeparators(path), file.errorString()));
    file.write(demodb::sqlServerScript().toUtf8());
    if (!file.flush())
        return fail(
            QStringLiteral("cannot write %1: %2").arg(QDir::toNativeSeparators(path), file.errorString()));
    reportCreated({QFileInfo(path).absoluteFilePath()});
    return 0;
}

int writeFallbackPicture(const QString& path)
{
    QStringList created;
    QString error;
    const bool written = demodb::saveBitmapIfAbsent(demodb::silhouettePicture(), path, &created, &error);
    reportCreated(created);
    return written ? 0 : fail(error);
}

// Handler that was installed before this tool's own; messages that are not filtered out are passed
// on to it.
QtMessageHandler qtMessageHandler = nullptr;

// Qt warns when the session has no runtime folder, as under sudo; this tool keeps nothing there.
void withoutRuntimeFolderWarning(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    // Drops only this one warning; every other message goes on to the previous handler or, when
    // there is none, to standard error.
    if (message.startsWith(QLatin1String("QStandardPaths: XDG_RUNTIME_DIR not set")))
        return;
    if (qtMessageHandler)
        qtMessageHandler(type, context, message);
    else
        QTextStream(stderr) << message << Qt::endl;
}

} // namespace

int main(int argc, char* argv[])
{
    // Pictures are drawn off screen; a command-line tool must not need a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Installed before the application object is built, so warnings raised while it starts are
    // filtered too.
    qtMessageHandler = qInstallMessageHandler(withoutRuntimeFolderWarning);
    QGuiApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("velora-demodb"));
    QCoreApplication::setApplicationVersion(QStringLiteral(VELORA_VERSION));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Lays out a demo folder for the Velora programs, or creates Velora demo and test databases."));
    // The help and version options of the other two programs; none for Qt's own options.
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Displays this help."));
    parser.addOption(help);
    const QCommandLineOption version = parser.addVersionOption();
    const QCommandLineOption layout(QStringLiteral("layout"),
                                    QStringLiteral("Lay out a demo folder; existing files are kept."),
                                    QStringLiteral("DIR"));
    const QCommandLineOption sqlite(QStringLiteral("sqlite"), QStringLiteral("Create a new SQLite database."),
                                    QStringLiteral("FILE"));
    const QCommandLineOption postgres(
        QStringLiteral("postgres"),
        QStringLiteral("Create the tables in an existing PostgreSQL database, named by SETTINGS as in "
                       "\"host=.. port=.. dbname=.. user=..\"."),
        QStringLiteral("SETTINGS"));
    const QCommandLineOption script(QStringLiteral("sqlserver-script"),
                                    QStringLiteral("Write the SQL Server script of the tables."),
                                    QStringLiteral("FILE"));
    const QCommandLineOption fallbackPicture(
        QStringLiteral("fallback-picture"),
        QStringLiteral("Write the picture shown for a consultant who has none; an existing file is kept."),
        QStringLiteral("FILE"));
    const QCommandLineOption demo(QStringLiteral("demo"), QStringLiteral("Fill the tables with demo rows."));
    const QCommandLineOption gallery(QStringLiteral("gallery"),
                                     QStringLiteral("With --sqlite: write the consultants' pictures there."),
                                     QStringLiteral("DIR"));
    parser.addOptions({layout, sqlite, postgres, script, fallbackPicture, demo, gallery});
    // parse is used instead of process, so help, version and errors are handled here; a usage
    // error exits with 2, apart from the 1 of a failed action.
    if (!parser.parse(QCoreApplication::arguments())) {
        QTextStream(stderr) << "velora-demodb: " << parser.errorText() << "\n\n" << parser.helpText();
        return 2;
    }
    if (parser.isSet(help)) {
        out() << parser.helpText();
        return 0;
    }
    if (parser.isSet(version)) {
        out() << QCoreApplication::applicationName() << ' ' << QCoreApplication::applicationVersion() << '\n';
        return 0;
    }

    // Each action option counts once, and exactly one must be given; --demo and --gallery only
    // modify an action.
    const int actions = int(parser.isSet(layout)) + int(parser.isSet(sqlite)) + int(parser.isSet(postgres)) +
                        int(parser.isSet(script)) + int(parser.isSet(fallbackPicture));
    if (actions != 1)
        return fail(QStringLiteral(
            "give exactly one of --layout, --sqlite, --postgres, --sqlserver-script, --fallback-picture"));
    // The choice of demo rows matters only to --sqlite and --postgres.
    const demodb::Content content = parser.isSet(demo) ? demodb::Content::Demo : demodb::Content::Tables;

    if (parser.isSet(layout)) {
        QStringList created;
        QString error;
        const bool laidOut = demodb::layOutDemoFolder(parser.value(layout), &created, &error);
        reportCreated(created);
        return laidOut ? 0 : fail(error);
    }
    if (parser.isSet(sqlite))
        return createSqlite(parser.value(sqlite), content, parser.value(gallery));
    if (parser.isSet(postgres))
        return createPostgres(parser.value(postgres), content);
    if (parser.isSet(fallbackPicture))
        return writeFallbackPicture(parser.value(fallbackPicture));
    // Only --sqlserver-script can be left, since exactly one action is set.
    return writeSqlServerScript(parser.value(script));
}
