/*
 * Qt Test cases that drive the kanban board window through the BoardWindow harness against freshly
 * built test databases. Scripted dialogs record message boxes, output, about and mail requests so
 * each slot can count and read them afterwards. A typical slot builds the window, waits for it to
 * settle, acts on named child controls, then compares shown cards, status panels and chart bars
 * with rows read straight from the same database. Slots with a `_data` twin run once per row, and
 * most rows name a backend that is skipped when it is not available.
 */
#include "board/FrmKanban.h"
#include "BoardTestSupport.h"
#include "ScriptedDialogs.h"
#include "store/CurrentTask.h"
#include "store/KanbanStatements.h"
#include "store/KBDataModule.h"
#include "store/WorkContext.h"
#include "TestDatabases.h"
#include "TestFiles.h"

#include <QComboBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include "platformgui/Application.h"
#include "platformgui/ColorValue.h"
#include "widgets/BarChart.h"
#include "widgets/ElidedLabel.h"
#include "widgets/KanbanBoard.h"
#include "widgets/KanbanDatabaseAdapter.h"
#include "widgets/LookupComboBox.h"

using boardtest::BoardWindow;
using testlib::Backend;

namespace {

// Fills the search option and criterion, clicks the search button and waits for the window to
// settle. A failing QVERIFY here records the failure but only returns from this helper, so the
// calling slot carries on.
void search(BoardWindow& w, const QString& option, const QString& criterion)
{
    // Setting the edit text rather than choosing an index lets callers try options that are not in
    // the list, such as "Everything".
    w.window->findChild<QComboBox*>("cboKBSearch")->setEditText(option);
    w.window->findChild<QLineEdit*>("edtKBsearchCrit")->setText(criterion);
    w.window->findChild<QToolButton*>("btnKBSearch")->click();
    QVERIFY(w.settle());
}

// Each bar of the chart as its text and its two colours.
QStringList barLooks(const BoardWindow& w)
{
    QStringList looks;
    // One entry per bar, e.g. "To-Do: 2 #000080 #a6c9f0": the bar's text, then its colour and
    // second colour as #rrggbb names.
    for (int i = 0; i < w.chart().pointCount(); ++i)
        looks.append(QString("%1 %2 %3")
                         .arg(w.chart().pointText(i), w.chart().point(i).color.name(),
                              w.chart().point(i).secondColor.name()));
    return looks;
}

// Takes the list by value and sorts the copy, so shown keys, which follow board order, can be
// compared with key lists from the database regardless of order.
QStringList sorted(QStringList keys)
{
    keys.sort();
    return keys;
}

} // namespace

// Test slots for the board window; every slot builds its own window and database, so no state
// carries from one slot to the next.
class TestFrmKanban : public QObject
{
    Q_OBJECT

private slots:
    // Rows vary whether a data-link file exists and what the settings file holds, with the company
    // panel text and the message-box openings each case must give.
    void creationShowsConnectionAndCompany_data()
    {
        QTest::addColumn<bool>("withDataLink");
        QTest::addColumn<QByteArray>("ini");
        QTest::addColumn<QString>("companyPanel");
        QTest::addColumn<QStringList>("boxStarts");

        // The box text carries a carriage return between its two sentences; boxes are matched by
        // prefix only, so anything after this text is ignored.
        const QString noCompany = "No active company is found. Check that a company was selected\r"
                                  "and try again. VK-KANBAN will now close.";
        // The leading blank in "Company= VEL01" must not reach the panel, which expects "VEL01".
        QTest::newRow("connected, company set")
            << true << QByteArray("[SELCOMPANY]\nCompany= VEL01\n") << "VEL01" << QStringList{};
        QTest::newRow("connected, company of blanks")
            << true << QByteArray("[SELCOMPANY]\nCompany=' '\n") << "" << QStringList{noCompany};
        QTest::newRow("connected, no settings file") << true << QByteArray() << "" << QStringList{noCompany};
        // Without a data link the company is still read and shown, and the only box is the
        // connection message.
        QTest::newRow("no data-link file") << false << QByteArray("[SELCOMPANY]\nCompany=VEL01\n") << "VEL01"
                                           << QStringList{"No Database connection established.\r"};
    }

