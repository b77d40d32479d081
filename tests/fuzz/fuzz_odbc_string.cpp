// The ODBC connection string, and the quoting of a value that is written into one.
#include "FuzzSupport.h"

#include "platform/ConnectionStringSyntax.h"

using fuzz::require;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = fuzz::textOf(data, size);

    // Whatever is typed reaches the driver unchanged.
    const auto written =
        platform::parseOdbcString(QStringLiteral("PWD=") + platform::odbcValue(text), nullptr);
    require(written && written->pairs().size() == 1 && written->value({u"PWD"}) == text,
            "a value written with odbcValue reads back as it was");

    QString error;
    const auto pairs = platform::parseOdbcString(text, &error);
    if (!pairs) {
        require(!error.isEmpty(), "a refused string says why");
        return 0;
    }
    // Writing the pairs again gives the same pairs: what the ODBC side rebuilds, the driver reads as meant.
    QString rebuilt;
    for (const auto& pair : pairs->pairs())
        rebuilt += pair.key + u'=' + platform::odbcValue(pair.value) + u';';
    const auto reread = platform::parseOdbcString(rebuilt, nullptr);
    require(reread.has_value(), "rebuilt pairs can be read");
    require(reread->pairs().size() == pairs->pairs().size(), "rebuilt pairs keep their number");
    for (qsizetype i = 0; i < pairs->pairs().size(); ++i) {
        require(reread->pairs().at(i).key == pairs->pairs().at(i).key &&
                    reread->pairs().at(i).value == pairs->pairs().at(i).value,
                "rebuilt pairs keep their keys, values and order");
    }
    return 0;
}
