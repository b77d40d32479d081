// The data-link file: reading any bytes, and writing then reading back a connection string.
#include "FuzzSupport.h"

#include "platform/DataLink.h"

#include <QFileInfo>

using fuzz::require;

namespace {

// Compares every field of the two targets, so a file round trip that drops or alters any single
// one of them breaks the property below.
bool sameTarget(const platform::ConnectionTarget& a, const platform::ConnectionTarget& b)
{
    return a.qtDriver == b.qtDriver && a.dialect == b.dialect && a.databaseName == b.databaseName &&
           a.host == b.host && a.port == b.port && a.userName == b.userName && a.password == b.password &&
           a.connectOptions == b.connectOptions;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Static, so each path is made once per process and every input overwrites the same two files.
    static const QString readPath = fuzz::scratchPath(QStringLiteral("read.udl"));
    static const QString writtenPath = fuzz::scratchPath(QStringLiteral("written.udl"));

    fuzz::writeInput(readPath, data, size);
    QString error;
    // Reading raw bytes must end one of two ways: a target that requireUsableTarget accepts, or an
    // error text that contains the path that was read.
    if (const auto target = platform::readDataLinkFile(readPath, &error))
        fuzz::requireUsableTarget(*target);
    else
        require(error.contains(readPath), "an unusable data-link file is named in its error");

    // What is written is read back as the string itself would be parsed.
    const QString initString = fuzz::textOf(data, size);
    // A string refused for writing ends the run here, since there is no file to read back.
    if (!platform::writeDataLinkFile(writtenPath, initString, &error)) {
        require(!error.isEmpty(), "a refused string says why");
        return 0;
    }
    QString direct;
    // The written file's folder is passed as the base. This direct parse gives the outcome that
    // reading the file must match.
    const auto expected =
        platform::parseInitString(initString, QFileInfo(writtenPath).absolutePath(), &direct);
    QString viaFile;
    const auto read = platform::readDataLinkFile(writtenPath, &viaFile);
    require(expected.has_value() == read.has_value(), "a written string reads back with the same outcome");
    if (expected)
        require(sameTarget(*expected, *read), "a written string reads back as the same connection");
    else
        require(viaFile == QStringLiteral("Data-link file \"%1\": %2").arg(writtenPath, direct),
                "a written string reads back with the same error");
    return 0;
}
