#pragma once

#include <QDate>
#include <QWidget>

class QHBoxLayout;
class QLabel;
class QTableView;

namespace widgets {

class MonthModel;

// One month of a calendar group: its header (month and year) above its weeks, with week
// numbers on the left. At most one day is selected.
class MonthView : public QWidget
{
    Q_OBJECT
public:
    explicit MonthView(QWidget* parent = nullptr);

    void setMonth(QDate dayOfMonth);
    QDate month() const;
    void setToday(QDate today);

    // Selects date when it is a day of this month, else clears the selection.
    void selectDayInMonth(QDate date);
    void clearSelection();

    // The header row, for the group's paging arrows.
    QHBoxLayout* header() const { return m_header; }
    QTableView* days() const { return m_days; }

signals:
    // The user selected a day of this view (a neighbouring month's day included).
    void daySelected(QDate date);

private:
    MonthModel* m_model = nullptr;
    QHBoxLayout* m_header = nullptr;
    QLabel* m_title = nullptr;
    QTableView* m_days = nullptr;
};

} // namespace widgets
