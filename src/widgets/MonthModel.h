#pragma once

#include <QAbstractTableModel>
#include <QDate>

namespace widgets {

// One month as six weeks of seven days, with the days of the months before and after filling
// the first and last weeks. Rows are weeks (headed by their ISO week number), columns weekdays
// from the locale's first day of the week. Each cell carries its date in DateRole and its look
// in the foreground, background and font roles.
class MonthModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    static constexpr int DateRole = Qt::UserRole;
    static constexpr int Weeks = 6;

    explicit MonthModel(QObject* parent = nullptr);

    // Any day of the month to show.
    void setMonth(QDate dayOfMonth);
    QDate month() const { return m_month; }
    void setToday(QDate today);

    QDate dateAt(const QModelIndex& index) const;
    // The cell of date within the month (not a neighbouring month's day), or an invalid index.
    QModelIndex indexOfDayInMonth(QDate date) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    QVariant look(QDate date, int role) const;
    void refreshAll();

    QDate m_month;     // its first day
    QDate m_firstCell; // the date in the top left cell
    QDate m_today;
    Qt::DayOfWeek m_firstDayOfWeek;
};

} // namespace widgets
