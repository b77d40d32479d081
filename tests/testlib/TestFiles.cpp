/*
 * Byte-level file helpers for tests, plus a scope that switches the working folder and restores
 * it.
 */
#include "TestFiles.h"

#include <QDir>
#include <QFile>

namespace testlib {

QByteArray utf16WithByteOrderMark(const QString& text, bool bigEndian)
{
    QByteArray bytes = bigEndian ? QByteArray("\xFE\xFF") : QByteArray("\xFF\xFE");
    for (const QChar c : text) {
        const char low = char(c.unicode() & 0xFF);
        const char high = char(c.unicode() >> 8);
        // Each code unit goes out as two bytes, high first when big-endian: 'A' (0x0041) gives 00
        // 41, otherwise 41 00.
        bytes.append(bigEndian ? high : low).append(bigEndian ? low : high);
    }
    return bytes;
}

bool writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    // A partial write counts as failure.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

WorkingFolder::WorkingFolder(const QString& path) : m_previous(QDir::currentPath())
{
    QDir::setCurrent(path);
}

WorkingFolder::~WorkingFolder()
{
    QDir::setCurrent(m_previous);
}

} // namespace testlib
