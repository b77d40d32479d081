// The updater window without a database: its texts, its controls and how the keyboard moves among them.

#include "ScriptedGuiDialogs.h"
#include "updater/StatusPanels.h"
#include "updater/UpdaterWindow.h"

#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

using updater::TfrmUpdater;

namespace {

// Looks a control up by object name and type. The tests dereference the result directly, so a
// control with that name and type has to exist.
template <typename Control> Control* control(const TfrmUpdater& window, const char* name)
{
    return window.findChild<Control*>(QLatin1String(name));
}

// Returns the value of the first line reading exactly "Name=…" in the file MENU_ENTRY names, or an
// empty string if the file cannot be opened. MultilineOption lets ^ and $ match at each line. A
// line such as "Name[de]=…" does not match, because "=" must follow "Name" directly.
QString menuEntryName()
{
    QFile entry(QStringLiteral(MENU_ENTRY));
    if (!entry.open(QIODevice::ReadOnly | QIODevice::Text))
        return QString();
    return QRegularExpression(QStringLiteral("^Name=(.+)$"), QRegularExpression::MultilineOption)
        .match(QString::fromUtf8(entry.readAll()))
        .captured(1);
}

// QPlainTextEdit returns lines joined by '\n', so a blank line becomes an empty string in the
// list.
QStringList memoLines(const TfrmUpdater& window, const char* name)
{
    return control<QPlainTextEdit>(window, name)->toPlainText().split(QLatin1Char('\n'));
}

} // namespace

// The updater window built without a data module: texts, layout, tab order, keys and the about
// box.
class TestUpdaterWindow : public QObject
{
    Q_OBJECT

private slots:
    void showsTheTextsAndControls();
    void tabSkipsTheFirstMemo();
    void enterAndEscPressNeitherButton();
    void closeButtonClosesTheWindow_data();
    void closeButtonClosesTheWindow();
    void f1AndTheSmallButtonOpenTheAboutBox();
};

void TestUpdaterWindow::showsTheTextsAndControls()
{
    TfrmUpdater window;
    // The title bar and the task switcher name the window as the menu does.
    QCOMPARE(window.windowTitle(), menuEntryName());
    // The window must open at exactly this size.
    QCOMPARE(window.size(), QSize(724, 489));
    QCOMPARE(control<QLabel>(window, "Label1")->text(),
             QStringLiteral("Velora Database Updater Utility 5.0"));
    QCOMPARE(control<QLabel>(window, "Label2")->text(), QStringLiteral("WARNING - PLEASE READ CAREFULLY"));
    QCOMPARE(
        memoLines(window, "Memo1"),
        QStringList({
            QStringLiteral(
                "NOTE: THE DB UPDATER MUST BE EXECUTED FROM THE FOLDER WHERE VELORA IS INSTALLED."),
            QString(),
            QStringLiteral("The updater will update the Velora Database TO Version 5.0."),
            QStringLiteral("Updating from any other versions will not work and cause unpredictated results "
                           "and data loss. "),
            QString(),
            QStringLiteral("QUENDRIX IS  NOT RESPONSIBLE FOR SUCH DATA LOSS."),
        }));
    QCOMPARE(
        memoLines(window, "Memo2"),
        QStringList({
            QStringLiteral("PLEASE SHUT DOWN Velora AND BACK UP THE  DATABASE BEFORE PROCEEDING."),
            QString(),
            QStringLiteral("DO NOT SHUTDOWN THE DATABASE!"),
            QString(),
            QStringLiteral("The Updater will create new tables and fields in the database in order that the "
                           "new functionaity will work correctly."),
            QStringLiteral("This program is required to be run only ONCE."),
            QStringLiteral("The computer MUST BE RE-STARTED when the updater has completed."),
            QString(),
            QStringLiteral("READ CAREFULLY:"),
            QStringLiteral("Once the updated version of Velora is in operation, any database backups of "
                           "Velora may NOT be"),
            QStringLiteral("used for any database restore purposes because the updated fields and table will "
                           "be LOST. "),
            QString(),
            QStringLiteral("Furthermore,  if the updater is re-run, that is, to UNDO AND REDO the changes. "
                           "IRRECOVERABLE DATA LOSS"),
            QStringLiteral("will occur. QUENDRIX WILL NOT BE RESPONSIBLE FOR SUCH DATA LOSS.  "),
            QString(),
            QStringLiteral("If problems are  encountered while the Updater is executing please provide a "
                           "detailed description of the problem "),
            QStringLiteral("and include screenshots of any messages. In this case the backed up copy  of the "
                           "database prior to the running "),
            QStringLiteral("this update may be used to restore the database to continue working, while the "
                           "error encountered "),
            QStringLiteral("is being investigated."),
        }));
    QVERIFY(control<QPlainTextEdit>(window, "Memo1")->isReadOnly());
    QVERIFY(control<QPlainTextEdit>(window, "Memo2")->isReadOnly());
    QCOMPARE(control<QPushButton>(window, "btnUpdate1")->text(), QStringLiteral("Update DB"));
    // The "&" marks C as the mnemonic, which the Alt+C row and the about box's shortcut list rely
    // on.
    QCOMPARE(control<QPushButton>(window, "btnClose")->text(), QStringLiteral("&Close"));

    auto* status = control<updater::StatusPanels>(window, "stStatus");
    // There are four panels, and the first, which holds the connection status, is empty while no
    // database has been tried.
    QCOMPARE(status->panelCount(), 4);
    QCOMPARE(status->panelText(0), QString());

    // Geometry is only final once the window is shown and exposed, so the layout checks come after
    // this wait.
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // The buttons stand over the lower right part of Memo2.
    const QRect memo2 = control<QPlainTextEdit>(window, "Memo2")->geometry();
    QVERIFY(memo2.contains(control<QPushButton>(window, "btnUpdate1")->geometry()));
    QVERIFY(memo2.contains(control<QPushButton>(window, "btnClose")->geometry()));
    // The status bar ends exactly at the window's bottom edge.
    QCOMPARE(status->geometry().bottom(), window.rect().bottom());
}

