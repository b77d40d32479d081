#pragma once

#include <QColor>
#include <QList>
#include <QWidget>

namespace widgets {

class BarChartBar;

// A chart of one bar series. Each point is a bar in its own slot of the point range, filled from its
// colour to its second colour, with its value written above it and its label below. Every bar is a
// small child widget of its own, so a screen reader hears each label and value.
class BarChart : public QWidget
{
    Q_OBJECT
public:
    struct Point
    {
        QString label;
        double value = 0;
        QColor color;
        QColor secondColor;
    };

    explicit BarChart(QWidget* parent = nullptr);

    // Repaint stays suspended between the two.
    void beginUpdate();
    void endUpdate();

    void clear();
    // Returns the new point's index; it takes the series' colours until given its own.
    int addPoint(const QString& label, double value);
    void setPointColors(int index, const QColor& color, const QColor& secondColor);
    int pointCount() const { return int(m_points.size()); }
    const Point& point(int index) const { return m_points.at(index); }
    // What a bar tells a screen reader: its label and its value.
    QString pointText(int index) const;

    void setSeriesColors(const QColor& color, const QColor& secondColor);
    // A printf format for one double, such as "%g".
    void setValueFormat(const QString& format) { m_valueFormat = format; }
    // Moves the value text this many pixels off the top of its bar (negative: nearer to it).
    void setValueShift(int pixels) { m_valueShift = pixels; }
    void setValueColor(const QColor& color) { m_valueColor = color; }
    // Room above the highest bar, in per cent of its value.
    void setRangeMargin(int percent) { m_rangeMargin = percent; }
    // The slots shown: one per whole number from first to last.
    void setPointRange(int first, int last);
    void setBarSpacing(int pixels) { m_barSpacing = pixels; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void placeBars();
    QString valueText(double value) const;

    QList<Point> m_points;
    QList<BarChartBar*> m_bars;
    QColor m_seriesColor{0, 128, 128};
    QColor m_seriesSecondColor{0, 204, 255};
    QColor m_valueColor{0, 255, 0};
    QString m_valueFormat = QStringLiteral("%g");
    int m_valueShift = 0;
    int m_rangeMargin = 0;
    int m_firstSlot = 0;
    int m_lastSlot = 3;
    int m_barSpacing = 15;
    int m_updateDepth = 0;
};

} // namespace widgets
