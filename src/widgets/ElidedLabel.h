#pragma once

#include <QLabel>
#include <QStringList>

namespace widgets {

// A label of plain text that shows at most maxLines lines of its width, the last ending in an ellipsis
// where the text runs on. Its height is that of maxLines lines whatever the text, so the controls
// around it keep their places. text() and a screen reader's name stay the whole text, which is also
// its tooltip and accessible description.
class ElidedLabel : public QLabel
{
    Q_OBJECT
public:
    explicit ElidedLabel(int maxLines, QWidget* parent = nullptr);

    // Use this rather than QLabel::setText, which would leave the shown lines and the tooltip as they were.
    void setFullText(const QString& text);
    // The lines shown, the last one cut short with an ellipsis where the text runs on.
    QStringList shownLines() const { return m_lines; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void layOutLines();

    int m_maxLines;
    QStringList m_lines;
};

} // namespace widgets