    void creationShowsConnectionAndCompany()
    {
        QFETCH(bool, withDataLink);
        QFETCH(QByteArray, ini);
        QFETCH(QString, companyPanel);
        QFETCH(QStringList, boxStarts);

        testlib::FreshDatabase db(Backend::Sqlite, testlib::Content::Tables);
        // The folder name contains blanks, so every program path built below has spaces in it.
        QTemporaryDir folder(QDir::tempPath() + "/kanban board XXXXXX");
        const QString programFolder = folder.path() + '/';
        // The returned data-link path is kept because status panel 0 must name it.
        const QString dataLink = withDataLink ? db.writeDataLinkFile(programFolder) : QString();
        if (!ini.isEmpty())
            QVERIFY(testlib::writeBytes(programFolder + "IniVelora.ini", ini));

        // Created before the window so its box records cover everything the window shows from
        // creation on.
        testlib::ScriptedDialogs dialogs;
        WorkContext workContext;
        CurrentTask currentTask;
        store::BoardRequests requests(programFolder);
        // The database is connected before the window exists; FormCreate then starts work that
        // finishes asynchronously, hence the wait on isBusy, which fails the check on timeout.
        requests.connectDatabase();
        TfrmKanban window(requests, workContext, currentTask, programFolder);
        window.FormCreate();
        QVERIFY(QTest::qWaitFor([&] { return !requests.isBusy(); }));

        QCOMPARE(window.windowTitle(), QString("VL-KANBAN"));
        QCOMPARE(window.statusPanelText(0), withDataLink ? "DB connection OK - " + dataLink : QString());
        QCOMPARE(window.statusPanelText(1), companyPanel);
        QCOMPARE(window.statusPanelText(2), QString());
        // The box count must match exactly, and each box text must start with its expected
        // opening, in order.
        QCOMPARE(dialogs.boxes().size(), boxStarts.size());
        for (int i = 0; i < boxStarts.size(); ++i)
            QVERIFY2(dialogs.texts().at(i).startsWith(boxStarts.at(i)), qPrintable(dialogs.texts().at(i)));
    }

    // Adds one row per backend under a "backend" column.
    void showingLoadsTheCompanysTasks_data() { testlib::addBackendRows(); }

    void showingLoadsTheCompanysTasks()
    {
        QFETCH(Backend, backend);
        VELORA_SKIP_UNLESS_AVAILABLE(backend);
        BoardWindow w(backend);
        QVERIFY(w.isReady());
        QVERIFY(w.show());
        QVERIFY2(w.dialogs.boxes().isEmpty(), qPrintable(w.dialogs.texts().join('|')));
        // Columns 0 to 3 are the board's four columns; each must show exactly the company's keys
        // stored with that column number.
        for (int column = 0; column < 4; ++column)
            QCOMPARE(sorted(w.shownKeys(column)), w.keysWhere(QString("KBColumnNo = %1").arg(column)));
        QCOMPARE(w.window->EditMode, QString("KBNew"));
        // High first, then Low, then Med: the order of the priority text.
        QStringList shownPriorities;
        // For each card in column 0, in shown order, the database tells which of the three
        // priorities it has, giving a list of priority texts in card order.
        for (const QString& key : w.shownKeys(0)) {
            for (const QString priority : {"High", "Low", "Med"}) {
                if (!w.keysWhere(QString("KBGuidKey = '%1' AND KBPriority = '%2'").arg(key, priority))
                         .isEmpty())
                    shownPriorities.append(priority);
            }
        }
        // Every card must have matched exactly one priority, otherwise the sort check below would
        // be on an incomplete list.
        QCOMPARE(shownPriorities.size(), w.shownKeys(0).size());
        QVERIFY(std::is_sorted(shownPriorities.cbegin(), shownPriorities.cend()));
        // Requires at least two distinct priorities, so the sort check cannot pass on a column of
        // one priority alone.
        QVERIFY(shownPriorities.first() != shownPriorities.last());

        // Loading again leaves no card behind.
        const int shown = w.shownKeys().size();
        // Two reloads in a row must still leave one card per task, not duplicates.
        w.window->ReloadBoard();
        w.window->ReloadBoard();
        QCOMPARE(w.shownKeys().size(), shown);
    }

    // Each card holds what its row holds, by the mapping's rules, in its row's column.
    void everyCardShowsItsTaskRow_data() { testlib::addBackendRows(); }

