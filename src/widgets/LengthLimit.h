#pragma once

#include <QString>
#include <QValidator>

class QLineEdit;
class QPlainTextEdit;

namespace widgets {

// The part of an edited text to drop so that it keeps within limit UTF-16 units: what the edit put in
// last, ending at the cursor (at the end of the text where less than the excess stands before the
// cursor), widened to whole characters so that none is split. Empty when the text is within the limit.
struct TextSpan
{
    qsizetype start = 0;
    qsizetype length = 0;
};
TextSpan excessOverLimit(const QString& text, qsizetype cursor, qsizetype limit);

// Keeps a line edit within a number of UTF-16 units however text reaches it: typed, pasted or set.
// QLineEdit::setMaxLength counts the same units but may keep half of a character outside the basic
// plane, which no database can store as text.
class LengthLimit : public QValidator
{
    Q_OBJECT
public:
    LengthLimit(int limit, QObject* parent);

    int limit() const { return m_limit; }
    // Applies from the next change on; a text already longer is kept.
    void setLimit(int limit) { m_limit = limit; }

    State validate(QString& text, int& cursor) const override;

private:
    int m_limit;
};

// Gives box a length limit of its own.
LengthLimit* limitLength(QLineEdit* box, int limit);
// The same for a multi-line box, called on each of its changes.
void keepWithinLength(QPlainTextEdit* box, int limit);

} // namespace widgets
