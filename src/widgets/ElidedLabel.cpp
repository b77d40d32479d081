/*
 * Wraps the label's text into at most maxLines lines of its current width and paints them itself.
 * layOutLines recomputes the lines whenever the text, font or width changes. The paint draws the
 * stored lines one line spacing apart.
 */
#include "ElidedLabel.h"

#include <QEvent>
#include <QPainter>
#include <QStyle>
#include <QTextLayout>

#include <algorithm>

namespace widgets {

namespace {

// text in at most maxLines lines of width pixels, wrapped at word boundaries (or anywhere within a word
// too long for a line).
QStringList elidedLines(const QString& text, const QFont& font, int width, int maxLines)
{
    // Every character shown takes a pixel at least, so the rest of a long text is never laid out.
    const qsizetype showable = qsizetype(maxLines) * std::max(width, 1) + 1;
    // simplified turns line breaks and runs of spaces into single spaces, so the text wraps as one
    // paragraph.
    const QString head = text.left(showable).simplified();
    QTextLayout layout(head, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    const QFontMetrics metrics(font);
    QStringList lines;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid() && lines.size() < maxLines;
         line = layout.createLine()) {
        line.setLineWidth(width);
        // The last allowed line takes all the rest of the text, cut to the width with an ellipsis.
        // With maxLines 2 the first line wraps normally, and the second ends in an ellipsis if
        // anything remains.
        if (lines.size() == maxLines - 1) {
            lines.append(metrics.elidedText(head.mid(line.textStart()), Qt::ElideRight, width));
            break;
        }
        // Drops the spaces a wrap leaves at either end of a line.
        lines.append(head.mid(line.textStart(), line.textLength()).trimmed());
    }
    layout.endLayout();
    return lines;
}

} // namespace

// At least one line is kept.
ElidedLabel::ElidedLabel(int maxLines, QWidget* parent) : QLabel(parent), m_maxLines(std::max(maxLines, 1))
{
    setTextFormat(Qt::PlainText);
    // An ignored width lets the layout choose it rather than the text; the height is fixed to
    // maxLines lines.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
}

void ElidedLabel::setFullText(const QString& text)
{
    setText(text);
    setToolTip(text);
    setAccessibleDescription(text);
    layOutLines();
}

QSize ElidedLabel::sizeHint() const
{
    const QMargins margins = contentsMargins();
    // The text adds nothing to the width, so a long text never widens the layout.
    return {margins.left() + margins.right(),
            m_maxLines * fontMetrics().lineSpacing() + margins.top() + margins.bottom()};
}

QSize ElidedLabel::minimumSizeHint() const
{
    // Same as sizeHint, so a layout cannot squeeze the height below maxLines lines.
    return sizeHint();
}

void ElidedLabel::changeEvent(QEvent* event)
{
    QLabel::changeEvent(event);
    // A new font changes both the line height, and with it the size hint, and where the lines
    // wrap.
    if (event->type() == QEvent::FontChange) {
        updateGeometry();
        layOutLines();
    }
}

void ElidedLabel::resizeEvent(QResizeEvent* event)
{
    QLabel::resizeEvent(event);
    layOutLines();
}

void ElidedLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRect area = contentsRect();
    const int lineHeight = fontMetrics().lineSpacing();
    for (qsizetype i = 0; i < m_lines.size(); ++i) {
        const QRect line(area.left(), area.top() + int(i) * lineHeight, area.width(), lineHeight);
        // Drawn through the style with the enabled state, so a disabled label takes the palette's
        // disabled colours.
        style()->drawItemText(&painter, line, Qt::AlignLeft | Qt::AlignVCenter, palette(), isEnabled(),
                              m_lines.at(i), foregroundRole());
    }
}

void ElidedLabel::layOutLines()
{
    m_lines = elidedLines(text(), font(), contentsRect().width(), m_maxLines);
    update();
}

} // namespace widgets