    void everyCardShowsItsTaskRow()
    {
        QFETCH(Backend, backend);
        VELORA_SKIP_UNLESS_AVAILABLE(backend);
        BoardWindow w(backend);
        QVERIFY(w.isReady());
        // Two edge rows: {NULLS} has NULL text, bitmap and bitmap name; {EMPTY} has empty title
        // and text, a blank bitmap and a padded bitmap name. Postgres needs true/false literals
        // for the boolean columns, the other backends take 0/1.
        QVERIFY(w.execDirect(
            QString(
                "INSERT INTO VL_KANBAN (KBGuidKey, KBCoId, KBColumnNo, KBTitle, KBText, KBTextBGColor, "
                "KBPriority, KBBitmap, KBBitmapName, KBItemExpanded, KBItemExpandable, KBMarkerColor, "
                "KBTitleColor) VALUES ('{NULLS}', '%1', 1, 'No text', NULL, 255, 'Low', NULL, NULL, %2, %2, "
                "65280, 32768), ('{EMPTY}', '%1', 2, '', '', 16711680, 'High', '  ', ' Pat ', %3, %2, 0, 0)")
                .arg(boardtest::demoCompany(), backend == Backend::Postgres ? "false" : "0",
                     backend == Backend::Postgres ? "true" : "1")));
        QVERIFY(w.show());

        QSqlQuery rows(w.direct());
        // Reads the rows with the statement the board itself uses, taking its SQL Server text and
        // turning the named :PCoId parameter into a positional one for this connection.
        rows.prepare(
            store::statements::fetchItems().textFor(platform::Dialect::SqlServer).replace(":PCoId", "?"));
        rows.addBindValue(boardtest::demoCompany());
        QVERIFY(rows.exec());
        int cards = 0;
        while (rows.next()) {
            const int column = rows.value("KBColumnNo").toInt();
            // Rows with a column number outside 0 to 3 have no place on the board and are neither
            // checked nor counted.
            if (column < 0 || column > 3)
                continue;
            ++cards;
            const QString key = rows.value("KBGuidKey").toString();
            const auto [shownIn, row] = w.cardPlace(key);
            QCOMPARE(shownIn, column);
            const widgets::KanbanCard& card = w.board().model().card(column, row);
            QCOMPARE(card.title, rows.value("KBTitle").toString());
            // Checking isNull as well as the value tells a NULL title or text apart from an empty
            // one.
            QCOMPARE(card.title.isNull(), rows.value("KBTitle").isNull());
            QCOMPARE(card.text, rows.value("KBText").toString());
            QCOMPARE(card.text.isNull(), rows.value("KBText").isNull());
            const int background = rows.value("KBTextBGColor").toInt();
            // A background value of -1 marks the default look; any other value is turned into a
            // colour by colorFromValue.
            QCOMPARE(card.defaultLook, background == -1);
            QCOMPARE(card.color, platform::colorFromValue(background));
            QCOMPARE(card.expanded, rows.value("KBItemExpanded").toBool());
            QCOMPARE(card.expandable, rows.value("KBItemExpandable").toBool());
            // The bitmap name is trimmed, so ' Pat ' appears as "Pat".
            QCOMPARE(card.pictureName, rows.value("KBBitmapName").toString().trimmed());
            QCOMPARE(card.titleColor, platform::colorFromValue(rows.value("KBTitleColor").toInt()));
            QCOMPARE(card.markerColor, platform::colorFromValue(rows.value("KBMarkerColor").toInt()));
            QCOMPARE(card.markerSize, 3);
            // A bitmap that is NULL or only blanks, like the '  ' of {EMPTY}, must give no
            // picture.
            if (rows.value("KBBitmap").toString().trimmed().isEmpty())
                QVERIFY(card.picture.isNull());
            QCOMPARE(card.otherKeys, QVariantList{boardtest::demoCompany()});
        }
        // The board must hold exactly the in-range rows, no more.
        QCOMPARE(w.board().model().totalCardCount(), cards);
        // More than two cards means demo rows were loaded besides the two inserted, and both
        // inserted rows landed in their columns.
        QVERIFY(cards > 2 && w.cardPlace("{NULLS}").first == 1 && w.cardPlace("{EMPTY}").first == 2);
    }

