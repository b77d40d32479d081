#pragma once

#include <QDate>
#include <QDialog>

#include <functional>

namespace widgets {
class MonthCalendarGroup;
}

// The calendar window "Velora - Calendar": nine months from the current one, to look dates up
// while working on the board. It keeps nothing and returns nothing; the board stays usable while
// it is open.
class TfrmCalendar : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmCalendar(QWidget* parent = nullptr);

    // Shows the window without waiting and brings it to the front. When it was hidden it opens
    // centred on its parent at the current month; when it is open, the months paged to stay.
    void showAndRaise();

    // Where today's date comes from: the system clock unless replaced.
    void setToday(std::function<QDate()> today) { m_today = std::move(today); }

    widgets::MonthCalendarGroup* AdvSmoothCalendarGroup1() const { return m_calendars; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormShow();
    void btnCloseCalendarClick();

    widgets::MonthCalendarGroup* m_calendars = nullptr;
    std::function<QDate()> m_today = &QDate::currentDate;
};
