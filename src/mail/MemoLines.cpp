#include "MemoLines.h"

#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>

namespace mail {

void addLines(QPlainTextEdit& memo, const QString& text)
{
    QTextCursor cursor(memo.document());
    cursor.movePosition(QTextCursor::End);
    // A last line the user has typed into is complete only once it has its line break.
    if (!cursor.block().text().isEmpty())
        cursor.insertBlock();
    QString lines = text;
    lines.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(u'\r', QChar::LineSeparator);
    cursor.insertText(lines + u'\n');
}

QString memoText(const QPlainTextEdit& memo)
{
    QString text = memo.document()->toRawText();
    return text.replace(QChar::ParagraphSeparator, QLatin1String("\r\n"))
        .replace(QChar::LineSeparator, u'\r');
}

} // namespace mail