    // While a load runs the window goes on as before: the cards shown stay until the new ones replace
    // them, the status bar counts the rows read, and the pointer is no busy cursor.
    void aLoadSaysSoAndKeepsTheCards_data()
    {
        // The three ways a load can start, each checked for the same behaviour while rows arrive.
        QTest::addColumn<QString>("action");
        QTest::newRow("Refresh") << "Refresh";
        QTest::newRow("a search") << "search";
        QTest::newRow("a reload") << "reload";
    }

    void aLoadSaysSoAndKeepsTheCards()
    {
        QFETCH(QString, action);
        BoardWindow w(Backend::Sqlite);
        QVERIFY(w.isReady());
        QVERIFY(w.show());
        const QStringList before = w.shownKeys();
        QStringList statuses;
        QList<int> cardsMeanwhile;
        // Runs on every batch of rows, recording status panel 3 and the card count at that moment.
        // A failing QCOMPARE here only leaves the lambda, but the failure is still recorded.
        connect(&w.requests, &store::BoardRequests::rowsLoaded, this, [&] {
            statuses.append(w.window->statusPanelText(3));
            cardsMeanwhile.append(int(w.shownKeys().size()));
            QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
        });
        if (action == "Refresh") {
            w.window->findChild<QPushButton*>("btnKBRefresh")->click();
        } else if (action == "search") {
            w.window->findChild<QComboBox*>("cboKBSearch")->setEditText("Priority");
            w.window->findChild<QLineEdit*>("edtKBsearchCrit")->setText("H");
            w.window->findChild<QToolButton*>("btnKBSearch")->click();
        } else {
            w.window->ReloadBoard();
        }
        // Checked before the event loop runs, so the load must already report itself with a zero
        // count while its rows are still to come.
        QCOMPARE(w.window->statusPanelText(3), QString("Reading tasks: 0"));
        QVERIFY(w.settle());

        // One batch of rows, counted as it came, while the cards shown stayed.
        QCOMPARE(statuses.size(), 1);
        QVERIFY2(statuses.first().startsWith("Reading tasks: ") && statuses.first() != "Reading tasks: 0",
                 qPrintable(statuses.first()));
        // Exactly one batch arrived, and when it did the board still showed the cards from before
        // the load.
        QCOMPARE(cardsMeanwhile, QList<int>{int(before.size())});
        // The reading message is cleared once the load has finished.
        QCOMPARE(w.window->statusPanelText(3), QString());
        QVERIFY(w.dialogs.boxes().isEmpty());
    }

    void theBoardTakesTheRoomAWiderWindowGives()
    {
        BoardWindow w(Backend::Sqlite);
        QVERIFY(w.isReady());
        QVERIFY(w.show());
        QWidget* left = w.window->findChild<QWidget*>("pnlLeft");
        const int boardWidth = w.board().width();
        // The left panel keeps a fixed width of 289 pixels before and after the resize.
        QCOMPARE(left->width(), 289);
        w.window->resize(w.window->width() + 300, w.window->height() + 200);
        // QTRY_COMPARE polls because the layout applies the new size only after resize events are
        // processed; all 300 extra pixels must go to the board.
        QTRY_COMPARE(w.board().width(), boardWidth + 300);
        QCOMPARE(left->width(), 289);
    }

    void printTasksOffersTheOutputOptions()
    {
        BoardWindow w(Backend::Sqlite);
        QVERIFY(w.isReady());
        QVERIFY(w.show());
        QTemporaryDir working;
        // The working folder is switched to a temporary one so the Kanban.bmp the print writes can
        // be found and checked there.
        testlib::WorkingFolder inWorking(working.path());
        w.window->findChild<QPushButton*>("btnPrintKanban")->click();
        QCOMPARE(w.dialogs.outputRequests().size(), 1);
        QCOMPARE(w.dialogs.outputRequests().first().title, QString("Output Options"));
        QVERIFY(QFileInfo(working.filePath("Kanban.bmp")).size() > 0);
        QVERIFY(w.dialogs.boxes().isEmpty());
    }

