// What the task editor's controls take before anything is saved: lengths, the person kind, the consultant
// lookup, colours, and the first missing input a save reports.

#include "LiveBoardSupport.h"
#include "TaskEditorControls.h"

#include "platformgui/ColorValue.h"
#include "widgets/LookupDropDown.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QTableView>
#include <QTest>

using boardtest::BoardWindow;
using Editor = boardtest::TaskEditorControls;
using testlib::Backend;

// Tests of what the task editor's controls accept before any save: the description's 250-character
// limit for typing and pasting, the order in which a save reports missing input and where focus
// goes, the person-kind radios however they are checked, the consultant lookup's grid and length,
// an empty consultant list, the colour dialogs' starting colours, and the calendar button. Each
// test builds its own BoardWindow, some for both backends and some for SQLite only, and reads
// boxes and colour requests through w.dialogs.
class TestTaskEditorInput : public QObject
{
    Q_OBJECT

private slots:
    // What comes past the limit is dropped; the text after the cursor is kept.
    void theDescriptionTakesAtMost250Characters_data()
    {
        testlib::addBackendColumn();
        QTest::addColumn<QString>("before");
        QTest::addColumn<int>("cursor");
        QTest::addColumn<bool>("pasted"); // else typed
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("expected");
        // Typed into an empty box, 260 characters become 250, on both backends.
        for (const Backend backend : {Backend::Sqlite, Backend::Postgres})
            boardtest::newRow(backend, "typed into an empty box")
                << QString() << 0 << false << QString(260, 'd') << QString(250, 'd');
        // 240 characters already there plus 20 pasted makes 260, so 10 pasted characters are over
        // the limit.
        const QString full(240, 'a');
        const QString paste(20, 'p');
        // Returns the QTestData& so the caller can stream the row's values; pasted rows use SQLite
        // only.
        const auto pastedRow = [](const char* where) -> QTestData& {
            return boardtest::newRow(Backend::Sqlite, where);
        };
        // At position 10, the first 10 'a's, then only 10 of the 20 'p's, then all 230 'a's after
        // the cursor: the pasted text is cut and the text after the cursor stays whole.
        pastedRow("pasted in the middle")
            << full << 10 << true << paste << QString(10, 'a') + QString(10, 'p') + QString(230, 'a');
        pastedRow("pasted at the start")
            << full << 0 << true << paste << QString(10, 'p') + QString(240, 'a');
        pastedRow("pasted at the end")
            << full << 240 << true << paste << QString(240, 'a') + QString(10, 'p');
    }

    void theDescriptionTakesAtMost250Characters()
    {
        QFETCH(Backend, backend);
        QFETCH(QString, before);
        QFETCH(int, cursor);
        QFETCH(bool, pasted);
        QFETCH(QString, input);
        QFETCH(QString, expected);
        VELORA_SKIP_UNLESS_AVAILABLE(backend);
        BoardWindow w(backend);
        QVERIFY(w.isReady());
        QVERIFY(w.show());
        Editor editor(w);
        editor.description->setPlainText(before);
        // The cursor is placed before typing or pasting, so the input goes in at that position.
        QTextCursor at = editor.description->textCursor();
        at.setPosition(cursor);
        editor.description->setTextCursor(at);

        if (pasted) {
            // Ctrl+V pastes from the clipboard; the key click is sent to the description box.
            QGuiApplication::clipboard()->setText(input);
            QTest::keyClick(editor.description, Qt::Key_V, Qt::ControlModifier);
        } else {
            QTest::keyClicks(editor.description, input);
        }

        QCOMPARE(editor.description->toPlainText(), expected);
    }

    void validationReportsTheFirstMissingInput_data()
    {
        // The prefix chooses how the person is entered: "adhoc:" types an ad-hoc name and
        // "lookup:" types into the lookup without choosing from the grid; any other non-empty
        // value is chosen from the grid.
        QTest::addColumn<QString>("person"); // a consultant's name; "adhoc:" and the name typed; "lookup:"
                                             // and the lookup's text
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("goesTo");

        // Title and description are missing too, but the consultant is reported first.
        QTest::newRow("no consultant and no title") << ""
                                                    << ""
                                                    << ""
                                                    << "Please select a consultant."
                                                    << "cboKBAgent";
        // A lookup of three blanks counts as no consultant.
        QTest::newRow("a consultant of blanks") << "lookup:   "
                                                << "T"
                                                << "D"
                                                << "Please select a consultant."
                                                << "cboKBAgent";
        QTest::newRow("an ad-hoc task for nobody") << "adhoc: "
                                                   << ""
                                                   << "D"
                                                   << "A task responsible must be entered."
                                                   << "edtKBAdhocName";
        // Tab and space count as no title, and the title is reported before the empty description.
        QTest::newRow("no title") << "adhoc:Jo"
                                  << "\t "
                                  << ""
                                  << "A task title must be entered."
                                  << "edtKBTaskTitle";
        QTest::newRow("no description") << "Ben Okafor"
                                        << "T"
                                        << " \n "
                                        << "A task description is required."
                                        << "memKBTaskDesc";
    }

