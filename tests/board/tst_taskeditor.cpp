#include "BoardTestSupport.h"

#include "platformgui/ColorValue.h"
#include "widgets/BarChart.h"
#include "widgets/KanbanBoard.h"
#include "widgets/LookupComboBox.h"
#include "widgets/LookupDropDown.h"

#include <QAccessible>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTableView>
#include <QTest>
#include <QToolButton>

using boardtest::BoardWindow;
using testlib::Backend;

namespace {

const QString vanishedText = "The selected item no longer exists: another user may have deleted it.\r"
                             "Click Refresh to see the changes and continue.";

struct Editor
{
    explicit Editor(BoardWindow& w)
        : consult(w.control<QRadioButton>("radConsult")), adhoc(w.control<QRadioButton>("radAdhoc")),
          lookup(w.control<widgets::LookupComboBox>("cboKBAgent")),
          adhocName(w.control<QLineEdit>("edtKBAdhocName")), title(w.control<QLineEdit>("edtKBTaskTitle")),
          description(w.control<QPlainTextEdit>("memKBTaskDesc")),
          save(w.control<QPushButton>("btnKBAddTask")), edit(w.control<QPushButton>("btnKBEditTask")),
          clear(w.control<QPushButton>("btnKBClear")), remove(w.control<QToolButton>("btnKbDeleteTask"))
    {
    }

    QRadioButton* priority(BoardWindow& w, const QString& name)
    {
        return w.control<QRadioButton>(qPrintable(name));
    }
    bool isEmpty() const
    {
        return adhocName->text().isEmpty() && title->text().isEmpty() && description->toPlainText().isEmpty();
    }

    QRadioButton* consult;
    QRadioButton* adhoc;
    widgets::LookupComboBox* lookup;
    QLineEdit* adhocName;
    QLineEdit* title;
    QPlainTextEdit* description;
    QPushButton* save;
    QPushButton* edit;
    QPushButton* clear;
    QToolButton* remove;
};

QStringList newKeys(BoardWindow& w, const QStringList& before)
{
    QStringList added;
    for (const QString& key : w.keysWhere("1 = 1")) {
        if (!before.contains(key))
            added.append(key);
    }
    return added;
}

QString firstKeyWhere(BoardWindow& w, const QString& condition)
{
    const QStringList keys = w.keysWhere(condition);
    return keys.isEmpty() ? QString() : keys.first();
}

} // namespace

class TestTaskEditor : public QObject
{
    Q_OBJECT

private slots:
    void savingANewTask_data()
    {
        testlib::addBackendColumn();
        QTest::addColumn<QString>("person"); // a consultant's name, or "adhoc:" and the name typed
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("priority"); // the radio clicked; empty keeps the starting one
        QTest::addColumn<QString>("cardTitle");
        QTest::addColumn<QString>("storedPriority");
        QTest::addColumn<int>("marker");
        QTest::addColumn<int>("sortKey");
        const QString ninety(90, 'x');
        QString outsideBasicPlane;
        for (int i = 0; i < 45; ++i)
            outsideBasicPlane += QString::fromUcs4(U"\U0001F4C5");
        for (const Backend backend : {Backend::Sqlite, Backend::Postgres}) {
            testlib::newBackendRow("consultant, low", backend) << "Alice Brennan"
                                                               << "  Call the hotel "
                                                               << "radLow"
                                                               << "Call the hotel: Alice Brennan"
                                                               << "Low" << 4095231 << 1;
            testlib::newBackendRow("ad-hoc, medium as it starts", backend) << "adhoc: Jo Bloggs "
                                                                           << "Book a coach"
                                                                           << ""
                                                                           << "Book a coach: Jo Bloggs"
                                                                           << "Med" << 65280 << 2;
            testlib::newBackendRow("consultant, high, 90 characters", backend)
                << "Ben Okafor" << ninety << "radHigh" << ninety.left(89) << "High" << 255 << 3;
            testlib::newBackendRow("ad-hoc, characters outside the basic plane", backend)
                << "adhoc:Jo" << outsideBasicPlane << "radLow" << outsideBasicPlane.left(88) << "Low"
                << 4095231 << 1;
        }
    }