    // F1 and the small button open the About box, which lists every shortcut the board window has.
    void theAboutBoxListsTheWindowsShortcuts()
    {
        BoardWindow w(Backend::Sqlite);
        QVERIFY(w.isReady());
        QVERIFY(w.show());
        // The F1 key click below only reaches the window once it is active.
        QVERIFY(QTest::qWaitForWindowActive(w.window.get()));
        QTest::keyClick(w.control<QLineEdit>("edtKBTaskTitle"), Qt::Key_F1);
        w.control<QToolButton>("btnAbout")->click();

        // One request from F1 and one from the button; the first is then checked.
        QCOMPARE(w.dialogs.aboutRequests().size(), 2);
        const platform::AboutRequest about = w.dialogs.aboutRequests().constFirst();
        QCOMPARE(about.programName, QStringLiteral("Velora Kanban Board"));
        QCOMPARE(about.owner, w.window.get());
        QStringList listed;
        for (const platform::KeyboardShortcut& shortcut : about.shortcuts)
            listed += shortcut.keys.split(QStringLiteral(", "));
        const QList<QShortcut*> shortcuts = w.window->findChildren<QShortcut*>();
        QVERIFY(shortcuts.size() >= 3); // F1, Ctrl+Left, Ctrl+Right
        // Every QShortcut the window owns must appear in the About list by its key text.
        for (const QShortcut* shortcut : shortcuts)
            QVERIFY2(listed.contains(shortcut->key().toString()), qPrintable(shortcut->key().toString()));
        for (const char* mnemonic : {"btnPrintKanban", "btnCloseKanban"}) {
            // QKeySequence::mnemonic turns the ampersand-marked letter in the button text into its
            // Alt sequence, which must also be listed.
            const QString keys = QKeySequence::mnemonic(w.control<QPushButton>(mnemonic)->text()).toString();
            QVERIFY2(listed.contains(keys), qPrintable(keys));
        }
    }

    void sendEMailHandsTheSelectedTaskToItsConsultant()
    {
        BoardWindow w(Backend::Sqlite);
        QVERIFY(w.isReady());
        QVERIFY(w.show());
        auto* agent = w.control<widgets::LookupComboBox>("cboKBAgent");
        auto* envelope = w.control<QToolButton>("btnKanbanNotification");
        QCOMPARE(agent->text(), QString());
        // With no consultant chosen the envelope only asks for a recipient and drops down the
        // consultant list.
        envelope->click();
        QCOMPARE(w.dialogs.texts(), QStringList{"Select the receipient for this e-mail."});
        QVERIFY(agent->isDroppedDown());
        agent->hideDropDown();

        QVERIFY(w.chooseConsultant("Alice Brennan"));
        // A consultant but no selected task gives the second message and opens no composer.
        envelope->click();
        QCOMPARE(w.dialogs.texts().last(), QString("Select the task that is related to this e-mail."));
        QVERIFY(w.composerOpenings.isEmpty());

        // The task is taken from column 2.
        const QString key = w.shownKeys(2).first();
        QVERIFY(w.selectCard(key));
        envelope->click();
        QCOMPARE(w.composerOpenings.size(), 1);
        const mail::MailHandover handed = w.composerOpenings.first();
        QSqlQuery address(w.direct());
        QVERIFY(address.exec("SELECT AgEmail FROM VL_AGENTS WHERE AgName = 'Alice Brennan'") &&
                address.next());
        QVERIFY(address.value(0).toString().contains('@'));
        // The stored address is compared trimmed, and the subject is the task's title.
        QCOMPARE(handed.MailToAddress, address.value(0).toString().trimmed());
        QCOMPARE(handed.MailSubject, w.taskRow(key).value("KBTitle").toString());
        QCOMPARE(handed.MailSource, QString("KANBAN"));
        // The handover passed to the composer carries "KANBAN" as source while the harness's own
        // handover stays empty.
        QCOMPARE(w.handover.MailSource, QString());
        // Two boxes, one from each refused envelope click.
        QCOMPARE(w.dialogs.boxes().size(), 2);
    }

    void withoutADataLinkTheBoardStaysEmpty()
    {
        BoardWindow w(Backend::Sqlite, testlib::Content::Demo, false);
        QVERIFY(w.isReady());
        QVERIFY(w.show());
        QCOMPARE(w.window->statusPanelText(0), QString());
        QCOMPARE(w.shownKeys(), QStringList());
        // Three boxes: the missing connection, the failed item fetch, and a third one of error
        // kind.
        QCOMPARE(w.dialogs.boxes().size(), 3);
        QVERIFY(w.dialogs.texts().at(0).startsWith("No Database connection established."));
        QVERIFY(w.dialogs.texts().at(1).startsWith("FetchItems - Failed, Check Image in Agents,  Details: "));
        QCOMPARE(w.dialogs.boxes().at(2).kind, platform::BoxKind::Error);
    }

