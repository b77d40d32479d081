// The OLE DB initialisation string: the key=value reading and the choice of a connection from it.
#include "FuzzSupport.h"

#include "platform/ConnectionStringSyntax.h"
#include "platform/DataLink.h"

using fuzz::require;

namespace {

// Pairwise, so only on the first pairs: enough to catch the key index disagreeing with QString's comparison.
constexpr qsizetype pairsComparedPairwise = 64;

void requireWellFormedPairs(const platform::ConnectionPairs& pairs)
{
    const auto& list = pairs.pairs();
    for (qsizetype i = 0; i < list.size(); ++i) {
        const auto& pair = list.at(i);
        require(!pair.key.isEmpty() && pair.key == pair.key.trimmed(),
                "keys are non-empty, without blanks around");
        require(pairs.value({pair.key}) == pair.value, "a key finds its own value");
        for (qsizetype j = 0; j < i && i < pairsComparedPairwise; ++j)
            require(list.at(j).key.compare(pair.key, Qt::CaseInsensitive) != 0,
                    "a key appears once, whatever its case");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = fuzz::textOf(data, size);
    QString error;
    if (const auto pairs = platform::parseOleDbString(text, &error))
        requireWellFormedPairs(*pairs);
    else
        require(!error.isEmpty(), "a refused string says why");

    error.clear();
    if (const auto target = platform::parseInitString(text, QStringLiteral("/base"), &error))
        fuzz::requireUsableTarget(*target);
    else
        require(!error.isEmpty(), "a refused connection says why");
    return 0;
}
