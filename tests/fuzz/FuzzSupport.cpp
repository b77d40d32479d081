/*
 * Shared helpers for fuzz targets: require aborts with the broken property's name so the fuzzer
 * records a crash. Input bytes become UTF-8 text or a file in one temporary folder kept for the
 * whole process, and requireUsableTarget checks a parsed connection target per Qt driver.
 */
#include "FuzzSupport.h"

#include "platform/ConnectionStringSyntax.h"
#include "platform/DataLink.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

namespace fuzz {

void require(bool holds, const char* property)
{
    if (holds)
        return;
    std::fprintf(stderr, "Property broken: %s\n", property);
    std::abort();
}

QString textOf(const uint8_t* data, size_t size)
{
    return QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
}

QString scratchPath(const QString& name)
{
    // Static, so every call shares one folder, made on first use and removed at exit.
    static const QTemporaryDir folder;
    require(folder.isValid(), "a scratch folder can be made");
    return folder.filePath(name);
}

void writeInput(const QString& path, const uint8_t* data, size_t size)
{
    QFile file(path);
    require(file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
                file.write(reinterpret_cast<const char*>(data), qint64(size)) == qint64(size),
            "the input can be written to a scratch file");
}

void requireUsableTarget(const platform::ConnectionTarget& target)
{
    if (target.qtDriver == u"QODBC") {
        // QODBC puts "DSN=" before a string in which it finds neither "DRIVER=" nor "SERVER=".
        const bool named = target.databaseName.contains(u"DRIVER=", Qt::CaseInsensitive) ||
                           target.databaseName.contains(u"SERVER=", Qt::CaseInsensitive);
        // Rebuilds the string as QODBC would pass it, so the check covers what the driver actually
        // receives.
        const QString handed = named ? target.databaseName : QStringLiteral("DSN=") + target.databaseName;
        require(platform::parseOdbcString(handed, nullptr).has_value(),
                "the string handed to the ODBC driver follows the ODBC rules");
    } else if (target.qtDriver == u"QSQLITE") {
        require(QDir::isAbsolutePath(target.databaseName), "a SQLite file is named by its full path");
    } else {
        // Any other driver name breaks the property.
        require(target.qtDriver == u"QPSQL", "the Qt driver is QODBC, QSQLITE or QPSQL");
    }
}

} // namespace fuzz