    void searchesNarrowTheBoard_data()
    {
        testlib::addBackendColumn();
        QTest::addColumn<QString>("option");
        QTest::addColumn<QString>("criterion");
        // An empty condition means the board must look exactly as it did before the search.
        QTest::addColumn<QString>("condition"); // of the tasks shown afterwards; empty: the board as it was
        QTest::addColumn<QString>("message");
        const QString priority = "Please enter a priority: High, Med, Low.";
        for (const Backend backend : {Backend::Sqlite, Backend::Postgres}) {
            // Wrapping the returned row in std::ref makes the following << chain fill the row
            // itself.
            const auto row = [&](const char* tag) { return std::ref(testlib::newBackendRow(tag, backend)); };
            // " M " is accepted and selects Med, so blanks around the criterion do not matter.
            row("priority M") << "Priority"
                              << " M "
                              << "KBPriority = 'Med'"
                              << "";
            row("priority m, text compared without case") << "Priority"
                                                          << "m"
                                                          << "KBPriority = 'Med'"
                                                          << "";
            row("priority high") << "Priority"
                                 << "high"
                                 << "KBPriority = 'High'"
                                 << "";
            // Refused criteria leave the board unchanged and give the priority message.
            row("priority Medium refused") << "Priority"
                                           << "Medium"
                                           << "" << priority;
            row("priority HIGH refused") << "Priority"
                                         << "HIGH"
                                         << "" << priority;
            row("priority empty refused") << "Priority"
                                          << "  "
                                          << "" << priority;
            row("ad-hoc, no criterion") << "Ad-Hoc Tasks"
                                        << ""
                                        << "KBPersonType = 'Adhoc'"
                                        << "";
            // "jo" must select the ad-hoc tasks whose name starts with "Jo".
            row("ad-hoc by name") << "Ad-Hoc Tasks"
                                  << "jo"
                                  << "KBAdhocName LIKE 'Jo%'"
                                  << "";
            row("consultant, no criterion") << "Consultant Tasks"
                                            << ""
                                            << "KBPersonType = 'Cons'"
                                            << "";
            // Without a search option the criterion is ignored and nothing changes, with no
            // message.
            row("no search chosen") << ""
                                    << "High"
                                    << ""
                                    << "";
            // An option typed into the combo that the board does not know changes nothing and
            // gives no message.
            row("a typed option") << "Everything"
                                  << ""
                                  << ""
                                  << "";
        }
    }

    void searchesNarrowTheBoard()
    {
        QFETCH(Backend, backend);
        QFETCH(QString, option);
        QFETCH(QString, criterion);
        QFETCH(QString, condition);
        QFETCH(QString, message);
        VELORA_SKIP_UNLESS_AVAILABLE(backend);
        BoardWindow w(backend);
        QVERIFY(w.isReady());
        QVERIFY(w.show());
        const QStringList before = w.shownKeys();
        // Boxes from showing the window are dropped, so only those the search raises are compared.
        w.dialogs.clear();

        search(w, option, criterion);

        // The board shows only columns 0 to 3, so the expected keys are limited to those columns
        // too.
        const QString expectedFilter =
            condition.isEmpty() ? QString() : condition + " AND KBColumnNo BETWEEN 0 AND 3";
        QCOMPARE(sorted(w.shownKeys()),
                 expectedFilter.isEmpty() ? sorted(before) : w.keysWhere(expectedFilter));
        if (!condition.isEmpty())
            QVERIFY(!w.shownKeys().isEmpty() && w.shownKeys().size() < before.size());
        QCOMPARE(w.dialogs.texts(), message.isEmpty() ? QStringList() : QStringList{message});
        if (!message.isEmpty()) {
            QCOMPARE(w.dialogs.boxes().first().kind, platform::BoxKind::Error);
            // An empty or blank criterion also puts the focus in the criterion field.
            if (criterion.trimmed().isEmpty())
                QCOMPARE(QApplication::focusWidget(), w.window->findChild<QLineEdit*>("edtKBsearchCrit"));
        }
    }

