#pragma once

#include <QString>

#include <chrono>

namespace platform {

// How long one statement waits for a lock another session holds before it fails, unless the settings
// file beside the program says otherwise, and the most it may say.
inline constexpr std::chrono::seconds defaultLockTimeout{5};
inline constexpr std::chrono::seconds longestLockTimeout{60};

// The settings file both programs read the timeout from: [DATABASE] LockTimeout=<whole seconds>.
inline const QString lockTimeoutSettingsFile = QStringLiteral("IniVelora.ini");

// The timeout the settings file in programFolder sets, from 1 second to longestLockTimeout; a missing
// file or key, or any other value, gives defaultLockTimeout.
std::chrono::milliseconds lockTimeoutSetting(const QString& programFolder);

} // namespace platform
