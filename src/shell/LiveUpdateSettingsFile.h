#pragma once

#include "store/LiveUpdateSettings.h"

#include <QString>

namespace shell {

// The section of IniVelora.ini that sets live updating, with its keys Colleagues and OtherPrograms:
// seconds (a fraction allowed) between checks, 0 to turn that kind of updating off.
inline const QString liveUpdateSection = QStringLiteral("LIVEUPDATE");
inline constexpr double longestLiveUpdateInterval = 3600;

// The intervals IniVelora.ini in programFolder sets; a missing file or key, or a value that is not 0 or a
// number from 0.1 to longestLiveUpdateInterval, gives the default.
store::LiveUpdateSettings ReadLiveUpdateSettings(const QString& programFolder);

} // namespace shell
