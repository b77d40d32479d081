#pragma once

#include <QDate>
#include <QWidget>

#include <array>

namespace widgets {

class MonthView;

// Nine consecutive months in three rows of three, from a first month and year. The arrows in
// the top row, and Page Up and Page Down, move all nine by one month. One date of the group
// can be selected; the current date is marked.
class MonthCalendarGroup : public QWidget
{
    Q_OBJECT
public:
    static constexpr int Rows = 3;
    static constexpr int Columns = 3;

    explicit MonthCalendarGroup(QWidget* parent = nullptr);

    // The date marked as the current one: the system's date until set.
    void setToday(QDate today);
    QDate today() const { return m_today; }

    // The first month shown: month 1 to 12 of year.
    void setMonth(int month);
    void setYear(int year);
    int month() const { return m_first.month(); }
    int year() const { return m_first.year(); }

    // Moves all nine months forward, or back when months is negative.
    void page(int months);

    // The first day of the month at position 0 (top left) to 8 (bottom right), row by row.
    QDate shownMonth(int position) const;

    // The date last selected in the group; invalid when none is.
    QDate selectedDate() const { return m_selected; }

private:
    void showFrom(QDate first);
    void selectDate(QDate date, const MonthView* selectedIn);

    std::array<MonthView*, Rows * Columns> m_months{};
    QDate m_first;
    QDate m_today;
    QDate m_selected;
};

} // namespace widgets