    void aReloadKeepsTheSearchAndRefreshDropsIt_data() { testlib::addBackendRows(); }

    void aReloadKeepsTheSearchAndRefreshDropsIt()
    {
        QFETCH(Backend, backend);
        VELORA_SKIP_UNLESS_AVAILABLE(backend);
        BoardWindow w(backend);
        QVERIFY(w.isReady());
        QVERIFY(w.show());
        const QStringList all = sorted(w.shownKeys());
        // The keys the "H" search should leave.
        const QStringList high = w.keysWhere("KBPriority = 'High' AND KBColumnNo BETWEEN 0 AND 3");
        search(w, "Priority", "H");
        QCOMPARE(sorted(w.shownKeys()), high);
        // A reload repeats the active search, while the Refresh button below drops it and shows
        // every task again.
        w.window->ReloadBoard();
        QVERIFY(w.settle());
        QCOMPARE(sorted(w.shownKeys()), high);
        w.window->findChild<QPushButton*>("btnKBRefresh")->click();
        QVERIFY(w.settle());
        QCOMPARE(sorted(w.shownKeys()), all);
        QVERIFY(w.dialogs.boxes().isEmpty());
    }

    void theChartCountsEveryTaskPerColumn_data() { testlib::addBackendRows(); }

    void theChartCountsEveryTaskPerColumn()
    {
        QFETCH(Backend, backend);
        VELORA_SKIP_UNLESS_AVAILABLE(backend);
        // Live updates are turned off in the settings so rows inserted later are not picked up by
        // the board.
        BoardWindow w(backend, testlib::Content::Tables, true,
                      "[LIVEUPDATE]\nColleagues=0\nOtherPrograms=0\n");
        QVERIFY(w.isReady());
        QSqlQuery fill(w.direct());
        // Rows outside the board's columns get no bar, the first of them included.
        for (const auto& [key, column] : {std::pair{"t0", -1},
                                          {"t1", 0},
                                          {"t2", 3},
                                          {"t3", 0},
                                          {"t4", 3},
                                          {"t5", 3},
                                          {"t6", 4},
                                          {"t7", 9}}) {
            QVERIFY(
                fill.exec(QString("INSERT INTO VL_KANBAN (KBGuidKey, KBCoId, KBColumnNo, KBTitle, KBText, "
                                  "KBTextBGColor, KBPriority) VALUES ('%1', '%2', %3, 'T', 'X', -1, 'Low')")
                              .arg(key, boardtest::demoCompany())
                              .arg(column)));
        }
        QVERIFY(w.show());
        // Of the rows above, t1 and t3 are in column 0 and t2, t4 and t5 in column 3, giving 2 and
        // 3; columns 1 and 2 are empty and get no bar, and t0, t6 and t7 lie outside the board.
        const QStringList bars{"To-Do: 2 #000080 #a6c9f0", "Completed: 3 #ff0000 #ffa8a8"};
        QCOMPARE(barLooks(w), bars);
        // The first child widget of the chart carries the bar's text without its colours as
        // accessible name.
        QCOMPARE(w.chart().findChildren<QWidget*>().first()->accessibleName(), QString("To-Do: 2"));
        // While the cards are the company's every task, they give the counts: a task added behind the
        // board's back (live updating is off) is not counted, as it is not shown.
        QVERIFY(fill.exec(QString("INSERT INTO VL_KANBAN (KBGuidKey, KBCoId, KBColumnNo, KBTitle, KBText, "
                                  "KBTextBGColor, KBPriority) VALUES ('t8', '%1', 0, 'T', 'X', -1, 'High')")
                              .arg(boardtest::demoCompany())));
        // While no search is active the counts come from the cards, so the unseen t8 leaves the
        // bars unchanged.
        w.window->findChild<QPushButton*>("btnShowStats")->click();
        QVERIFY(w.settle());
        QCOMPARE(barLooks(w), bars);

        // A search narrows the cards, not the counts, which the statistics statement then gives.
        search(w, "Priority", "Low");
        // All five inserted tasks are Low, so the search keeps all five cards.
        QCOMPARE(w.shownKeys().size(), 5);
        w.window->findChild<QPushButton*>("btnShowStats")->click();
        QVERIFY(w.settle());
        // With a search active the statistics statement counts the database, so the High task t8
        // now makes To-Do 3.
        QCOMPARE(w.chartBars(), (QStringList{"To-Do: 3", "Completed: 3"}));
        QVERIFY(w.execDirect("DELETE FROM VL_KANBAN WHERE KBGuidKey = 't8'"));

        // A card moved on the board is counted at once, and stored.
        w.window->findChild<QPushButton*>("btnKBRefresh")->click();
        QVERIFY(w.settle());
        w.board().selectCard(3, 0);
        // Moves the first Completed card to Doing: the bars change at once, before the window
        // settles.
        QVERIFY(w.board().dropCards(3, {0}, 1, -1));
        QCOMPARE(w.chartBars(), (QStringList{"To-Do: 2", "Doing: 1", "Completed: 2"}));
        QVERIFY(w.settle());
        // Once settled, the database holds the card in column 1 as the board shows it.
        QCOMPARE(w.keysWhere("KBColumnNo = 1"), w.shownKeys(1));
        QVERIFY(w.dialogs.boxes().isEmpty());
    }

