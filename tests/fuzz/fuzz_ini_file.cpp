// The settings-file reader over any bytes.
#include "FuzzSupport.h"

#include "platform/IniFile.h"

#include <utility>

using fuzz::require;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // One scratch file per process, rewritten with each input before the reader opens it.
    static const QString path = fuzz::scratchPath(QStringLiteral("settings.ini"));
    fuzz::writeInput(path, data, size);

    const platform::IniFile ini(path);
    // Passed as the default, so a returned value equal to it is taken as a key not found, and the
    // checks skip it.
    const QString absent = QStringLiteral("\x01absent");
    const std::pair<QStringView, QStringView> queries[] = {{u"USERID", u"User"},
                                                           {u"SELCOMPANY", u"Company"},
                                                           {u"zrvelora gallery", u"zrvlgalleryhome"},
                                                           {u"", u""}};
    for (const auto& [section, key] : queries) {
        const QString value = ini.readString(section.toString(), key.toString(), absent);
        if (value == absent)
            continue;
        // Every found value is held to two limits: at most 2047 characters, and no line feed.
        require(value.size() <= 2047, "a value is cut to 2047 characters");
        require(!value.contains(u'\n'), "a value stays on its line");
    }
    return 0;
}
