/*
 * Reads the lock timeout from the settings file in the folder dataLinkFolder gives for
 * programFolder, falling back to the default.
 */
#include "LockTimeout.h"

#include "DataLink.h"
#include "IniFile.h"

namespace platform {

std::chrono::milliseconds lockTimeoutSetting(const QString& programFolder)
{
    const IniFile settings(dataLinkFolder(programFolder) + lockTimeoutSettingsFile);
    bool isNumber = false;
    const int seconds =
        settings.readString(QStringLiteral("DATABASE"), QStringLiteral("LockTimeout"), QString())
            .toInt(&isNumber);
    // For example "0", "90" or "abc" gives the default of 5 seconds, while "30" gives 30 seconds.
    if (!isNumber || seconds < 1 || seconds > longestLockTimeout.count())
        return defaultLockTimeout;
    return std::chrono::seconds(seconds);
}

} // namespace platform