    // Whatever the selected task's title, the label beside "SELECTED TASK" keeps to two lines and the
    // left panel's controls stay where they are.
    void aLongTitleLeavesTheLeftPanelInPlace()
    {
        BoardWindow w(Backend::Sqlite, testlib::Content::Tables);
        QVERIFY(w.isReady());
        // "A long title " has 13 characters, so 7692 repeats give 99996, and "and its end" brings
        // the total to 100007.
        const QString longTitle = QString("A long title ").repeated(7692) + "and its end";
        QCOMPARE(longTitle.size(), 100007);
        QSqlQuery fill(w.direct());
        QVERIFY(fill.prepare("INSERT INTO VL_KANBAN (KBGuidKey, KBCoId, KBColumnNo, KBTitle, KBText, "
                             "KBTextBGColor, KBPriority) VALUES (?, ?, 0, ?, 'X', -1, 'Low')"));
        for (const auto& [key, title] :
             {std::pair{QString("short"), QString("Short")}, {"long", longTitle}}) {
            fill.addBindValue(key);
            fill.addBindValue(boardtest::demoCompany());
            fill.addBindValue(title);
            QVERIFY(fill.exec());
        }
        QVERIFY(w.show());
        // Flushes posted layout requests a few times so nested layouts finish, then records each
        // control's position in window coordinates and its size.
        const auto places = [&] {
            for (int pass = 0; pass < 4; ++pass)
                QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            QList<QRect> rects;
            for (const char* name : {"radLow", "radHigh", "memKBTaskDesc", "btnKBAddTask", "btnKbDeleteTask",
                                     "btnKBEditTask", "chartKBStats", "btnShowStats"}) {
                const auto* control = w.control<QWidget>(name);
                rects.append(QRect(control->mapTo(w.window.get(), QPoint(0, 0)), control->size()));
            }
            return rects;
        };
        const QList<QRect> nothingSelected = places();
        auto* label = w.control<widgets::ElidedLabel>("lblKBTaskName");

        QVERIFY(w.selectCard("short"));
        // Selecting any card must leave every recorded control exactly where it was with nothing
        // selected.
        QCOMPARE(places(), nothingSelected);
        QCOMPARE(label->shownLines(), QStringList{"Short"});

        QVERIFY(w.selectCard("long"));
        QCOMPARE(places(), nothingSelected);
        QCOMPARE(label->shownLines().size(), 2);
        QVERIFY(label->shownLines().first().startsWith("A long title"));
        // The second line is cut short and ends with the ellipsis character U+2026.
        QVERIFY(label->shownLines().last().endsWith(QChar(0x2026)));
        // Only the display is shortened: text, tooltip and accessible description all keep the
        // full title.
        QCOMPARE(label->text(), longTitle);
        QCOMPARE(label->toolTip(), longTitle);
        QCOMPARE(label->accessibleDescription(), longTitle);
    }
};

int main(int argc, char** argv)
{
    // Using the program's own application class means the busy-cursor checks in the load test see
    // the program's real behaviour.
    platform::Application app(argc, argv); // shows the program's busy cursor while it waits
    TestFrmKanban test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_frmkanban.moc"