    void savingANewTask()
    {
        QFETCH(Backend, backend);
        QFETCH(QString, person);
        QFETCH(QString, title);
        QFETCH(QString, priority);
        QFETCH(QString, cardTitle);
        QFETCH(QString, storedPriority);
        QFETCH(int, marker);
        QFETCH(int, sortKey);
        VELORA_SKIP_UNLESS_AVAILABLE(backend);
        BoardWindow w(backend);
        QVERIFY(w.isReady());
        QVERIFY(w.show());
        Editor editor(w);
        const QStringList before = w.keysWhere("1 = 1");
        const bool adhoc = person.startsWith("adhoc:");
        const QString name = adhoc ? person.mid(6).trimmed() : person;

        if (adhoc) {
            editor.adhoc->click();
            editor.adhocName->setText(person.mid(6));
        } else {
            QVERIFY(w.chooseConsultant(person));
        }
        editor.title->setText(title);
        editor.description->setPlainText(" Rooms for twelve \n");
        if (!priority.isEmpty())
            editor.priority(w, priority)->click();
        editor.save->click();

        QVERIFY2(w.dialogs.boxes().isEmpty(), qPrintable(w.dialogs.texts().join('|')));
        const QStringList added = newKeys(w, before);
        QCOMPARE(added.size(), 1);
        const QString key = added.first();
        QVERIFY2(QRegularExpression("^\\{[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\}$")
                     .match(key)
                     .hasMatch(),
                 qPrintable(key));
        const QSqlRecord row = w.taskRow(key);
        QCOMPARE(row.value("KBColumnNo").toInt(), 0);
        QCOMPARE(row.value("KBTitle").toString(), cardTitle);
        QCOMPARE(row.value("KBTitleBackup").toString(), title.trimmed());
        QCOMPARE(row.value("KBText").toString(), QString("Rooms for twelve"));
        QCOMPARE(row.value("KBPriority").toString(), storedPriority);
        QCOMPARE(row.value("KBMarkerColor").toInt(), marker);
        QCOMPARE(row.value("KBSortKey").toInt(), sortKey);
        QCOMPARE(row.value("KBMarkerSize").toInt(), 3);
        QCOMPARE(row.value("KBMarkerTop").toInt(), 1);
        QVERIFY(row.value("KBItemExpanded").toBool());
        QVERIFY(row.value("KBItemExpandable").toBool());
        QCOMPARE(row.value("KBTitleColor").toInt(), 8388608);
        QCOMPARE(row.value("KBTextBGColor").toInt(), 16777215);
        QCOMPARE(row.value("KBPersonType").toString(), adhoc ? "Adhoc" : "Cons");
        QCOMPARE(row.value(adhoc ? "KBAdhocName" : "KBConsultName").toString(), name);
        QCOMPARE(row.value("KBBitmapName").toString(), adhoc ? QString() : name);

        // The card stands in "To Do" with the priority's marker; the editor is ready for the next task.
        const auto [column, cardRow] = w.cardPlace(key);
        QCOMPARE(column, 0);
        QCOMPARE(w.board().model().card(column, cardRow).markerColor, platform::colorFromValue(marker));
        QVERIFY(editor.isEmpty());
        QCOMPARE(w.window->EditMode, QString("KBNew"));
        QVERIFY(editor.consult->isChecked());
        QVERIFY(editor.priority(w, "radMedium")->isChecked());
    }

    void editingChangesWhatTheEditorHolds_data()
    {
        testlib::addBackendColumn();
        QTest::addColumn<QString>("personType");
        for (const Backend backend : {Backend::Sqlite, Backend::Postgres}) {
            testlib::newBackendRow("consultant", backend) << "Cons";
            testlib::newBackendRow("ad-hoc", backend) << "Adhoc";
        }
    }

