// Reading connection strings of many keys, and refusing an oversized data-link file: figures to print, no
// verdict.
#include "platform/ConnectionStringSyntax.h"
#include "platform/DataLink.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

// Distinct keys "k000001=v;..." up to about the given number of characters.
QString manyKeys(qsizetype length)
{
    // Each key adds 10 characters ("k", six zero-padded digits, "=v;") and the loop stops once the
    // length is reached, so 1024 gives 103 keys and 1030 characters.
    QString text;
    for (int key = 0; text.size() < length; ++key)
        text += QStringLiteral("k%1=v;").arg(key, 6, 10, QLatin1Char('0'));
    return text;
}

// The fastest and the middle of several runs, in microseconds.
void report(const char* what, int runs, const std::function<void()>& work)
{
    // Times are whole microseconds, truncated from nanoseconds.
    std::vector<qint64> times;
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer timer;
        timer.start();
        work();
        times.push_back(timer.nsecsElapsed() / 1000);
    }
    std::sort(times.begin(), times.end());
    // The middle is the element at size / 2, the upper one of the two for an even count: index 5
    // of 10 runs.
    std::printf("%-58s min %10lld us   median %10lld us   (%d runs)\n", what,
                static_cast<long long>(times.front()), static_cast<long long>(times.at(times.size() / 2)),
                runs);
}

} // namespace

int main()
{
    const QString small = manyKeys(1024);
    const QString large = manyKeys(1024 * 1024);
    std::printf("1 KB string: %lld characters, %lld keys; 1 MB string: %lld characters, %lld keys\n",
                static_cast<long long>(small.size()), static_cast<long long>(small.count(u';')),
                static_cast<long long>(large.size()), static_cast<long long>(large.count(u';')));

    // The parse results are discarded; only the time is reported.
    report("OLE DB, 1 KB", 1000, [&] { platform::parseOleDbString(small, nullptr); });
    report("OLE DB, 1 MB", 10, [&] { platform::parseOleDbString(large, nullptr); });
    report("ODBC, 1 KB", 1000, [&] { platform::parseOdbcString(small, nullptr); });
    report("ODBC, 1 MB", 10, [&] { platform::parseOdbcString(large, nullptr); });

    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("ZRVelora.udl"));
    QFile file(path);
    // The file starts with the "[oledb]" section line followed by the keys; a failed open or write
    // ends the program with 1.
    if (!file.open(QIODevice::WriteOnly) ||
        file.write("[oledb]\r\n" + manyKeys(10 * 1024 * 1024).toUtf8()) < 0)
        return 1;
    // Closing flushes every byte to disk before readDataLinkFile opens the file by its path.
    file.close();
    report("data-link file of 10 MB, a million keys (refused)", 10,
           [&] { platform::readDataLinkFile(path, nullptr); });
    return 0;
}
