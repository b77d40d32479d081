/*
 * Presents one month as Weeks rows of seven days, starting on the locale's first weekday on or
 * before the 1st, so days of the neighbouring months fill both ends. Each cell's date is worked
 * out from m_firstCell by its row and column. The shown text, accessible text, date role and
 * colours all come from that date. setMonth and setToday only move these anchors and report every
 * cell as changed.
 */
#include "MonthModel.h"

#include "platformgui/ReadableColors.h"

#include <QBrush>
#include <QFont>
#include <QLocale>

namespace widgets {

namespace {

constexpr int daysInWeek = 7;

const QColor monthFill(0x25, 0x25, 0x25); // the month view's
const QColor dateInk(Qt::white);
const QColor daysBeforeInk(Qt::white);
const QColor daysAfterInk(0xC0, 0xC0, 0xC0);
// The product's blues, made as light or as dark as the text on them needs.
const QColor weekendInk = platform::readableTint(monthFill, QColor(0x42, 0x8C, 0xDF));
const QColor todayInk(0xFF, 0x80, 0x40);
const QColor todayFill = platform::readableTint(todayInk, QColor(0x00, 0x72, 0xC6));

bool isWeekend(QDate date)
{
    // Any day that is not one of the locale's working weekdays counts as a weekend day.
    return !QLocale().weekdays().contains(Qt::DayOfWeek(date.dayOfWeek()));
}

} // namespace

MonthModel::MonthModel(QObject* parent)
    : QAbstractTableModel(parent), m_today(QDate::currentDate()), m_firstDayOfWeek(QLocale().firstDayOfWeek())
{
    setMonth(m_today);
}

void MonthModel::setMonth(QDate dayOfMonth)
{
    m_month = QDate(dayOfMonth.year(), dayOfMonth.month(), 1);
    // A month starting on a Wednesday (3) with weeks from Monday (1) has (3 - 1 + 7) % 7 = 2 days
    // before it; one starting on a Sunday with weeks from Sunday has 0.
    const int daysBefore = (m_month.dayOfWeek() - m_firstDayOfWeek + daysInWeek) % daysInWeek;
    m_firstCell = m_month.addDays(-daysBefore);
    refreshAll();
    // The vertical headers are week numbers, which change with the month.
    emit headerDataChanged(Qt::Vertical, 0, Weeks - 1);
}

void MonthModel::setToday(QDate today)
{
    m_today = today;
    refreshAll();
}

void MonthModel::refreshAll()
{
    emit dataChanged(index(0, 0), index(Weeks - 1, daysInWeek - 1));
}

QDate MonthModel::dateAt(const QModelIndex& index) const
{
    // An invalid index gives an invalid date, for which data returns nothing.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid))
        return {};
    return m_firstCell.addDays(index.row() * daysInWeek + index.column());
}

QModelIndex MonthModel::indexOfDayInMonth(QDate date) const
{
    // Days of the neighbouring months shown in the grid still give no index.
    if (date.year() != m_month.year() || date.month() != m_month.month())
        return {};
    const qint64 offset = m_firstCell.daysTo(date);
    return index(int(offset / daysInWeek), int(offset % daysInWeek));
}

int MonthModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : Weeks;
}

int MonthModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : daysInWeek;
}

QVariant MonthModel::data(const QModelIndex& index, int role) const
{
    const QDate date = dateAt(index);
    if (!date.isValid())
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return QString::number(date.day());
    case Qt::AccessibleTextRole:
        return QLocale().toString(date, QLocale::LongFormat);
    case Qt::TextAlignmentRole:
        return int(Qt::AlignCenter);
    case DateRole:
        return date;
    default:
        return look(date, role);
    }
}

QVariant MonthModel::look(QDate date, int role) const
{
    const bool inMonth = date.month() == m_month.month();
    // Today is marked only within the shown month, not where it spills into a neighbour's cells.
    if (inMonth && date == m_today) {
        if (role == Qt::ForegroundRole)
            return QBrush(todayInk);
        if (role == Qt::BackgroundRole)
            return QBrush(todayFill);
        if (role == Qt::FontRole) {
            QFont bold;
            bold.setBold(true);
            return bold;
        }
        return {};
    }
    if (role != Qt::ForegroundRole)
        return {};
    // Days before the month are white and days after it grey.
    if (!inMonth)
        return QBrush(date < m_month ? daysBeforeInk : daysAfterInk);
    return QBrush(isWeekend(date) ? weekendInk : dateInk);
}

QVariant MonthModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Horizontal) {
        // With weeks from Sunday (7), section 0 is (6 + 0) % 7 + 1 = 7, Sunday, and section 1 is
        // 1, Monday.
        const int dayOfWeek = (m_firstDayOfWeek - 1 + section) % daysInWeek + 1;
        return QLocale().dayName(dayOfWeek, QLocale::ShortFormat);
    }
    // The ISO week of a row is the week of its Thursday, whichever day the row starts on.
    const int toThursday = (Qt::Thursday - m_firstDayOfWeek + daysInWeek) % daysInWeek;
    return m_firstCell.addDays(section * daysInWeek + toThursday).weekNumber();
}

} // namespace widgets
