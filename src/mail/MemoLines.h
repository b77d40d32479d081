#pragma once

#include <QString>

class QPlainTextEdit;

namespace mail {

// The mail body is kept as lines the way mail systems on Windows take it: every line ends in
// CR LF, and a lone CR inside a line belongs to that line (the editor shows it as a break within
// the paragraph).

// Appends text as new lines after the last complete one; CR LF inside text starts further lines.
void addLines(QPlainTextEdit& memo, const QString& text);

// The body's text: the lines joined by CR LF, lone CRs in place.
QString memoText(const QPlainTextEdit& memo);

} // namespace mail