    void editingChangesWhatTheEditorHolds()
    {
        QFETCH(Backend, backend);
        QFETCH(QString, personType);
        VELORA_SKIP_UNLESS_AVAILABLE(backend);
        BoardWindow w(backend);
        QVERIFY(w.isReady());
        QVERIFY(w.show());
        Editor editor(w);
        const QString key =
            firstKeyWhere(w, QString("KBPersonType = '%1' AND KBColumnNo = 2").arg(personType));
        QVERIFY(!key.isEmpty());
        const QSqlRecord before = w.taskRow(key);
        const bool consultant = personType == "Cons";
        const QString person = before.value(consultant ? "KBConsultName" : "KBAdhocName").toString();

        // Clear puts the editor back as it starts.
        QVERIFY(w.selectCard(key));
        editor.edit->click();
        QCOMPARE(w.window->EditMode, QString("KBChange"));
        editor.clear->click();
        QCOMPARE(w.window->EditMode, QString("KBNew"));
        QVERIFY(editor.isEmpty());
        QVERIFY(editor.consult->isEnabled() && editor.adhoc->isEnabled() && editor.consult->isChecked());

        editor.edit->click();
        QCOMPARE(editor.title->text(), before.value("KBTitleBackup").toString().trimmed());
        QCOMPARE(editor.description->toPlainText(), before.value("KBText").toString().trimmed());
        const QString stored = before.value("KBPriority").toString();
        QVERIFY(editor.priority(w, stored == "Med" ? "radMedium" : "rad" + stored)->isChecked());
        // The person kind cannot change while a task is being changed.
        QCOMPARE(editor.consult->isChecked(), consultant);
        QCOMPARE(editor.adhoc->isEnabled(), !consultant);
        QCOMPARE(editor.consult->isEnabled(), consultant);
        QCOMPARE(editor.lookup->isEnabled(), consultant);
        QCOMPARE(consultant ? editor.lookup->text() : editor.adhocName->text(), person);

        const bool toHigh = stored != "High";
        editor.priority(w, toHigh ? "radHigh" : "radLow")->click();
        editor.title->setText("Renamed");
        editor.save->click();

        QVERIFY2(w.dialogs.boxes().isEmpty(), qPrintable(w.dialogs.texts().join('|')));
        const QSqlRecord after = w.taskRow(key);
        QCOMPARE(after.value("KBTitle").toString(), "Renamed: " + person);
        QCOMPARE(after.value("KBTitleBackup").toString(), QString("Renamed"));
        QCOMPARE(after.value("KBPriority").toString(), toHigh ? "High" : "Low");
        QCOMPARE(after.value("KBMarkerColor").toInt(), toHigh ? 255 : 4095231);
        QCOMPARE(after.value("KBSortKey").toInt(), toHigh ? 3 : 1);
        for (const char* kept : {"KBColumnNo", "KBItemExpanded", "KBItemExpandable", "KBMarkerSize",
                                 "KBMarkerTop", "KBPersonType"})
            QCOMPARE(after.value(kept), before.value(kept));
        QCOMPARE(w.window->EditMode, QString("KBNew"));
        QVERIFY(editor.isEmpty());
        QVERIFY(editor.consult->isEnabled() && editor.adhoc->isEnabled());
    }

    void theDescriptionTakes250TypedCharactersAndKeepsALongerStoredOne_data() { testlib::addBackendRows(); }

    void theDescriptionTakes250TypedCharactersAndKeepsALongerStoredOne()
    {
        QFETCH(Backend, backend);
        VELORA_SKIP_UNLESS_AVAILABLE(backend);
        BoardWindow w(backend);
        QVERIFY(w.isReady());
        QVERIFY(w.show());
        Editor editor(w);
        QTest::keyClicks(editor.description, QString(260, 'd'));
        QCOMPARE(editor.description->toPlainText(), QString(250, 'd'));

        const QString key = firstKeyWhere(w, "KBPersonType = 'Adhoc'");
        const QString stored = QString(300, 's');
        QVERIFY(w.execDirect(
            QString("UPDATE VL_KANBAN SET KBText = '%1' WHERE KBGuidKey = '%2'").arg(stored, key)));
        QVERIFY(w.selectCard(key));
        editor.edit->click();
        QCOMPARE(editor.description->toPlainText(), stored);
        editor.save->click();
        QCOMPARE(w.taskRow(key).value("KBText").toString(), stored);
        QVERIFY(w.dialogs.boxes().isEmpty());
    }

