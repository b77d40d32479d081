// The calendar window: starts at the current month each time it is opened, pages freely while
// open (restored from the task bar too), and hides again by its button, Esc or its close box.

#include "calendar/FrmCalendar.h"
#include "widgets/MonthCalendarGroup.h"

#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QToolButton>

using widgets::MonthCalendarGroup;

namespace {

// A calendar window whose today is whatever the test sets.
struct CalendarRig
{
    // Wires the window's clock to the rig's today field, so each test sets the date the window
    // treats as today before showing it.
    CalendarRig()
    {
        // Captures this, so the rig must stay where it was built; the window reads today at the
        // moment it asks, not at construction.
        window.setToday([this] { return today; });
    }

    MonthCalendarGroup& group() const { return *window.AdvSmoothCalendarGroup1(); }
    void pageForward() const
    {
        QTest::mouseClick(window.findChild<QToolButton*>(QStringLiteral("nextMonth")), Qt::LeftButton);
    }

    // Left as an invalid date until a test sets it, and declared before window so it exists when
    // the window is built.
    QDate today;
    TfrmCalendar window;
};

} // namespace

class TestFrmCalendar : public QObject
{
    Q_OBJECT

private slots:
    // Opened over a board widget, the window starts hidden and modeless and shows at a fixed 682
    // by 573, centred on the board. It leaves the board enabled and gives focus to the first
    // month's day grid, where Return does not close it.
    void isAHiddenModelessFixedWindow()
    {
        QWidget board;
        board.setGeometry(100, 100, 1117, 667);
        board.show();
        TfrmCalendar window(&board);
        QVERIFY(!window.isVisible());
        QCOMPARE(window.windowTitle(), QStringLiteral("Velora - Calendar"));
        QVERIFY(!window.isModal());

        window.showAndRaise();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(window.size(), QSize(682, 573));
        QCOMPARE(window.minimumSize(), window.maximumSize());
        QCOMPARE(window.frameGeometry().center(), board.frameGeometry().center());
        QCOMPARE(window.findChild<QPushButton*>(QStringLiteral("btnCloseCalendar"))->text(),
                 QStringLiteral("&Close"));
        QVERIFY(board.isEnabled());

        auto* firstMonth = window.findChild<QTableView*>(QStringLiteral("days"));
        QCOMPARE(window.focusWidget(), firstMonth);
        QTest::keyClick(firstMonth, Qt::Key_Return);
        QVERIFY(window.isVisible());
    }

    // Nine months are shown: month 8 is eight months after the first, so 15 March 2025 ends at
    // November 2025, and 1 December 2027 crosses into August 2028.
    void firstMonthIsTheCurrentOne_data()
    {
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QDate>("lastMonth");

        QTest::newRow("March") << QDate(2025, 3, 15) << QDate(2025, 11, 1);
        QTest::newRow("November") << QDate(2025, 11, 30) << QDate(2026, 7, 1);
        QTest::newRow("December") << QDate(2027, 12, 1) << QDate(2028, 8, 1);
    }

    void firstMonthIsTheCurrentOne()
    {
        QFETCH(QDate, today);
        QFETCH(QDate, lastMonth);

        CalendarRig rig;
        rig.today = today;
        rig.window.showAndRaise();

        QCOMPARE(rig.group().shownMonth(0), QDate(today.year(), today.month(), 1));
        QCOMPARE(rig.group().shownMonth(8), lastMonth);
        QCOMPARE(rig.group().today(), today);
    }

    void showingAgainStartsOverButShowingWhileOpenDoesNot_data()
    {
        QTest::addColumn<QString>("closedBy");
        QTest::newRow("Close button") << "button";
        QTest::newRow("Esc key") << "esc";
        QTest::newRow("close box") << "close box";
    }

    // From November 2025, two pages forward reach January 2026, and a second showAndRaise while
    // open keeps it; after each way of closing, showing again starts at the month of the new
    // today, February 2026.
    void showingAgainStartsOverButShowingWhileOpenDoesNot()
    {
        QFETCH(QString, closedBy);

        CalendarRig rig;
        rig.today = QDate(2025, 11, 20);
        rig.window.showAndRaise();
        QVERIFY(QTest::qWaitForWindowExposed(&rig.window));
        rig.pageForward();
        rig.pageForward();

        rig.window.showAndRaise();
        QCOMPARE(rig.group().shownMonth(0), QDate(2026, 1, 1));

        if (closedBy == "button")
            QTest::mouseClick(rig.window.findChild<QPushButton*>(QStringLiteral("btnCloseCalendar")),
                              Qt::LeftButton);
        else if (closedBy == "esc")
            QTest::keyClick(rig.window.AdvSmoothCalendarGroup1(), Qt::Key_Escape);
        else
            rig.window.close();
        QVERIFY(!rig.window.isVisible());

        rig.today = QDate(2026, 2, 3);
        rig.window.showAndRaise();
        QCOMPARE(rig.group().shownMonth(0), QDate(2026, 2, 1));
        QCOMPARE(rig.group().today(), QDate(2026, 2, 3));
    }

    // Restoring from minimised is not a new opening: December 2025, one page past November, stays
    // first, and today stays 20 November though the clock now says 3 February.
    void aWindowRestoredByTheDesktopKeepsItsMonths()
    {
        CalendarRig rig;
        rig.today = QDate(2025, 11, 20);
        rig.window.showAndRaise();
        QVERIFY(QTest::qWaitForWindowExposed(&rig.window));
        rig.pageForward();
        rig.window.showMinimized();
        QTRY_VERIFY(rig.window.isMinimized());

        rig.today = QDate(2026, 2, 3);
        rig.window.showNormal();

        QTRY_VERIFY(!rig.window.isMinimized());
        QCOMPARE(rig.group().shownMonth(0), QDate(2025, 12, 1));
        QCOMPARE(rig.group().today(), QDate(2025, 11, 20));
    }
};

QTEST_MAIN(TestFrmCalendar)
#include "tst_frmcalendar.moc"
