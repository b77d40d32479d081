#pragma once

#include <QColor>
#include <QPointer>
#include <QWidget>

namespace widgets {

// A ring drawn around whichever control inside a panel has the keyboard focus, for a panel whose own
// colours hide the style's thin focus frame. It lies over the panel's controls, takes no clicks and
// no focus, and leaves every colour of the panel and its controls as it is.
class FocusMark : public QWidget
{
    Q_OBJECT
public:
    static constexpr int ringWidth = 2;
    static constexpr int gap = 1; // between the control and the ring

    explicit FocusMark(QWidget* panel, const QColor& color = QColor(255, 200, 0));

    // The control the ring is drawn around; null while the focus is outside the panel.
    QWidget* markedControl() const { return m_control; }
    QColor color() const { return m_color; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void follow(QWidget* focused);
    void place();
    void watchPathTo(QWidget* control, bool watch);

    QWidget* m_panel;
    QColor m_color;
    QPointer<QWidget> m_control;
};

} // namespace widgets