    // What is pasted past the limit is dropped; the text after the cursor is kept.
    void aPastePastTheDescriptionsLimitDropsItsOverflow_data()
    {
        QTest::addColumn<int>("cursor");
        QTest::addColumn<QString>("expected");
        QTest::newRow("in the middle") << 10 << QString(10, 'a') + QString(10, 'p') + QString(230, 'a');
        QTest::newRow("at the start") << 0 << QString(10, 'p') + QString(240, 'a');
        QTest::newRow("at the end") << 240 << QString(240, 'a') + QString(10, 'p');
    }

    void aPastePastTheDescriptionsLimitDropsItsOverflow()
    {
        QFETCH(int, cursor);
        QFETCH(QString, expected);
        BoardWindow w(Backend::Sqlite);
        QVERIFY(w.isReady());
        QVERIFY(w.show());
        Editor editor(w);
        editor.description->setPlainText(QString(240, 'a'));
        QTextCursor at = editor.description->textCursor();
        at.setPosition(cursor);
        editor.description->setTextCursor(at);
        QGuiApplication::clipboard()->setText(QString(20, 'p'));

        QTest::keyClick(editor.description, Qt::Key_V, Qt::ControlModifier);

        QCOMPARE(editor.description->toPlainText(), expected);
    }

    void validationReportsTheFirstMissingInput_data()
    {
        QTest::addColumn<QString>("person"); // as in savingANewTask; "lookup:" sets the lookup's text
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("goesTo");

        QTest::newRow("no consultant and no title") << ""
                                                    << ""
                                                    << ""
                                                    << "Please select a consultant."
                                                    << "cboKBAgent";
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
        w.window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w.window.get()));
        Editor editor(w);
        const int tasks = w.keysWhere("1 = 1").size();
        if (person.startsWith("adhoc:")) {
            editor.adhoc->click();
            editor.adhocName->setText(person.mid(6));
        } else if (person.startsWith("lookup:")) {
            editor.lookup->setText(person.mid(7));
        } else if (!person.isEmpty()) {
            QVERIFY(w.chooseConsultant(person));
        }
        editor.title->setText(title);
        editor.description->setPlainText(description);

        editor.save->click();

        QCOMPARE(w.dialogs.texts(), QStringList{message});
        QCOMPARE(w.dialogs.boxes().first().kind, platform::BoxKind::Error);
        if (goesTo == "cboKBAgent")
            QVERIFY(editor.lookup->isDroppedDown());
        else
            QTRY_COMPARE(QApplication::focusWidget(), w.window->findChild<QWidget*>(goesTo));
        QCOMPARE(w.keysWhere("1 = 1").size(), tasks);
        QCOMPARE(editor.title->text(), title);
        QCOMPARE(w.window->EditMode, QString("KBNew"));
    }

    void theConsultantChosenGivesAgentAndPicture_data()
    {
        testlib::addBackendColumn();
        QTest::addColumn<QString>("consultant");
        QTest::addColumn<QString>("agentId");
        QTest::addColumn<QString>("picture");
        for (const Backend backend : {Backend::Sqlite, Backend::Postgres}) {
            testlib::newBackendRow("a .bmp picture", backend) << "Alice Brennan"
                                                              << "AG001"
                                                              << "abrennan.bmp";
            testlib::newBackendRow("a .BMP picture", backend) << "Farid Haddad"
                                                              << "AG006"
                                                              << "fhaddad.BMP";
            testlib::newBackendRow("a .jpg file is no picture", backend) << "John Doe"
                                                                         << "AG007"
                                                                         << "";
        }
    }

    void theConsultantChosenGivesAgentAndPicture()
    {
        QFETCH(Backend, backend);
        QFETCH(QString, consultant);
        QFETCH(QString, agentId);
        QFETCH(QString, picture);
        VELORA_SKIP_UNLESS_AVAILABLE(backend);
        BoardWindow w(backend);
        QVERIFY(w.isReady());
        QVERIFY(w.show());
        Editor editor(w);
        const auto saveTask = [&](const QString& title) {
            const QStringList before = w.keysWhere("1 = 1");
            editor.title->setText(title);
            editor.description->setPlainText("Details");
            editor.save->click();
            const QStringList added = newKeys(w, before);
            return added.size() == 1 ? w.taskRow(added.first()) : QSqlRecord();
        };

        QVERIFY(w.chooseConsultant(consultant));
        QCOMPARE(w.task.AgentID, agentId);
        QVERIFY(w.task.AgentEmail.contains('@'));
        const QSqlRecord chosen = saveTask("First");
        QCOMPARE(chosen.value("KBAgentID").toString(), agentId);
        QCOMPARE(chosen.value("KBBitmap").toString(), picture);

        // A name typed without choosing from the grid keeps the consultant chosen before, without picture.
        editor.lookup->setText("Carla");
        const QSqlRecord typed = saveTask("Second");
        QCOMPARE(typed.value("KBAgentID").toString(), agentId);
        QCOMPARE(typed.value("KBConsultName").toString(), QString("Carla"));
        QCOMPARE(typed.value("KBBitmap").toString(), QString());
        QVERIFY2(w.dialogs.boxes().isEmpty(), qPrintable(w.dialogs.texts().join('|')));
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
        const auto check = [&](QRadioButton* radio) {
            if (way == "mouse") {
                QTest::mouseClick(radio, Qt::LeftButton);
            } else if (way == "keys") {
                QRadioButton* other = radio == editor.adhoc ? editor.consult : editor.adhoc;
                other->setFocus();
                QTest::keyClick(other, radio == editor.adhoc ? Qt::Key_Right : Qt::Key_Left);
            } else {
                QAccessible::queryAccessibleInterface(radio)->actionInterface()->doAction(
                    QAccessibleActionInterface::toggleAction());
            }
            return radio->isChecked();
        };
        editor.lookup->setText("Alice");

        QVERIFY(check(editor.adhoc));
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
        QCOMPARE(grid->index(0, 0).data(Qt::BackgroundRole).value<QColor>(), QColor(199, 218, 240));
        QCOMPARE(grid->index(1, 0).data(Qt::BackgroundRole).value<QColor>(), QColor(Qt::white));
        QCOMPARE(grid->index(2, 0).data(Qt::BackgroundRole).value<QColor>(), QColor(199, 218, 240));
        QTest::keyClicks(lookup->findChild<QLineEdit*>("edit"), "Abcdefg");
        QCOMPARE(lookup->text(), QString("Abcde"));
    }

    void aConsultantListWithoutRowsSaysSo()
    {
        BoardWindow w(Backend::Sqlite, testlib::Content::Tables);
        QVERIFY(w.isReady());
        QVERIFY(w.show());
        w.task.AgentID = "AG001";
        QVERIFY(w.chooseConsultant(QString()));
        QCOMPARE(w.dialogs.texts(),
                 QStringList{"The consultants are not setup.\rUse the configuration option to set them up."});
        QCOMPARE(w.dialogs.boxes().first().kind, platform::BoxKind::Plain);
        QCOMPARE(w.task.AgentID, QString("AG001"));
    }

    void coloursAreStoredAndACancelChangesNothing_data() { testlib::addBackendRows(); }

    void coloursAreStoredAndACancelChangesNothing()
    {
        QFETCH(Backend, backend);
        VELORA_SKIP_UNLESS_AVAILABLE(backend);
        BoardWindow w(backend);
        QVERIFY(w.isReady());
        QVERIFY(w.show());
        Editor editor(w);
        auto* titleColour = w.control<QToolButton>("btnTitleColor");
        auto* background = w.control<QToolButton>("btnKBBGTaskColor");
        w.dialogs.answerNextColor(QColor(10, 20, 30));
        w.dialogs.answerNextColor(std::nullopt);
        w.dialogs.answerNextColor(std::nullopt);
        w.dialogs.answerNextColor(QColor(200, 100, 50));
        titleColour->click();
        titleColour->click();
        background->click();
        background->click();
        QCOMPARE(w.dialogs.colorRequests().size(), 4);
        QCOMPARE(w.dialogs.colorRequests().at(0).initial, platform::colorFromValue(8388608));
        QCOMPARE(w.dialogs.colorRequests().at(1).initial, QColor(10, 20, 30));
        QCOMPARE(w.dialogs.colorRequests().at(2).initial, QColor(Qt::white));
        QCOMPARE(editor.description->palette().color(QPalette::Base), QColor(200, 100, 50));

        const QStringList before = w.keysWhere("1 = 1");
        QVERIFY(w.chooseConsultant("Ben Okafor"));
        editor.title->setText("Coloured");
        editor.description->setPlainText("Text");
        editor.save->click();
        const QStringList added = newKeys(w, before);
        QCOMPARE(added.size(), 1);
        const QSqlRecord row = w.taskRow(added.first());
        QCOMPARE(row.value("KBTitleColor").toInt(), platform::valueFromColor(QColor(10, 20, 30)));
        QCOMPARE(row.value("KBTextBGColor").toInt(), platform::valueFromColor(QColor(200, 100, 50)));
    }

    void deletingAsksAndDeletesTheSelectedTask_data() { testlib::addBackendRows(); }

    void deletingAsksAndDeletesTheSelectedTask()
    {
        QFETCH(Backend, backend);
        VELORA_SKIP_UNLESS_AVAILABLE(backend);
        BoardWindow w(backend);
        QVERIFY(w.isReady());
        QVERIFY(w.show());
        Editor editor(w);
        const QStringList all = w.keysWhere("1 = 1");
        const QString key = firstKeyWhere(w, "KBColumnNo = 1");
        const QString confirm = "Confirm task deletion.\rThis action cannot be undone.";

        editor.remove->click();
        QCOMPARE(w.dialogs.texts(), QStringList{"A task must be selected for deletion."});
        QCOMPARE(w.dialogs.boxes().last().kind, platform::BoxKind::Error);

        QVERIFY(w.selectCard(key));
        w.dialogs.answerNext(platform::BoxButton::No);
        editor.remove->click();
        QCOMPARE(w.keysWhere("1 = 1"), all);
        w.dialogs.answerNext(platform::BoxButton::Yes);
        editor.remove->click();
        QVERIFY(w.taskRow(key).isEmpty());
        QCOMPARE(w.cardPlace(key).first, -1);
        QCOMPARE(w.keysWhere("1 = 1").size(), all.size() - 1);

        // The key stays until another card is selected: asked again, nothing more goes.
        w.dialogs.answerNext(platform::BoxButton::Yes);
        editor.remove->click();
        QCOMPARE(w.keysWhere("1 = 1").size(), all.size() - 1);
        QCOMPARE(w.dialogs.texts(),
                 (QStringList{"A task must be selected for deletion.", confirm, confirm, confirm}));
        const platform::BoxRequest& asked = w.dialogs.boxes().last();
        QCOMPARE(asked.kind, platform::BoxKind::Warning);
        QCOMPARE(asked.buttons, platform::BoxButton::Yes | platform::BoxButton::No);
    }

    void aFailedWriteKeepsTheInput_data()
    {
        testlib::addBackendColumn();
        QTest::addColumn<bool>("changing");
        QTest::addColumn<QString>("message");
        for (const Backend backend : {Backend::Sqlite, Backend::Postgres}) {
            testlib::newBackendRow("insert", backend) << false << "Problem inserting KB TASK : Details\r";
            testlib::newBackendRow("update", backend)
                << true << "DoUpdateKanbanItem: Problem updating - KB TASK : Details\r";
        }
    }

    void aFailedWriteKeepsTheInput()
    {
        QFETCH(Backend, backend);
        QFETCH(bool, changing);
        QFETCH(QString, message);
        VELORA_SKIP_UNLESS_AVAILABLE(backend);
        BoardWindow w(backend);
        QVERIFY(w.isReady());
        QVERIFY(w.show());
        Editor editor(w);
        if (changing) {
            QVERIFY(w.selectCard(firstKeyWhere(w, "KBPersonType = 'Cons'")));
            editor.edit->click();
        } else {
            QVERIFY(w.chooseConsultant("Ben Okafor"));
            editor.description->setPlainText("Kept");
        }
        editor.title->setText("Typed title");
        editor.priority(w, "radHigh")->click();
        // Another user adds a task; the statement the editor sends names a column that is gone.
        QVERIFY(
            w.execDirect(QString("INSERT INTO VL_KANBAN (KBGuidKey, KBCoId, KBColumnNo, KBTitle, KBText, "
                                 "KBTextBGColor, KBPriority) VALUES ('other', '%1', 3, 'T', 'X', -1, 'Low')")
                             .arg(boardtest::demoCompany())));
        QVERIFY(w.execDirect("ALTER TABLE VL_KANBAN RENAME COLUMN KBPersonType TO KBPersonKind"));
        const QString description = editor.description->toPlainText();

        editor.save->click();

        QCOMPARE(w.dialogs.boxes().size(), 1);
        QVERIFY2(w.dialogs.texts().first().startsWith(message), qPrintable(w.dialogs.texts().first()));
        QCOMPARE(w.window->EditMode, changing ? QString("KBChange") : QString("KBNew"));
        QCOMPARE(editor.title->text(), QString("Typed title"));
        QCOMPARE(editor.description->toPlainText(), description);
        QVERIFY(editor.priority(w, "radHigh")->isChecked());
        // The board and the chart still show what is stored.
        QCOMPARE(w.cardPlace("other").first, 3);
        int counted = 0;
        for (int i = 0; i < w.chart().pointCount(); ++i)
            counted += int(w.chart().point(i).value);
        QCOMPARE(counted, w.keysWhere("1 = 1").size());
    }

    void aChangeToATaskThatIsGoneIsNotLost_data()
    {
        testlib::addBackendColumn();
        QTest::addColumn<bool>("deletedMeanwhile"); // else Edit was pressed with no card selected
        for (const Backend backend : {Backend::Sqlite, Backend::Postgres}) {
            testlib::newBackendRow("deleted by another user", backend) << true;
            testlib::newBackendRow("no card selected", backend) << false;
        }
    }

    void aChangeToATaskThatIsGoneIsNotLost()
    {
        QFETCH(Backend, backend);
        QFETCH(bool, deletedMeanwhile);
        VELORA_SKIP_UNLESS_AVAILABLE(backend);
        BoardWindow w(backend);
        QVERIFY(w.isReady());
        QVERIFY(w.show());
        Editor editor(w);
        const QString key = firstKeyWhere(w, "KBPersonType = 'Adhoc'");
        if (deletedMeanwhile) {
            QVERIFY(w.selectCard(key));
            editor.edit->click();
            QVERIFY(w.execDirect(QString("DELETE FROM VL_KANBAN WHERE KBGuidKey = '%1'").arg(key)));
        } else {
            editor.edit->click();
            QCOMPARE(w.window->EditMode, QString("KBChange"));
            editor.adhoc->click();
            editor.adhocName->setText("Jo");
            editor.description->setPlainText("Text");
        }
        editor.title->setText("Worth keeping");
        const QStringList before = w.keysWhere("1 = 1");

        editor.save->click();

        QCOMPARE(w.dialogs.texts(), QStringList{vanishedText});
        QCOMPARE(w.dialogs.boxes().first().kind, platform::BoxKind::Information);
        QCOMPARE(w.keysWhere("1 = 1"), before);
        QCOMPARE(w.window->EditMode, QString("KBNew"));
        QCOMPARE(editor.title->text(), QString("Worth keeping"));
        QVERIFY(editor.consult->isEnabled() && editor.adhoc->isEnabled());

        editor.save->click();
        const QStringList added = newKeys(w, before);
        QCOMPARE(added.size(), 1);
        QCOMPARE(w.taskRow(added.first()).value("KBTitleBackup").toString(), QString("Worth keeping"));
        QCOMPARE(w.taskRow(added.first()).value("KBColumnNo").toInt(), 0);
        QCOMPARE(w.dialogs.boxes().size(), 1);
    }

    void theCalendarButtonOpensTheCalendar()
    {
        BoardWindow w(Backend::Sqlite, testlib::Content::Tables);
        QVERIFY(w.isReady());
        int opened = 0;
        w.window->setCalendarOpener([&] { ++opened; });
        w.control<QToolButton>("btnKBCalendar")->click();
        QCOMPARE(opened, 1);
    }
};

QTEST_MAIN(TestTaskEditor)
#include "tst_taskeditor.moc"
