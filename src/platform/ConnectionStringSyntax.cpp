/*
 * Splits OLE DB and ODBC connection strings into key-value pairs, and quotes values for writing
 * ODBC strings. parse walks the text with Scanner piece by piece between semicolons: readKey reads
 * up to '=', then the value is an OLE DB quoted value, an ODBC braced value or the plain rest of
 * the piece. ConnectionPairs keeps the pairs in order and indexes them by case-folded key; a
 * repeated key keeps its last value in OLE DB and its first in ODBC. Failures return no pairs and
 * set an error text that gives a 1-based character position.
 */
#include "ConnectionStringSyntax.h"

namespace platform {

// Error texts name positions, never the text around them: a stray piece may be part of a password.

namespace {

// Returns nullopt so that any function returning an optional can write return failure(...); error
// may be null.
std::nullopt_t failure(QString* error, const QString& text)
{
    if (error)
        *error = text;
    return std::nullopt;
}

class Scanner
{
public:
    explicit Scanner(const QString& text) : m_text(text) {}

    bool atEnd() const { return m_pos >= m_text.size(); }
    QChar peek(qsizetype ahead = 0) const
    {
        // Past the end it returns a null QChar, which matches no delimiter, so looking ahead at
        // the end is harmless.
        return m_pos + ahead < m_text.size() ? m_text.at(m_pos + ahead) : QChar();
    }
    void advance(qsizetype count = 1) { m_pos += count; }
    // One-based for error texts: at the start of the text it returns 1.
    qsizetype position() const { return m_pos + 1; }
    void skipBlanks()
    {
        while (!atEnd() && peek().isSpace())
            advance();
    }
    // Up to the next ';' or the end, without surrounding blanks.
    QString restOfPiece()
    {
        const qsizetype start = m_pos;
        while (!atEnd() && peek() != u';')
            advance();
        // Stops on the ';' without taking it; the parse loop skips it next.
        return m_text.mid(start, m_pos - start).trimmed();
    }
    // After a quoted value only blanks may come before the next ';'.
    bool pieceEndsHere()
    {
        skipBlanks();
        return atEnd() || peek() == u';';
    }

private:
    const QString& m_text;
    qsizetype m_pos = 0;
};

// Reads a key up to its '='; OLE DB writes a literal '=' in a key as "==".
std::optional<QString> readKey(Scanner& scanner, bool doubledEquals, QString* error)
{
    const qsizetype start = scanner.position();
    QString key;
    while (!scanner.atEnd() && scanner.peek() != u';') {
        if (scanner.peek() == u'=') {
            // In OLE DB "a==b=c" gives the key "a=b": the first '=' of a pair is skipped and the
            // second kept; in ODBC the first '=' always ends the key.
            if (!doubledEquals || scanner.peek(1) != u'=') {
                scanner.advance();
                // Blanks around the key are dropped, so " Data Source = x" gives the key "Data
                // Source".
                key = key.trimmed();
                if (key.isEmpty())
                    return failure(error, QStringLiteral("The connection string has a value without a key "
                                                         "(character %1).")
                                              .arg(start));
                return key;
            }
            scanner.advance();
        }
        key += scanner.peek();
        scanner.advance();
    }
    return failure(error,
                   QStringLiteral("The connection string has a part without '=' (character %1).").arg(start));
}

std::optional<QString> readQuotedOleDbValue(Scanner& scanner, QString* error)
{
    const qsizetype start = scanner.position();
    const QChar quote = scanner.peek();
    scanner.advance();
    QString value;
    for (;;) {
        if (scanner.atEnd())
            return failure(error,
                           QStringLiteral("The connection string has a quoted value without its closing "
                                          "quote (character %1).")
                               .arg(start));
        const QChar c = scanner.peek();
        scanner.advance();
        // A doubled quote stands for one quote, so 'it''s' reads as it's; a single one closes the
        // value and is not kept.
        if (c == quote) {
            if (scanner.peek() != quote)
                break;
            scanner.advance();
        }
        value += c;
    }
    // After the closing quote only blanks may come before the ';' or the end.
    if (!scanner.pieceEndsHere())
        return failure(error, QStringLiteral("The connection string has text after a quoted value "
                                             "(character %1).")
                                  .arg(scanner.position()));
    return value;
}

std::optional<QString> readBracedOdbcValue(Scanner& scanner, QString* error)
{
    const qsizetype start = scanner.position();
    scanner.advance();
    QString value;
    for (;;) {
        if (scanner.atEnd())
            return failure(error, QStringLiteral("The ODBC connection string has a braced value without its "
                                                 "closing brace (character %1).")
                                      .arg(start));
        const QChar c = scanner.peek();
        scanner.advance();
        // Only '}' is doubled inside braces; a '{' there is kept as it is.
        if (c == u'}') {
            if (scanner.peek() != u'}')
                break;
            scanner.advance();
        }
        value += c;
    }
    if (!scanner.pieceEndsHere())
        return failure(error, QStringLiteral("The ODBC connection string has text after a braced value "
                                             "(character %1).")
                                  .arg(scanner.position()));
    return value;
}

enum class Syntax
{
    OleDb,
    Odbc
};

std::optional<ConnectionPairs> parse(const QString& text, Syntax syntax, QString* error)
{
    ConnectionPairs pairs(syntax == Syntax::OleDb ? ConnectionPairs::Repeats::LastWins
                                                  : ConnectionPairs::Repeats::FirstWins);
    Scanner scanner(text);
    for (;;) {
        scanner.skipBlanks();
        if (scanner.atEnd())
            return pairs;
        // Empty pieces and stray semicolons are skipped, so ";;a=1;" gives one pair and an empty
        // text gives no pairs rather than a failure.
        if (scanner.peek() == u';') {
            scanner.advance();
            continue;
        }
        const auto key = readKey(scanner, syntax == Syntax::OleDb, error);
        if (!key)
            return std::nullopt;
        scanner.skipBlanks();
        const QChar first = scanner.peek();
        std::optional<QString> value;
        // Quoting counts only at the value's first non-blank character; a quote or brace later on
        // is part of a plain value.
        if (syntax == Syntax::OleDb && (first == u'\'' || first == u'"'))
            value = readQuotedOleDbValue(scanner, error);
        else if (syntax == Syntax::Odbc && first == u'{')
            value = readBracedOdbcValue(scanner, error);
        else
            value = scanner.restOfPiece();
        if (!value)
            return std::nullopt;
        pairs.add(*key, *value);
    }
}

// Folds unit by unit as QString::compare(Qt::CaseInsensitive) does (a low surrogate together with the high
// one before it), so that two keys share a folded form exactly when that comparison finds them equal.
std::u32string foldedKey(QStringView key)
{
    std::u32string folded;
    folded.reserve(key.size());
    char16_t previous = 0;
    for (const QChar c : key) {
        char32_t unit = c.unicode();
        // The high surrogate was already folded alone as the unit before; the pair is folded again
        // here as one code point.
        if (QChar::isLowSurrogate(unit) && QChar::isHighSurrogate(previous))
            unit = QChar::surrogateToUcs4(previous, c.unicode());
        previous = c.unicode();
        folded += QChar::toCaseFolded(unit);
    }
    return folded;
}

} // namespace

void ConnectionPairs::add(const QString& key, const QString& value)
{
    // The index keeps the position of the first pair with each folded key; only an unseen key adds
    // a pair.
    const auto [entry, added] = m_index.try_emplace(foldedKey(key), m_pairs.size());
    if (added)
        m_pairs.append({key, value});
    else if (m_repeats == Repeats::LastWins)
        m_pairs[entry->second].value = value;
}

bool ConnectionPairs::contains(QStringView key) const
{
    return indexOf(key) >= 0;
}

QString ConnectionPairs::value(std::initializer_list<QStringView> synonyms) const
{
    // Synonyms are tried in order and the first present one wins, even with an empty value; with
    // none present the result is an empty string.
    for (const QStringView key : synonyms) {
        const qsizetype index = indexOf(key);
        if (index >= 0)
            return m_pairs.at(index).value;
    }
    return {};
}

qsizetype ConnectionPairs::indexOf(QStringView key) const
{
    const auto entry = m_index.find(foldedKey(key));
    return entry == m_index.end() ? -1 : entry->second;
}

std::optional<ConnectionPairs> parseOleDbString(const QString& text, QString* error)
{
    return parse(text, Syntax::OleDb, error);
}

std::optional<ConnectionPairs> parseOdbcString(const QString& text, QString* error)
{
    return parse(text, Syntax::Odbc, error);
}

QString odbcValue(const QString& value)
{
    // A value needs braces when it holds ';', '{' or '}', or starts or ends with a blank, which a
    // plain ODBC value would lose to trimming.
    const bool misread = value.contains(u';') || value.contains(u'{') || value.contains(u'}') ||
                         (!value.isEmpty() && (value.front().isSpace() || value.back().isSpace()));
    if (!misread)
        return value;
    QString braced = value;
    // Only '}' is doubled, as readBracedOdbcValue expects: "x}y" is written as "{x}}y}" and "a;b"
    // as "{a;b}".
    braced.replace(u'}', QStringLiteral("}}"));
    return u'{' + braced + u'}';
}

} // namespace platform
