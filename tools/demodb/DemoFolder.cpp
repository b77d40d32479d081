/*
 * Lays out a folder the programs can run from. It creates the SQLite demo database, the data-link
 * file, three settings files, the consultants' pictures and the fallback picture, in that order,
 * and stops at the first failure. Each step skips a file that already exists and adds each file it
 * creates to the caller's list. The database is built under a temporary name so that an existing
 * file can only be a finished one. Errors are reported as text through an optional out-parameter.
 */
#include "DemoFolder.h"

#include "DemoContent.h"
#include "DemoDatabase.h"
#include "Pictures.h"

#include "platform/DataLink.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QUuid>

namespace demodb {

namespace {

// The error out-parameter is optional throughout; with a null pointer the text is dropped.
void setError(QString* error, const QString& text)
{
    if (error)
        *error = text;
}

// Builds under a temporary name and renames, so a failed run never leaves a half-filled database
// that a later run would then keep.
bool createDemoDatabase(const QString& path, QString* error)
{
    const QString partial = path + QStringLiteral(".partial");
    // Clears a leftover from an earlier run that failed before it could clean up.
    QFile::remove(partial);
    // A fresh connection name keeps this connection from clashing with any other in the process.
    const QString connectionName =
        QStringLiteral("demodb-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    bool built = false;
    {
        // The scope ends the QSqlDatabase handle before removeDatabase, which expects no handle to
        // the connection to be left.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName);
        db.setDatabaseName(partial);
        if (db.open())
            built = buildDatabase(db, Content::Demo, error);
        else
            setError(error, db.lastError().text());
        db.close();
    }
    QSqlDatabase::removeDatabase(connectionName);
    // QFile::rename does not replace an existing file, so a path that appeared meanwhile makes the
    // build fail.
    if (built && QFile::rename(partial, path))
        return true;
    // When the build itself failed, the error text was already set by the open or by
    // buildDatabase.
    if (built)
        setError(error, QStringLiteral("Cannot create %1").arg(QDir::toNativeSeparators(path)));
    // Every failing path removes the temporary file.
    QFile::remove(partial);
    return false;
}

bool writeTextIfAbsent(const QString& path, const QString& text, QStringList* created, QString* error)
{
    QFile file(path);
    // NewOnly refuses to open a file that exists; an existing file then counts as success, is left
    // as it is and is not listed.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        if (file.exists())
            return true;
        setError(
            error,
            QStringLiteral("Cannot write %1: %2").arg(QDir::toNativeSeparators(path), file.errorString()));
        return false;
    }
    const QByteArray bytes = text.toUtf8();
    // A short write or failed flush removes the file, so the next run writes it anew instead of
    // keeping a broken one.
    if (file.write(bytes) != bytes.size() || !file.flush()) {
        setError(
            error,
            QStringLiteral("Cannot write %1: %2").arg(QDir::toNativeSeparators(path), file.errorString()));
        file.remove();
        return false;
    }
    // created must not be null here; layOutDemoFolder supplies a list of its own when the caller
    // passes none.
    created->append(path);
    return true;
}

QString demoInitString()
{
    // The database is named by its file name alone, with no folder.
    return QStringLiteral("Provider=MSDASQL.1;Persist Security Info=False;"
                          "Extended Properties=\"Driver=SQLite3 ODBC Driver;Database=%1\"")
        .arg(QLatin1String(kDemoDatabaseFile));
}

} // namespace

bool layOutDemoFolder(const QString& folder, QStringList* created, QString* error)
{
    QStringList ignored;
    // Without a list from the caller, paths are collected into a local list and discarded.
    if (!created)
        created = &ignored;
    const QDir dir(folder);
    // mkpath also succeeds when the folder already exists.
    if (!QDir().mkpath(dir.absolutePath())) {
        setError(error, QStringLiteral("Cannot create the folder %1").arg(QDir::toNativeSeparators(folder)));
        return false;
    }

    const QString database = dir.absoluteFilePath(QLatin1String(kDemoDatabaseFile));
    // An existing database file is kept, since a build only ever leaves a completed one at this
    // path.
    if (!QFileInfo::exists(database)) {
        if (!createDemoDatabase(database, error))
            return false;
        created->append(database);
    }

    const QString dataLink = dir.absoluteFilePath(platform::dataLinkFileName);
    if (!QFileInfo::exists(dataLink)) {
        if (!platform::writeDataLinkFile(dataLink, demoInitString(), error))
            return false;
        created->append(dataLink);
    }

    const QString companySettings = QStringLiteral("[USERID]\nUser=demo\n\n"
                                                   "[SELENTITY]\nEntity=VELORA\n\n"
                                                   "[SELCOMPANY]\nCompany=%1\n")
                                        .arg(QLatin1String(kDemoCompany));
    if (!writeTextIfAbsent(dir.absoluteFilePath(QLatin1String(kCompanySettingsFile)), companySettings,
                           created, error))
        return false;

    const QString gallery = dir.absoluteFilePath(QLatin1String(kGalleryFolder));
    // The gallery home is written with native separators and a trailing separator.
    const QString gallerySettings = QStringLiteral("[ZRVELORA GALLERY]\nZRVLGALLERYHOME=%1\n")
                                        .arg(QDir::toNativeSeparators(gallery + QLatin1Char('/')));
    if (!writeTextIfAbsent(dir.absoluteFilePath(QLatin1String(kGallerySettingsFile)), gallerySettings,
                           created, error))
        return false;

    // A mail server of one's own on this machine receives the demo's mails (see README).
    const QString mailSettings = QStringLiteral("[MAIL]\nAccounts=Demo\nDefault=Demo\n\n"
                                                "[ACCOUNT Demo]\nAddress=kanban@velora.example\n"
                                                "Server=127.0.0.1\nPort=8025\nSecurity=NONE\n");
    if (!writeTextIfAbsent(dir.absoluteFilePath(QLatin1String(kMailSettingsFile)), mailSettings, created,
                           error))
        return false;

    // Pictures come last; on failure, the files already created stay in place and stay listed.
    return writeConsultantPictures(gallery, created, error) &&
           saveBitmapIfAbsent(silhouettePicture(), dir.absoluteFilePath(QLatin1String(kFallbackPicture)),
                              created, error);
}

} // namespace demodb
