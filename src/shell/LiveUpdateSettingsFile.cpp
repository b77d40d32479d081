/*
 * Reads the two live-update intervals from the company settings file in programFolder and turns
 * each key's seconds into milliseconds. Anything that is not a finite number, or is neither 0 nor
 * between 0.1 and longestLiveUpdateInterval, falls back to the store's default for that key.
 */
#include "LiveUpdateSettingsFile.h"

#include "CompanySettings.h"

#include "platform/IniFile.h"

#include <cmath>

namespace shell {

namespace {

std::chrono::milliseconds interval(const platform::IniFile& ini, const QString& key,
                                   std::chrono::milliseconds defaultInterval)
{
    bool isNumber = false;
    const double seconds = ini.readString(liveUpdateSection, key, QString()).toDouble(&isNumber);
    // Zero passes through as 0 ms, which turns that kind of updating off; "2.5" gives 2500 ms,
    // while "0.05" or "7200" gives the default.
    if (!isNumber || !std::isfinite(seconds) ||
        (seconds != 0 && (seconds < 0.1 || seconds > longestLiveUpdateInterval)))
        return defaultInterval;
    return std::chrono::milliseconds(std::llround(seconds * 1000));
}

} // namespace

store::LiveUpdateSettings ReadLiveUpdateSettings(const QString& programFolder)
{
    const platform::IniFile ini(programFolder + companySettingsFile);
    const store::LiveUpdateSettings defaults;
    return {interval(ini, QStringLiteral("Colleagues"), defaults.colleagues),
            interval(ini, QStringLiteral("OtherPrograms"), defaults.otherPrograms)};
}

} // namespace shell
