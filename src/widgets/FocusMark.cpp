/*
 * Keeps a ring widget over whichever control in the panel has the focus. The application's
 * focusChanged signal drives follow, which moves the mark's event filters from the old control's
 * chain of parents to the new one's. Any move, resize, show or hide on that chain or on the panel
 * then calls place to fit the ring again.
 */
#include "FocusMark.h"

#include <QApplication>
#include <QEvent>
#include <QPainter>

namespace widgets {

namespace {

// The control a user sees for the focused widget: an editable box's line edit stands for the box.
QWidget* visibleControl(QWidget* focused)
{
    QWidget* control = focused;
    // Climbs while the parent uses this widget as its focus proxy.
    while (control->parentWidget() && control->parentWidget()->focusProxy() == control)
        control = control->parentWidget();
    return control;
}

} // namespace

FocusMark::FocusMark(QWidget* panel, const QColor& color) : QWidget(panel), m_panel(panel), m_color(color)
{
    setObjectName(QStringLiteral("focusMark"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    hide();
    // The panel's own filter stays for the mark's lifetime; watchPathTo stops below the panel and
    // never removes it.
    m_panel->installEventFilter(this);
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) { follow(now); });
}

void FocusMark::follow(QWidget* focused)
{
    if (m_control)
        watchPathTo(m_control, false);
    // Focus on the panel itself or outside it leaves no control, and place then hides the ring.
    m_control = focused && m_panel->isAncestorOf(focused) ? visibleControl(focused) : nullptr;
    if (m_control)
        watchPathTo(m_control, true);
    place();
}

// A control moves with every widget between it and the panel.
void FocusMark::watchPathTo(QWidget* control, bool watch)
{
    for (QWidget* widget = control; widget && widget != m_panel; widget = widget->parentWidget()) {
        if (watch)
            widget->installEventFilter(this);
        else
            widget->removeEventFilter(this);
    }
}

void FocusMark::place()
{
    if (!m_control || !m_control->isVisible()) {
        hide();
        return;
    }
    // The ring lies gap pixels outside the control: a 100×20 control at (10,10) gives a mark at
    // (7,7), 106×26.
    const int margin = gap + ringWidth;
    const QRect control(m_control->mapTo(m_panel, QPoint(0, 0)), m_control->size());
    setGeometry(control.adjusted(-margin, -margin, margin, margin));
    // Above the panel's other children, so no sibling covers the ring.
    raise();
    show();
}

bool FocusMark::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::Hide:
        if (watched != this)
            place();
        break;
    default:
        break;
    }
    // Never swallows an event; the watched widgets still get them.
    return QWidget::eventFilter(watched, event);
}

void FocusMark::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRect outer = rect();
    // Only four edge bands are painted; the inside stays unpainted, so the control shows through.
    painter.fillRect(outer.left(), outer.top(), outer.width(), ringWidth, m_color);
    painter.fillRect(outer.left(), outer.bottom() - ringWidth + 1, outer.width(), ringWidth, m_color);
    painter.fillRect(outer.left(), outer.top(), ringWidth, outer.height(), m_color);
    painter.fillRect(outer.right() - ringWidth + 1, outer.top(), ringWidth, outer.height(), m_color);
}

} // namespace widgets
