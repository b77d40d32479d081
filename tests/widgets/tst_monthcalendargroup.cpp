// The month calendars: how a month is laid out in weeks, how its days look, and the group of
// nine that pages as one.

#include "platformgui/ReadableColors.h"
#include "widgets/MonthCalendarGroup.h"
#include "widgets/MonthModel.h"
#include "widgets/MonthView.h"

#include <QAccessible>
#include <QBrush>
#include <QFont>
#include <QTableView>
#include <QTest>
#include <QToolButton>

using widgets::MonthCalendarGroup;
using widgets::MonthModel;

namespace {

// Fill assumed behind a cell whose model gives no BackgroundRole; the ink's contrast is checked
// against it, and since it is a grey it must be shown exactly, not shaded.
const QColor monthFill(0x25, 0x25, 0x25); // the grid's own

// shown is wished, or, for a colour that is no grey, wished made lighter or darker.
bool sameColourShaded(const QColor& shown, const QColor& wished)
{
    // A grey (saturation 0) must match exactly; any other colour passes when its HSV hue is within
    // 2 degrees of the wished one, whatever its saturation and value. For example, wished hue 212
    // accepts a shown hue of 210 to 214.
    return wished.hsvSaturation() == 0 ? shown == wished : qAbs(shown.hsvHue() - wished.hsvHue()) <= 2;
}

QDate cellDate(const MonthModel& model, int row, int column)
{
    // Each cell carries its calendar date under MonthModel::DateRole, apart from the day number it
    // displays.
    return model.index(row, column).data(MonthModel::DateRole).toDate();
}

QModelIndex cellOf(const MonthModel& model, QDate date)
{
    // Scans every cell in row order and returns the first whose date matches.
    for (int row = 0; row < model.rowCount(); ++row) {
        for (int column = 0; column < model.columnCount(); ++column) {
            if (cellDate(model, row, column) == date)
                return model.index(row, column);
        }
    }
    // Invalid index when the date is not on the grid; callers check isValid before using it.
    return {};
}

QTableView* daysOf(const MonthCalendarGroup& group, int position)
{
    // Month views are found by object name, so position 4 looks up the child named "month4" and
    // takes its table of days.
    return group.findChild<widgets::MonthView*>(QStringLiteral("month%1").arg(position))->days();
}

QString accessibleName(QObject* object)
{
    // Reads the Name text that assistive tools would read for this widget.
    return QAccessible::queryAccessibleInterface(object)->text(QAccessible::Name);
}

// The months the group shows, as "MM.yyyy", in position order.
QStringList shownMonths(const MonthCalendarGroup& group)
{
    QStringList months;
    // One entry per grid position, in the group's row-then-column order; the data rows of
    // groupShowsNineMonthsFromTheFirst expect nine entries.
    for (int position = 0; position < MonthCalendarGroup::Rows * MonthCalendarGroup::Columns; ++position)
        months.append(group.shownMonth(position).toString(QStringLiteral("MM.yyyy")));
    return months;
}

} // namespace

class TestMonthCalendarGroup : public QObject
{
    Q_OBJECT

private slots:
    // monthIsLaidOutInWeeks changes the default locale; resetting it after every test keeps later
    // tests, such as the accessible month name built with QLocale(), from running in the last
    // row's locale.
    void cleanup() { QLocale::setDefault(QLocale::c()); }

    void monthIsLaidOutInWeeks_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QDate>("month");
        QTest::addColumn<QDate>("firstCell");
        QTest::addColumn<QDate>("lastCell");
        QTest::addColumn<int>("firstWeek");
        QTest::addColumn<int>("lastWeek");
        QTest::addColumn<QString>("firstDayName");