    void validationReportsTheFirstMissingInput()
    {
        QFETCH(QString, person);
        QFETCH(QString, title);
        QFETCH(QString, description);
        QFETCH(QString, message);
        QFETCH(QString, goesTo);
        BoardWindow w(Backend::Sqlite);
        QVERIFY(w.isReady());
        QVERIFY(w.show());
        Editor editor(w);
        const int tasks = w.keysWhere("1 = 1").size();
        if (person.startsWith("adhoc:")) {
            editor.adhoc->click();
            // mid(6) drops "adhoc:"; mid(7) below drops "lookup:".
            editor.adhocName->setText(person.mid(6));
        } else if (person.startsWith("lookup:")) {
            editor.lookup->setText(person.mid(7));
        } else if (!person.isEmpty()) {
            QVERIFY(w.chooseConsultant(person));
        }
        // Without a window manager no window is active once the lookup's pop-up closed: the board is made
        // active as one would make it.
        w.window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w.window.get()));
        editor.title->setText(title);
        editor.description->setPlainText(description);

        editor.save->click();

        QCOMPARE(w.dialogs.texts(), QStringList{message});
        QCOMPARE(w.dialogs.boxes().first().kind, platform::BoxKind::Error);
        // A missing consultant opens the lookup's drop-down; the other cases move focus to the
        // named control. QTRY_COMPARE waits, since focus may arrive later.
        if (goesTo == "cboKBAgent")
            QVERIFY(editor.lookup->isDroppedDown());
        else
            QTRY_COMPARE(QApplication::focusWidget(), w.window->findChild<QWidget*>(goesTo));
        QVERIFY(w.settle());
        // A refused save stores nothing, keeps the typed title and stays in KBNew.
        QCOMPARE(w.keysWhere("1 = 1").size(), tasks);
        QCOMPARE(editor.title->text(), title);
        QCOMPARE(w.window->EditMode, QString("KBNew"));
    }

    void thePersonKindFollowsTheRadiosHoweverTheyAreChecked_data()
    {
        QTest::addColumn<QString>("way");
        QTest::newRow("mouse") << "mouse";
        QTest::newRow("arrow keys") << "keys";
        QTest::newRow("assistive technology's Toggle") << "toggle";
    }

    void thePersonKindFollowsTheRadiosHoweverTheyAreChecked()
    {
        QFETCH(QString, way);
        BoardWindow w(Backend::Sqlite);
        QVERIFY(w.isReady());
        QVERIFY(w.show());
        w.window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w.window.get()));
        Editor editor(w);
        // Checks the radio in the row's way and returns whether it ended up checked.
        const auto check = [&](QRadioButton* radio) {
            if (way == "mouse") {
                QTest::mouseClick(radio, Qt::LeftButton);
            } else if (way == "keys") {
                QRadioButton* other = radio == editor.adhoc ? editor.consult : editor.adhoc;
                other->setFocus();
                // The arrow key is pressed on the other radio: Right from consultant checks
                // ad-hoc, and Left from ad-hoc checks consultant.
                QTest::keyClick(other, radio == editor.adhoc ? Qt::Key_Right : Qt::Key_Left);
            } else {
                // The accessibility toggle action, as assistive technology would send it.
                QAccessible::queryAccessibleInterface(radio)->actionInterface()->doAction(
                    QAccessibleActionInterface::toggleAction());
            }
            return radio->isChecked();
        };
        // Text in the lookup first, so switching to ad-hoc must be seen to clear it.
        editor.lookup->setText("Alice");

        QVERIFY(check(editor.adhoc));
        // Ad-hoc makes the name editable and disables and empties the lookup; the consultant radio
        // below reverses this and empties the name.
        QVERIFY(!editor.adhocName->isReadOnly());
        QVERIFY(!editor.lookup->isEnabled());
        QCOMPARE(editor.lookup->text(), QString());

        editor.adhocName->setText("Pat");
        QVERIFY(check(editor.consult));
        QVERIFY(editor.adhocName->isReadOnly());
        QCOMPARE(editor.adhocName->text(), QString());
        QVERIFY(editor.lookup->isEnabled());
    }

    void theConsultantLookupAsSetUp()
    {
        BoardWindow w(Backend::Sqlite);
        QVERIFY(w.isReady());
        QVERIFY(w.show());
        auto* lookup = w.control<widgets::LookupComboBox>("cboKBAgent");
        const QAbstractItemModel* grid = lookup->dropDown()->grid()->model();
        QCOMPARE(grid->headerData(0, Qt::Horizontal).toString(), QString("Consultants"));
        QCOMPARE(grid->index(0, 0).data().toString(), QString("Alice Brennan"));
        // Rows 0 and 2 share a background and row 1 is white, so the colours alternate.
        QCOMPARE(grid->index(0, 0).data(Qt::BackgroundRole).value<QColor>(), QColor(199, 218, 240));
        QCOMPARE(grid->index(1, 0).data(Qt::BackgroundRole).value<QColor>(), QColor(Qt::white));
        QCOMPARE(grid->index(2, 0).data(Qt::BackgroundRole).value<QColor>(), QColor(199, 218, 240));
        // Seven characters typed, five kept: the lookup's edit takes at most five.
        QTest::keyClicks(lookup->findChild<QLineEdit*>("edit"), "Abcdefg");
        QCOMPARE(lookup->text(), QString("Abcde"));
    }

    void aConsultantListWithoutRowsSaysSo()
    {
        // Content::Tables gives tables without rows, so the consultant list is empty.
        BoardWindow w(Backend::Sqlite, testlib::Content::Tables);
        QVERIFY(w.isReady());
        QVERIFY(w.show());
        w.task.AgentID = "AG001";
        // Choosing still returns true; the empty list is reported in a plain box and the agent set
        // beforehand is kept.
        QVERIFY(w.chooseConsultant(QString()));
        QCOMPARE(w.dialogs.texts(),
                 QStringList{"The consultants are not setup.\rUse the configuration option to set them up."});
        QCOMPARE(w.dialogs.boxes().first().kind, platform::BoxKind::Plain);
        QCOMPARE(w.task.AgentID, QString("AG001"));
    }

    // Each colour dialog starts from the colour the editor holds; a cancelled one changes nothing. What a
    // save stores of them is tst_taskeditor's.
    void theColourDialogsStartFromTheEditorsColours_data() { testlib::addBackendRows(); }

    void theColourDialogsStartFromTheEditorsColours()
    {
        QFETCH(Backend, backend);
        VELORA_SKIP_UNLESS_AVAILABLE(backend);
        BoardWindow w(backend);
        QVERIFY(w.isReady());
        QVERIFY(w.show());
        Editor editor(w);
        auto* titleColour = w.control<QToolButton>("btnTitleColor");
        auto* background = w.control<QToolButton>("btnKBBGTaskColor");
        // Four answers in click order: title colour chosen, title cancelled, background cancelled,
        // background chosen.
        w.dialogs.answerNextColor(QColor(10, 20, 30));
        w.dialogs.answerNextColor(std::nullopt);
        w.dialogs.answerNextColor(std::nullopt);
        w.dialogs.answerNextColor(QColor(200, 100, 50));
        titleColour->click();
        titleColour->click();
        background->click();
        background->click();
        QCOMPARE(w.dialogs.colorRequests().size(), 4);
        // The first dialog starts from asItStarts' title colour, and the second from the colour
        // just chosen; cancelling the second leaves the title's text colour as chosen.
        QCOMPARE(w.dialogs.colorRequests().at(0).initial, platform::colorFromValue(8388608));
        QCOMPARE(w.dialogs.colorRequests().at(1).initial, QColor(10, 20, 30));
        QCOMPARE(editor.title->palette().color(QPalette::Text), QColor(10, 20, 30));
        // Both background dialogs start white because the cancelled one changed nothing.
        QCOMPARE(w.dialogs.colorRequests().at(2).initial, QColor(Qt::white));
        QCOMPARE(w.dialogs.colorRequests().at(3).initial, QColor(Qt::white));
        QCOMPARE(editor.description->palette().color(QPalette::Base), QColor(200, 100, 50));
    }

    void theCalendarButtonOpensTheCalendar()
    {
        BoardWindow w(Backend::Sqlite, testlib::Content::Tables);
        QVERIFY(w.isReady());
        int opened = 0;
        // Replaces what the calendar button calls with a counter, so the test needs no shown
        // window and no real calendar.
        w.window->setCalendarOpener([&] { ++opened; });
        w.control<QToolButton>("btnKBCalendar")->click();
        QCOMPARE(opened, 1);
    }
};

QTEST_MAIN(TestTaskEditorInput)
#include "tst_taskeditorinput.moc"
