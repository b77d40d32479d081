// Every text a user can see in the programs' windows reads against its fill (WCAG AA, 4.5:1), on a light
// desktop and on a dark one as qt6ct sets it: read from renderings of the windows, not from their colours.
// The cards are left out: their colours are the user's.

#include "BoardTestSupport.h"
#include "TextContrast.h"

#include "calendar/FrmCalendar.h"
#include "mail/FrmEmailClient.h"
#include "mail/SmtpMailSystem.h"
#include "platformgui/ReadableColors.h"
#include "updater/UpdaterWindow.h"
#include "widgets/KanbanColumnView.h"
#include "widgets/LookupComboBox.h"
#include "widgets/LookupDropDown.h"
#include "widgets/MonthCalendarGroup.h"

#include <QApplication>
#include <QHeaderView>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include <functional>
#include <memory>

namespace {

// Chooses which of the two palettes everyTextReadsAgainstItsFill installs before it builds a row's
// scene.
enum class Desktop
{
    Light,
    Dark
};

// A window as a user meets it, and what of it is not the program's to colour.
struct Scene
{
    // The widget that testlib::readTexts renders and reads; each maker sets it only on success.
    QWidget* window = nullptr;
    // Handed to testlib::readTexts as widgets that are not to be read.
    QList<const QWidget*> skipped;
    std::function<void()> keepAlive; // owns what the window needs while it is read
};

using SceneMaker = std::function<bool(Scene&)>;

// The board after its load, a card selected and a column's filter open; then as the scene goes on.
SceneMaker boardScene(std::function<bool(boardtest::BoardWindow&)> then)
{
    // The lambda holds its own copy of then, so the maker stays usable after boardScene returns
    // and can run for several data rows. Each run builds a fresh board over a new SQLite database.
    return [then](Scene& scene) {
        // Shared so that keepAlive can own the BoardWindow, and with it the window the scene
        // points at, after this lambda returns.
        auto shared = std::make_shared<boardtest::BoardWindow>(testlib::Backend::Sqlite);
        boardtest::BoardWindow& w = *shared;
        if (!w.isReady() || !w.show())
            return false;
        // The first card of column 0 is selected so that the task editor shows a task. An empty
        // first column fails the scene instead of reading an editor without one.
        const QStringList keys = w.shownKeys(0);
        if (keys.isEmpty() || !w.selectCard(keys.constFirst()))
            return false;
        // Every tool button with that accessible name is clicked. If none is found no filter
        // opens, and the scene goes on without it.
        for (QToolButton* button : w.window->findChildren<QToolButton*>()) {
            if (button->accessibleName() == QStringLiteral("Filter To Do"))
                button->click();
        }
        // then runs after the selection and the filter, so a variant such as the ad-hoc click acts
        // on that state; a false from it fails the scene.
        if (!then(w))
            return false;
        scene.window = w.window.get();
        // The card views are looked up after then has run, so the skipped list matches the window
        // as it will be read.
        for (const widgets::KanbanColumnView* cards : w.window->findChildren<widgets::KanbanColumnView*>())
            scene.skipped.append(cards);
        // The empty lambda exists only for its capture: copying it copies shared and keeps the
        // BoardWindow alive.
        scene.keepAlive = [shared] {};
        return true;
    };
}

bool consultantList(Scene& scene)
{
    Scene board;
    // A whole board scene is built first because the lookup lives in the board window. Its
    // keepAlive is passed on so that the board outlives this function.
    if (!boardScene([](boardtest::BoardWindow&) { return true; })(board))
        return false;
    auto* lookup = board.window->findChild<widgets::LookupComboBox*>(QStringLiteral("cboKBAgent"));
    lookup->showDropDown();
    // Waits until the drop-down is exposed and its grid has at least one row, so that consultant
    // names are among the texts read.
    if (!QTest::qWaitForWindowExposed(lookup->dropDown()) ||
        !QTest::qWaitFor([&] { return lookup->dropDown()->grid()->model()->rowCount() > 0; }))
        return false;
    // Only the drop-down is read, and nothing in it is skipped.
    scene.window = lookup->dropDown();
    scene.keepAlive = board.keepAlive;
    return true;
}

bool composer(Scene& scene)
{
    // The BoardWindow supplies database, program folder, requests, task and handover for the
    // composer; its own window is never shown.
    auto shared = std::make_shared<boardtest::BoardWindow>(testlib::Backend::Sqlite);
    if (!shared->isReady())
        return false;
    // Held in a shared_ptr because the composer receives it as a reference and must not outlive
    // it. keepAlive holds all three together.
    auto system = std::make_shared<mail::SmtpMailSystem>(shared->handover, shared->programFolder);
    auto window =
        std::make_shared<mail::TfrmEmailClient>(shared->requests, shared->task, shared->handover, *system);
    window->show();
    auto* letters = window->findChild<QTableView*>(QStringLiteral("grdDocMailerLetters"));
    // Waits for at least one letter row, so that the letters table has rows of text to read.
    if (!QTest::qWaitForWindowExposed(window.get()) ||
        !QTest::qWaitFor([&] { return letters->model()->rowCount() > 0; }))
        return false;
    scene.window = window.get();
    // The letters' indicator column marks the current row and shows no text.
    scene.skipped.append(letters->verticalHeader());
    scene.keepAlive = [shared, system, window] {};
    return true;
}

bool calendar(Scene& scene)
{
    auto window = std::make_shared<TfrmCalendar>();
    window->showAndRaise();
    if (!QTest::qWaitForWindowExposed(window.get()))
        return false;
    // A day chosen, beside today.
    auto* days = window->findChild<QTableView*>(QStringLiteral("days"));
    // The cell at row 2, column 3 of the days model, clicked at the centre of its on-screen
    // rectangle as a mouse user would.
    const QModelIndex day = days->model()->index(2, 3);
    QTest::mouseClick(days->viewport(), Qt::LeftButton, {}, days->visualRect(day).center());
    // If the click did not select the cell, the scene fails rather than read a calendar with no
    // chosen day.
    if (!days->selectionModel()->isSelected(day))
        return false;
    scene.window = window.get();
    scene.keepAlive = [window] {};
    return true;
}

bool updaterWindow(Scene& scene)
{
    auto window = std::make_shared<updater::TfrmUpdater>();
    // Set before show, so the window's first painting already carries a status text.
    window->showConnectionStatus(QStringLiteral("DB connection OK - /opt/velora-kanban/ZRVelora.udl"));
    window->show();
    if (!QTest::qWaitForWindowExposed(window.get()))
        return false;
    scene.window = window.get();
    scene.keepAlive = [window] {};
    return true;
}

} // namespace

