/*
 * Lays out one bar widget per point and draws the labels beneath them. Every change to the points
 * or the size ends in placeBars, which scales each value against the highest one plus the range
 * margin, splits the inner area into equal slots and hands each bar its geometry and what to draw.
 * beginUpdate and endUpdate hold that work back until a batch of changes is done. Each bar paints
 * its own gradient and value, while the chart paints every label itself.
 */
#include "BarChart.h"

#include <QLinearGradient>
#include <QPainter>

namespace widgets {

// One bar: its fill, its value above and its label below, in the area its chart gives it.
class BarChartBar : public QWidget
{
public:
    // Clicks pass through to the chart beneath.
    BarChartBar(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_TransparentForMouseEvents); }

    // Stores copies of what the next paint uses and schedules that paint.
    void present(const BarChart::Point& point, const QString& valueText, const QString& accessibleText,
                 double barHeightShare, const QColor& valueColor, int valueShift, int spacing)
    {
        m_spacing = spacing;
        m_point = point;
        m_valueText = valueText;
        m_share = barHeightShare;
        m_valueColor = valueColor;
        m_valueShift = valueShift;
        setAccessibleName(accessibleText);
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        const QFontMetrics metrics = fontMetrics();
        // From the top down come a value row, the plot and a label row that stays empty here; the
        // bar stands on the plot's floor. E.g. height 100 and font height 14 give a plot of 70,
        // and a share of 0.5 gives a 35-pixel bar starting at y 49.
        const int labelHeight = metrics.height() + 2;
        const int valueHeight = metrics.height();
        const int plotHeight = qMax(0, height() - labelHeight - valueHeight);
        const int barHeight = qRound(plotHeight * m_share);
        // Spacing is split around the bar: with width 60 and spacing 15 the bar starts at x 7 and
        // is 45 wide.
        const QRect bar(m_spacing / 2, valueHeight + plotHeight - barHeight, width() - m_spacing, barHeight);

        QLinearGradient fill(bar.topLeft(), bar.bottomLeft());
        fill.setColorAt(0, m_point.color);
        fill.setColorAt(1, m_point.secondColor);
        painter.fillRect(bar, fill);

        painter.setPen(m_valueColor);
        // The value sits in the row just above the bar's top, raised by the value shift.
        painter.drawText(QRect(0, bar.top() - valueHeight - m_valueShift, width(), valueHeight),
                         Qt::AlignCenter, m_valueText);
    }

private:
    BarChart::Point m_point;
    QString m_valueText;
    double m_share = 0;
    QColor m_valueColor;
    int m_valueShift = 0;
    int m_spacing = 0;
};

BarChart::BarChart(QWidget* parent) : QWidget(parent)
{
    setAutoFillBackground(true);
}

void BarChart::beginUpdate()
{
    // Only the outermost call suspends repaint; nested calls just count.
    if (m_updateDepth++ == 0)
        setUpdatesEnabled(false);
}

void BarChart::endUpdate()
{
    // An end without a begin is ignored; only the outermost end lays out the bars held back since
    // the first begin.
    if (m_updateDepth == 0 || --m_updateDepth > 0)
        return;
    placeBars();
    setUpdatesEnabled(true);
}

void BarChart::clear()
{
    m_points.clear();
    // The chart owns its bar widgets and deletes them here.
    qDeleteAll(m_bars);
    m_bars.clear();
    placeBars();
}

int BarChart::addPoint(const QString& label, double value)
{
    // The point copies the series colours now; a later setSeriesColors leaves it as it is.
    m_points.append(Point{label, value, m_seriesColor, m_seriesSecondColor});
    auto* bar = new BarChartBar(this);
    bar->setObjectName(QStringLiteral("bar %1").arg(m_bars.size()));
    m_bars.append(bar);
    placeBars();
    return int(m_points.size()) - 1;
}

void BarChart::setPointColors(int index, const QColor& color, const QColor& secondColor)
{
    // An index out of range is ignored.
    if (index < 0 || index >= m_points.size())
        return;
    m_points[index].color = color;
    m_points[index].secondColor = secondColor;
    placeBars();
}

QString BarChart::pointText(int index) const
{
    const Point& shown = m_points.at(index);
    return shown.label + QStringLiteral(": ") + valueText(shown.value);
}

void BarChart::setSeriesColors(const QColor& color, const QColor& secondColor)
{
    m_seriesColor = color;
    m_seriesSecondColor = secondColor;
}

void BarChart::setPointRange(int first, int last)
{
    m_firstSlot = first;
    // last is kept no lower than first, so there is always at least one slot.
    m_lastSlot = qMax(first, last);
}

QString BarChart::valueText(double value) const
{
    // The format must take exactly one double, as printf reads it.
    return QString::asprintf(qPrintable(m_valueFormat), value);
}

// Labels are written by the chart, so a label may run wider than its bar's slot.
void BarChart::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setPen(Qt::white);
    const int labelHeight = fontMetrics().height() + 2;
    for (qsizetype i = 0; i < m_bars.size(); ++i) {
        const QRect slot = m_bars.at(i)->geometry();
        if (!m_bars.at(i)->isVisible())
            continue;
        // The label box is twice the slot's width and centred on it, so a 40-pixel slot gets an
        // 80-pixel box in the bottom label row.
        const QRect label(slot.center().x() - slot.width(), slot.bottom() + 1 - labelHeight, 2 * slot.width(),
                          labelHeight);
        painter.drawText(label, Qt::AlignCenter, m_points.at(i).label);
    }
}

void BarChart::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeBars();
}

void BarChart::placeBars()
{
    if (m_updateDepth > 0)
        return;
    // Starting from zero keeps negative values from lowering the scale; with no points, or none
    // above zero, every bar gets a share of 0.
    double highest = 0;
    for (const Point& p : std::as_const(m_points))
        highest = qMax(highest, p.value);
    // E.g. highest 80 and margin 25 give a top of 100, so a value of 40 fills 0.4 of the plot.
    const double top = highest * (100 + m_rangeMargin) / 100.0;
    const int slotCount = m_lastSlot - m_firstSlot + 1;
    const QRect area = rect().adjusted(4, 4, -4, -2);
    // Point i takes slot i, and points beyond the slot count are hidden.
    const double slotWidth = double(area.width()) / slotCount;
    for (qsizetype i = 0; i < m_bars.size(); ++i) {
        const int slot = int(i);
        BarChartBar* bar = m_bars.at(i);
        const bool inRange = slot < slotCount;
        bar->setVisible(inRange);
        if (!inRange)
            continue;
        // Edges are rounded from their exact positions so slots meet without gaps: 100 pixels in 3
        // slots give widths 33, 34 and 33.
        const int left = area.left() + qRound(slot * slotWidth);
        bar->setGeometry(left, area.top(), qRound((slot + 1) * slotWidth) - qRound(slot * slotWidth),
                         area.height());
        const Point& p = m_points.at(i);
        bar->present(p, valueText(p.value), pointText(int(i)), top > 0 ? p.value / top : 0, m_valueColor,
                     m_valueShift, m_barSpacing);
    }
    // Repaints the chart so the labels follow the new geometry.
    update();
}

} // namespace widgets