void TestUpdaterWindow::tabSkipsTheFirstMemo()
{
    TfrmUpdater window;
    window.show();
    // Keyboard focus exists only once the window is active, so the tab and key tests wait for this
    // rather than for exposure.
    QVERIFY(QTest::qWaitForWindowActive(&window));
    // Focus starts on Memo2 and comes back to Memo2 after btnClose, so Memo1 never takes focus.
    // With four steps, a chain that included Memo1 would show it somewhere in the list.
    const QStringList expected = {QStringLiteral("Memo2"), QStringLiteral("btnUpdate1"),
                                  QStringLiteral("btnClose"), QStringLiteral("Memo2")};
    QStringList visited;
    // Each step records the focused control, then presses Tab on it: Memo2, btnUpdate1, btnClose,
    // Memo2.
    for (int i = 0; i < expected.size(); ++i) {
        QVERIFY(QApplication::focusWidget());
        visited.append(QApplication::focusWidget()->objectName());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    QCOMPARE(visited, expected);
}

void TestUpdaterWindow::enterAndEscPressNeitherButton()
{
    TfrmUpdater window;
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QSignalSpy updatePressed(control<QPushButton>(window, "btnUpdate1"), &QPushButton::clicked);
    QSignalSpy closePressed(control<QPushButton>(window, "btnClose"), &QPushButton::clicked);
    // Each focusable control in turn gets Return and then Escape. Neither button may report a
    // click, and Escape must not close the window.
    for (const char* name : {"Memo2", "btnUpdate1", "btnClose"}) {
        QWidget* focused = window.findChild<QWidget*>(QLatin1String(name));
        focused->setFocus();
        QTest::keyClick(focused, Qt::Key_Return);
        QTest::keyClick(focused, Qt::Key_Escape);
    }
    QCOMPARE(updatePressed.count(), 0);
    QCOMPARE(closePressed.count(), 0);
    QVERIFY(window.isVisible());
}

void TestUpdaterWindow::closeButtonClosesTheWindow_data()
{
    // The same close is checked once by mouse and once by the Alt+C mnemonic of "&Close".
    QTest::addColumn<bool>("byMnemonic");
    QTest::newRow("mouse") << false;
    QTest::newRow("Alt+C") << true;
}

void TestUpdaterWindow::closeButtonClosesTheWindow()
{
    QFETCH(bool, byMnemonic);
    TfrmUpdater window;
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    // The key goes to the window, not to the button, so the mnemonic has to work from whatever
    // control holds focus.
    if (byMnemonic)
        QTest::keyClick(&window, Qt::Key_C, Qt::AltModifier);
    else
        QTest::mouseClick(control<QPushButton>(window, "btnClose"), Qt::LeftButton);
    // QTRY_VERIFY keeps polling, because hiding may happen only after further events are
    // processed.
    QTRY_VERIFY(!window.isVisible());
}

void TestUpdaterWindow::f1AndTheSmallButtonOpenTheAboutBox()
{
    // The scripted GUI dialogs record about requests instead of showing a box.
    testlib::ScriptedGuiDialogs dialogs;
    TfrmUpdater window;
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F1);
    QTest::mouseClick(control<QToolButton>(window, "btnAbout"), Qt::LeftButton);

    // Two requests are expected: the first from F1, the second from the small button.
    QCOMPARE(dialogs.aboutRequests().size(), 2);
    const platform::AboutRequest about = dialogs.aboutRequests().constFirst();
    QCOMPARE(about.programName, menuEntryName());
    QCOMPARE(about.owner, &window);
    QStringList keys;
    for (const platform::KeyboardShortcut& shortcut : about.shortcuts)
        keys << shortcut.keys;
    QVERIFY(keys.contains(QStringLiteral("F1")));
    // QKeySequence::mnemonic turns "&Close" into Alt+C. Its text form must appear among the
    // shortcuts the about box lists.
    QVERIFY(
        keys.contains(QKeySequence::mnemonic(control<QPushButton>(window, "btnClose")->text()).toString()));
    QVERIFY(window.isVisible());
}

QTEST_MAIN(TestUpdaterWindow)
#include "tst_updaterwindow.moc"