Q_DECLARE_METATYPE(Desktop)
Q_DECLARE_METATYPE(SceneMaker)

class TestTextContrast : public QObject
{
    Q_OBJECT

private slots:
    // Both settings hold for every row, so rows differ only in palette and scene.
    void initTestCase()
    {
        QApplication::setStyle(QStringLiteral("Fusion"));
        testlib::drawTextUnsmoothed();
    }

    // Each of the seven scenes is paired with both desktops, giving fourteen rows named like
    // "calendar, dark desktop".
    void everyTextReadsAgainstItsFill_data()
    {
        QTest::addColumn<Desktop>("desktop");
        QTest::addColumn<SceneMaker>("scene");

        // Only the makers are stored here; each scene is built when its own row runs.
        const std::pair<const char*, SceneMaker> scenes[] = {
            {"board with its task editor", boardScene([](boardtest::BoardWindow&) { return true; })},
            {"task editor for an ad-hoc task", boardScene([](boardtest::BoardWindow& w) {
                 w.control<QRadioButton>("radAdhoc")->click();
                 return w.control<QRadioButton>("radAdhoc")->isChecked();
             })},
            {"task editor with a task loaded", boardScene([](boardtest::BoardWindow& w) {
                 w.control<QPushButton>("btnKBEditTask")->click();
                 // The loaded editor counts only if the board settles and no box was recorded
                 // while loading.
                 return w.settle() && w.dialogs.boxes().isEmpty();
             })},
            {"consultant list", consultantList},
            {"mail composer", composer},
            {"calendar", calendar},
            {"database updater", updaterWindow},
        };
        for (const auto& [name, maker] : scenes) {
            QTest::addRow("%s, light desktop", name) << Desktop::Light << maker;
            QTest::addRow("%s, dark desktop", name) << Desktop::Dark << maker;
        }
    }

    void everyTextReadsAgainstItsFill()
    {
        QFETCH(Desktop, desktop);
        QFETCH(SceneMaker, scene);
        // The palette is installed before the scene is built, so the windows are created under it.
        QApplication::setPalette(desktop == Desktop::Dark ? testlib::darkDesktopPalette()
                                                          : testlib::lightDesktopPalette());
        Scene shown;
        QVERIFY(scene(shown));
        if (QWidget* focused = QApplication::focusWidget())
            focused->clearFocus(); // a focus frame is no text

        const QList<testlib::TextReading> readings = testlib::readTexts(shown.window, shown.skipped);

        // At least five readings are required so that a rendering in which hardly any text was
        // found cannot pass. The count is printed on failure.
        QVERIFY2(readings.size() >= 5, qPrintable(QString::number(readings.size())));
        QStringList unreadable;
        for (const testlib::TextReading& reading : readings) {
            // Each text below platform::minimumTextContrast is listed with its ink ("nothing seen"
            // when no ink was found), its fill and its ratio to two places, for example "Save -
            // #777777 on #ffffff, 4.48:1".
            if (reading.contrast < platform::minimumTextContrast)
                unreadable << QStringLiteral("%1 - %2 on %3, %4:1")
                                  .arg(reading.text,
                                       reading.ink.isValid() ? reading.ink.name() : "nothing seen",
                                       reading.fill.name(), QString::number(reading.contrast, 'f', 2));
        }
        // The failures are gathered before the check, so one run reports every unreadable text,
        // one per line.
        QVERIFY2(unreadable.isEmpty(), qPrintable(QLatin1Char('\n') + unreadable.join(QLatin1Char('\n'))));
    }
};

QTEST_MAIN(TestTextContrast)
#include "tst_textcontrast.moc"