        // The United Kingdom locale starts weeks on Monday and the United States locale on Sunday,
        // which moves the first cell and the first header.
        const QLocale mondayFirst(QLocale::English, QLocale::UnitedKingdom);
        const QLocale sundayFirst(QLocale::English, QLocale::UnitedStates);
        // A mid-month date is passed to check that setMonth keeps only the month. November 2025
        // begins on Saturday 1st, so the grid starts on Monday 27 October and runs six weeks, 42
        // days, to Sunday 7 December, ISO weeks 44 to 49.
        QTest::newRow("starts on a Saturday") << mondayFirst << QDate(2025, 11, 14) << QDate(2025, 10, 27)
                                              << QDate(2025, 12, 7) << 44 << 49 << "Mon";
        // 1 February 2021 is a Monday, so the first row starts on the 1st with no days of January,
        // and six weeks end on 14 March.
        QTest::newRow("starts on the first day of the week")
            << mondayFirst << QDate(2021, 2, 1) << QDate(2021, 2, 1) << QDate(2021, 3, 14) << 5 << 10
            << "Mon";
        // January 2021 begins on a Friday, so the first row starts on Monday 28 December 2020,
        // which lies in week 53 of 2020.
        QTest::newRow("first week is the last of the year before")
            << mondayFirst << QDate(2021, 1, 31) << QDate(2020, 12, 28) << QDate(2021, 2, 7) << 53 << 5
            << "Mon";
        // The rows start on Sunday 26 October, yet the expected headers are the same 44 to 49: 44
        // is the ISO week of that row's Monday, 27 October, not of its first cell.
        QTest::newRow("weeks starting on Sunday") << sundayFirst << QDate(2025, 11, 1) << QDate(2025, 10, 26)
                                                  << QDate(2025, 12, 6) << 44 << 49 << "Sun";
    }

    void monthIsLaidOutInWeeks()
    {
        QFETCH(QLocale, locale);
        QFETCH(QDate, month);
        QFETCH(QDate, firstCell);
        QFETCH(QDate, lastCell);
        QFETCH(int, firstWeek);
        QFETCH(int, lastWeek);
        QFETCH(QString, firstDayName);

        QLocale::setDefault(locale);
        MonthModel model;
        model.setMonth(month);

        // Whatever day is passed, the model keeps the first of that month.
        QCOMPARE(model.month(), QDate(month.year(), month.month(), 1));
        // Six weeks of seven days in every row above, even for a month that would fit in five.
        QCOMPARE(model.rowCount(), 6);
        QCOMPARE(model.columnCount(), 7);
        QCOMPARE(cellDate(model, 0, 0), firstCell);
        QCOMPARE(cellDate(model, 5, 6), lastCell);
        // The display text is the bare day number, such as "27" for 27 October.
        QCOMPARE(model.index(0, 0).data().toString(), QString::number(firstCell.day()));
        // The vertical header holds the week number of each row.
        QCOMPARE(model.headerData(0, Qt::Vertical).toInt(), firstWeek);
        QCOMPARE(model.headerData(5, Qt::Vertical).toInt(), lastWeek);
        QCOMPARE(model.headerData(0, Qt::Horizontal).toString(), firstDayName);

        const QModelIndex firstOfMonth = model.indexOfDayInMonth(model.month());
        QCOMPARE(cellDate(model, firstOfMonth.row(), firstOfMonth.column()), model.month());
        // indexOfDayInMonth accepts only dates of the shown month: a date before the grid is
        // rejected, and so is the last cell, which is on the grid but belongs to the following
        // month.
        QVERIFY(!model.indexOfDayInMonth(firstCell.addDays(-1)).isValid());
        QVERIFY(!model.indexOfDayInMonth(lastCell).isValid());
    }

    void daysLookAsTheirKindWants_data()
    {
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QColor>("ink");
        // An invalid colour here means the cell must give no BackgroundRole at all.
        QTest::addColumn<QColor>("fill"); // invalid: the grid's own
        QTest::addColumn<bool>("bold");

        // Wednesday 12 November 2025 stands as today in every row except the last.
        const QDate wednesday(2025, 11, 12);
        const QColor none;
        QTest::newRow("day of the month")
            << wednesday << QDate(2025, 11, 13) << QColor(Qt::white) << none << false;
        // Saturday 15 November takes the weekend ink; a chromatic ink may be shown lighter or
        // darker than listed.
        QTest::newRow("weekend") << wednesday << QDate(2025, 11, 15) << QColor(0x42, 0x8C, 0xDF) << none
                                 << false;
        // Monday 27 October, a day of the month before, is expected in the same ink as a weekday
        // of the month itself.
        QTest::newRow("month before")
            << wednesday << QDate(2025, 10, 27) << QColor(Qt::white) << none << false;
        // Saturday 6 December belongs to the month after, and its expected grey, being
        // unsaturated, must be shown exactly.
        QTest::newRow("month after, a weekend")
            << wednesday << QDate(2025, 12, 6) << QColor(0xC0, 0xC0, 0xC0) << none << false;
        // Only today gets a fill of its own and a bold font.
        QTest::newRow("today") << wednesday << wednesday << QColor(0xFF, 0x80, 0x40)
                               << QColor(0x00, 0x72, 0xC6) << true;
        // Today falls on 1 December, which the November grid shows as a day of the month after, so
        // it keeps that grey and gets neither the fill nor bold.
        QTest::newRow("today shown as a day of the month after")
            << QDate(2025, 12, 1) << QDate(2025, 12, 1) << QColor(0xC0, 0xC0, 0xC0) << none << false;
    }

    void daysLookAsTheirKindWants()
    {
        QFETCH(QDate, today);
        QFETCH(QDate, date);
        QFETCH(QColor, ink);
        QFETCH(QColor, fill);
        QFETCH(bool, bold);

        MonthModel model;
        // Every row is checked against the November 2025 grid; only today changes.
        model.setMonth(QDate(2025, 11, 1));
        model.setToday(today);
        const QModelIndex cell = cellOf(model, date);
        QVERIFY(cell.isValid());
        // The kind's colours, as light or as dark as reading them needs, and readable on the fill.
        const QColor shownInk = cell.data(Qt::ForegroundRole).value<QBrush>().color();
        QVERIFY2(sameColourShaded(shownInk, ink), qPrintable(shownInk.name()));
        const QVariant background = cell.data(Qt::BackgroundRole);
        // A fill must be present exactly when the row expects one.
        QCOMPARE(background.isValid(), fill.isValid());
        // With no fill of its own, the cell is drawn on the grid's fill, so that colour is taken
        // for the contrast check.
        const QColor shownFill = fill.isValid() ? background.value<QBrush>().color() : monthFill;
        QVERIFY2(sameColourShaded(shownFill, fill.isValid() ? fill : monthFill),
                 qPrintable(shownFill.name()));
        // The ink must stay readable on whatever ends up behind it, fill or grid.
        QVERIFY2(platform::contrastRatio(shownInk, shownFill) >= platform::minimumTextContrast,
                 qPrintable(shownInk.name() + " on " + shownFill.name()));
        // Bold is expected only in the row for today.
        QCOMPARE(cell.data(Qt::FontRole).value<QFont>().bold(), bold);
    }

    void groupShowsNineMonthsFromTheFirst_data()
    {
        QTest::addColumn<int>("month");
        QTest::addColumn<int>("year");
        QTest::addColumn<QStringList>("months");

        // The nine months follow the first one and cross into the next year where they need to.
        QTest::newRow("January") << 1 << 2025
                                 << QStringList{"01.2025", "02.2025", "03.2025", "04.2025", "05.2025",
                                                "06.2025", "07.2025", "08.2025", "09.2025"};
        QTest::newRow("November runs into the next year")
            << 11 << 2025 << QStringList{"11.2025", "12.2025", "01.2026", "02.2026", "03.2026",
                                         "04.2026", "05.2026", "06.2026", "07.2026"};
        // Starting in December, only the first month stays in 2030.
        QTest::newRow("December runs into the next year")
            << 12 << 2030 << QStringList{"12.2030", "01.2031", "02.2031", "03.2031", "04.2031",
                                         "05.2031", "06.2031", "07.2031", "08.2031"};
    }

    void groupShowsNineMonthsFromTheFirst()
    {
        QFETCH(int, month);
        QFETCH(int, year);
        QFETCH(QStringList, months);

        MonthCalendarGroup group;
        // Month and year are set separately, and each keeps the value given.
        group.setMonth(month);
        group.setYear(year);
        QCOMPARE(group.month(), month);
        QCOMPARE(group.year(), year);
        QCOMPARE(shownMonths(group), months);
        // Position 1 is the second month, and its table is named after it in the default locale.
        // For the January row, under the C locale, that reads "February 2025".
        QCOMPARE(accessibleName(daysOf(group, 1)),
                 QLocale().toString(group.shownMonth(1), QStringLiteral("MMMM yyyy")));
    }

    void arrowsAndPageKeysMoveTheWholeGroup()
    {
        MonthCalendarGroup group;
        group.setMonth(12);
        group.setYear(2025);
        // The group must be shown and exposed before mouse clicks and key presses reach its
        // buttons and tables.
        group.show();
        QVERIFY(QTest::qWaitForWindowExposed(&group));

        auto* previous = group.findChild<QToolButton*>(QStringLiteral("previousMonth"));
        auto* next = group.findChild<QToolButton*>(QStringLiteral("nextMonth"));
        QCOMPARE(accessibleName(previous), QStringLiteral("Previous month"));
        QCOMPARE(accessibleName(next), QStringLiteral("Next month"));

        // One click moves every month forward by one: from December 2025 to January 2026, so the
        // ninth month becomes September 2026.
        QTest::mouseClick(next, Qt::LeftButton);
        QCOMPARE(shownMonths(group).first(), QStringLiteral("01.2026"));
        QCOMPARE(shownMonths(group).last(), QStringLiteral("09.2026"));
        // Two clicks back from January 2026 land on November 2025, with the ninth month July 2026.
        QTest::mouseClick(previous, Qt::LeftButton);
        QTest::mouseClick(previous, Qt::LeftButton);
        QCOMPARE(shownMonths(group).first(), QStringLiteral("11.2025"));
        QCOMPARE(shownMonths(group).last(), QStringLiteral("07.2026"));

        // A table in the middle of the group is used, so paging by key works from any of the
        // months.
        QTableView* days = daysOf(group, 4);
        days->setFocus();
        // PageDown moves the group forward by one month, from 11 to 12.
        QTest::keyClick(days, Qt::Key_PageDown);
        QCOMPARE(group.month(), 12);
        QTest::keyClick(days, Qt::Key_PageUp);
        // Two PageUps from 12 give 10, and the year stays 2025.
        QTest::keyClick(days, Qt::Key_PageUp);
        QCOMPARE(group.month(), 10);
        QCOMPARE(group.year(), 2025);
    }

    void oneDateIsSelectedAndFollowsPaging()
    {
        MonthCalendarGroup group;
        group.setMonth(11);
        group.setYear(2025);
        group.show();
        QVERIFY(QTest::qWaitForWindowExposed(&group));

        // November shows at position 0 and December at position 1.
        QTableView* november = daysOf(group, 0);
        QTableView* december = daysOf(group, 1);
        const auto clickDay = [](QTableView* days, int row, int column) {
            // The click lands at the centre of the cell's rectangle, in the viewport's
            // coordinates.
            QTest::mouseClick(days->viewport(), Qt::LeftButton, {},
                              days->visualRect(days->model()->index(row, column)).center());
        };

        // Under the C locale, weeks begin on Monday, so row 0 of the November grid starts on 27
        // October and row 3 on 17 November. Column 3 of that row is 20 November.
        clickDay(november, 3, 3); // Thursday 20 November
        QCOMPARE(group.selectedDate(), QDate(2025, 11, 20));
        // 1 December 2025 is a Monday, so row 0, column 1 of the December grid is 2 December.
        clickDay(december, 0, 1); // Tuesday 2 December
        QCOMPARE(group.selectedDate(), QDate(2025, 12, 2));
        // The group holds one selected date: selecting in December clears the selection in
        // November.
        QVERIFY(!november->selectionModel()->hasSelection());

        // The Right arrow moves the selection to the next day.
        QTest::keyClick(december, Qt::Key_Right);
        QCOMPARE(group.selectedDate(), QDate(2025, 12, 3));

        // Paged forward, 3 December now stands in the first month, and the second no longer has it.
        group.page(1);
        // After paging, the first table shows December and holds the one selected cell, 3
        // December.
        QCOMPARE(november->selectionModel()->selectedIndexes().size(), 1);
        QCOMPARE(november->selectionModel()->selectedIndexes().first().data(MonthModel::DateRole).toDate(),
                 QDate(2025, 12, 3));
        QVERIFY(!december->selectionModel()->hasSelection());
    }
};

// A full widget application is needed, since the tests show windows and send mouse and key events.
QTEST_MAIN(TestMonthCalendarGroup)
#include "tst_monthcalendargroup.moc"
