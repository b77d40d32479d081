// What the task editor stores: a new task, a changed one, a deleted one; and what it keeps when the database
// does not take a save. The board shows each save at once and ends showing what is stored.

#include "LiveBoardSupport.h"
#include "TaskEditorControls.h"

#include "platformgui/ColorValue.h"
#include "widgets/KanbanBoard.h"
#include "widgets/KanbanDatabaseAdapter.h"

#include <QLabel>
#include <QRegularExpression>
#include <QTest>

#include <functional>

using boardtest::BoardWindow;
using boardtest::newRow;
using Editor = boardtest::TaskEditorControls;
using testlib::Backend;

// What the user does in the editor before saving; false when it could not be done.
using Input = std::function<bool(BoardWindow& w, Editor& editor)>;
// Data-driven tests that drive a live board window through its task editor and check what the
// database and the board hold after a save, a change, a delete or a refused save. Each Input
// lambda stands for the user's actions, and Input is registered as a metatype so QTest rows can
// carry one. The helpers build an expected row by merging field maps. The described overloads turn
// the stored row and the expected map into comparable "field=value" lists. Each test builds a
// BoardWindow for its backend, acts, clicks save, and checks the board before settle() for what
// shows at once and after it for what is stored.
Q_DECLARE_METATYPE(Input)

namespace {

// The message the vanished-task rows expect; aSaveNotTakenKeepsTheInput compares it as a prefix of
// the box text with startsWith.
const QString vanishedText = "The selected item no longer exists: another user may have deleted it.\r"
                             "Click Refresh to see the changes and continue.";

// Keys stored now that were not in before, in keysWhere's order; rows deleted since before are not
// reported, only additions.
QStringList newKeys(BoardWindow& w, const QStringList& before)
{
    QStringList added;
    // "1 = 1" holds for every row, so keysWhere returns every stored key.
    for (const QString& key : w.keysWhere("1 = 1")) {
        if (!before.contains(key))
            added.append(key);
    }
    return added;
}

// Returns an empty QString when no row matches, so callers either check isEmpty or let the
// following step fail.
QString firstKeyWhere(BoardWindow& w, const QString& condition)
{
    const QStringList keys = w.keysWhere(condition);
    return keys.isEmpty() ? QString() : keys.first();
}

// QVariantMap::insert(map) replaces values whose key already exists, so later parts win:
// merged({asItStarts, low}) holds KBPriority "Low" and KBSortKey 1 rather than "Med" and 2.
QVariantMap merged(std::initializer_list<QVariantMap> parts)
{
    QVariantMap all;
    for (const QVariantMap& part : parts)
        all.insert(part);
    return all;
}

// A new task's row with the editor as it starts (the description is the test's).
const QVariantMap asItStarts{{"KBColumnNo", 0},          {"KBText", "Rooms for twelve"},
                             {"KBPriority", "Med"},      {"KBMarkerColor", 65280},
                             {"KBSortKey", 2},           {"KBMarkerSize", 3},
                             {"KBMarkerTop", 1},         {"KBItemExpanded", true},
                             {"KBItemExpandable", true}, {"KBTitleColor", 8388608},
                             {"KBTextBGColor", 16777215}};
// The three fields a priority radio sets; changingATaskStoresTheEditorsChange expects the same
// marker colours and sort keys.
const QVariantMap low{{"KBPriority", "Low"}, {"KBMarkerColor", 4095231}, {"KBSortKey", 1}};
const QVariantMap high{{"KBPriority", "High"}, {"KBMarkerColor", 255}, {"KBSortKey", 3}};

// The stored title is the trimmed typed text, ": " and the person; the backup keeps the trimmed
// text alone. For example, "  Call the hotel " for Alice Brennan gives "Call the hotel: Alice
// Brennan" and the backup "Call the hotel".
QVariantMap titled(const QString& typed, const QString& person)
{
    return {{"KBTitle", typed.trimmed() + ": " + person}, {"KBTitleBackup", typed.trimmed()}};
}

// The picture argument is the KBBitmap the row expects; an empty string means no picture is
// stored.
QVariantMap forConsultant(const QString& name, const QString& agentId, const QString& picture)
{
    return {{"KBPersonType", "Cons"},
            {"KBConsultName", name},
            {"KBBitmapName", name},
            {"KBAgentID", agentId},
            {"KBBitmap", picture}};
}

// An ad-hoc task expects an empty KBBitmapName and no agent fields.
QVariantMap forAdhoc(const QString& name)
{
    return {{"KBPersonType", "Adhoc"}, {"KBAdhocName", name}, {"KBBitmapName", QString()}};
}

// A consultant chosen from the lookup, a title, and a priority clicked (none: as it starts).
Input consultant(const QString& name, const QString& title, const QString& priority = QString())
{
    // The lambda captures by value so it outlives this call. It returns false when the consultant
    // cannot be chosen, which makes the test's QVERIFY(input(...)) fail before any save. With no
    // priority given, no radio is clicked and Medium stays.
    return [=](BoardWindow& w, Editor& editor) {
        if (!w.chooseConsultant(name))
            return false;
        editor.title->setText(title);
        if (!priority.isEmpty())
            editor.priority(priority)->click();
        return true;
    };
}

// The ad-hoc radio is clicked before the name is typed, because the consultant radio leaves the
// name box read-only and empty (see tst_taskeditorinput). This input never fails.
Input adhoc(const QString& typedName, const QString& title, const QString& priority = QString())
{
    return [=](BoardWindow&, Editor& editor) {
        editor.adhoc->click();
        editor.adhocName->setText(typedName);
        editor.title->setText(title);
        if (!priority.isEmpty())
            editor.priority(priority)->click();
        return true;
    };
}

// "field=value" for each field of expected, as stored: booleans as truth, numbers as numbers, else text.
QStringList described(const QSqlRecord& row, const QVariantMap& expected)
{
    // The expected value's type picks how the stored value is rendered, so bool and integer
    // columns compare the same whatever variant type the backend's driver returns.
    QStringList fields;
    for (auto field = expected.cbegin(); field != expected.cend(); ++field) {
        const QVariant stored = row.value(field.key());
        // For example, KBItemExpanded true is Bool, so the stored value goes through toBool() and
        // becomes "true"; KBColumnNo 0 is Int and becomes "0"; a text field such as KBTitle is
        // taken with toString().
        const int type = field.value().typeId();
        fields.append(field.key() + '=' +
                      (type == QMetaType::Bool  ? QVariant(stored.toBool()).toString()
                       : type == QMetaType::Int ? QString::number(stored.toInt())
                                                : stored.toString()));
    }
    return fields;
}

// The expected side, rendered with toString(). A QVariant bool gives "true"/"false" and an int
// gives decimal, matching the row overload. Both lists follow the map's key order, so QCOMPARE
// compares them field by field.
QStringList described(const QVariantMap& expected)
{
    QStringList fields;
    for (auto field = expected.cbegin(); field != expected.cend(); ++field)
        fields.append(field.key() + '=' + field.value().toString());
    return fields;
}

} // namespace

// Four data-driven tests. QtTest calls each _data slot first and then runs the matching test once
// per row it added.
class TestTaskEditor : public QObject
{
    Q_OBJECT

private slots:
    void aNewTaskStoresWhatTheEditorHolds_data()
    {
        // newRow(backend, name) fills in this column itself, which is why the rows below stream
        // only input and fields.
        testlib::addBackendColumn();
        QTest::addColumn<Input>("input");
        QTest::addColumn<QVariantMap>("fields"); // as stored
        // Ninety characters: the expected KBTitle is the first 89 with no person appended, and the
        // backup keeps all 90.
        const QString ninety(90, 'x');
        // Forty-five code points outside the basic plane, each two UTF-16 units, so the QString's
        // length is 90. left(88) keeps 44 whole characters.
        QString outsideBasicPlane;
        for (int i = 0; i < 45; ++i)
            outsideBasicPlane += QString::fromUcs4(U"\U0001F4C5");
        // Saves a first task with Alice Brennan, then types "Carla" into the lookup without
        // choosing from the grid. The test's own save stores the second one, whose expected row
        // keeps Alice's agent AG001 but no picture. The first task is already in the test's before
        // list, so only the second is a new key.
        const Input firstThenTyped = [](BoardWindow& w, Editor& editor) {
            if (!consultant("Alice Brennan", "First")(w, editor))
                return false;
            editor.description->setPlainText("Details");
            editor.save->click();
            if (!w.settle() || !w.dialogs.boxes().isEmpty())
                return false;
            editor.lookup->setText("Carla");
            editor.title->setText("Second");
            return true;
        };
        // The queued colour answers are used in order: the first by the title colour button and
        // the second by the background button. The row expects them stored through valueFromColor.
        const Input coloured = [](BoardWindow& w, Editor& editor) {
            w.dialogs.answerNextColor(QColor(10, 20, 30));
            w.dialogs.answerNextColor(QColor(200, 100, 50));
            w.control<QToolButton>("btnTitleColor")->click();
            w.control<QToolButton>("btnKBBGTaskColor")->click();
            return consultant("Ben Okafor", "Coloured")(w, editor);
        };
        // Every row is added once for each backend; VELORA_SKIP_UNLESS_AVAILABLE skips the
        // backends that cannot be reached.
        for (const Backend backend : {Backend::Sqlite, Backend::Postgres}) {
            // The title's spaces are trimmed before storing, and Low sets the low marker colour
            // and sort key.
            newRow(backend, "consultant, low")
                << consultant("Alice Brennan", "  Call the hotel ", "radLow")
                << merged({asItStarts, low, forConsultant("Alice Brennan", "AG001", "abrennan.bmp"),
                           titled("Call the hotel", "Alice Brennan")});
            newRow(backend, "ad-hoc, medium as it starts")
                << adhoc(" Jo Bloggs ", "Book a coach")
                << merged({asItStarts, forAdhoc("Jo Bloggs"), titled("Book a coach", "Jo Bloggs")});
            newRow(backend, "consultant, high, 90 characters")
                << consultant("Ben Okafor", ninety, "radHigh")
                << merged({asItStarts,
                           high,
                           forConsultant("Ben Okafor", "AG002", "bokafor.bmp"),
                           {{"KBTitle", ninety.left(89)}, {"KBTitleBackup", ninety}}});
            newRow(backend, "ad-hoc, characters outside the basic plane")
                << adhoc("Jo", outsideBasicPlane, "radLow")
                << merged({asItStarts,
                           low,
                           forAdhoc("Jo"),
                           {{"KBTitle", outsideBasicPlane.left(88)}, {"KBTitleBackup", outsideBasicPlane}}});
            newRow(backend, "a consultant with a .BMP picture")
                << consultant("Farid Haddad", "Book flights")
                << merged({asItStarts, forConsultant("Farid Haddad", "AG006", "fhaddad.BMP"),
                           titled("Book flights", "Farid Haddad")});
            // The expected KBBitmap is empty for this consultant even though a .jpg name exists.
            newRow(backend, "a consultant whose .jpg file is no picture")
                << consultant("John Doe", "Book flights")
                << merged({asItStarts, forConsultant("John Doe", "AG007", ""),
                           titled("Book flights", "John Doe")});
            // A name typed without choosing from the grid keeps the consultant chosen before.
            newRow(backend, "a name typed after choosing: the agent kept, no picture")
                << firstThenTyped
                << merged({asItStarts, forConsultant("Carla", "AG001", ""), titled("Second", "Carla")});
            newRow(backend, "colours chosen")
                << coloured
                << merged({asItStarts,
                           forConsultant("Ben Okafor", "AG002", "bokafor.bmp"),
                           titled("Coloured", "Ben Okafor"),
                           {{"KBTitleColor", platform::valueFromColor(QColor(10, 20, 30))},
                            {"KBTextBGColor", platform::valueFromColor(QColor(200, 100, 50))}}});
        }
    }

    // The card shows in "To Do" at once, marked until stored; the editor is then ready for the next task.
    void aNewTaskStoresWhatTheEditorHolds()
    {
        QFETCH(Backend, backend);
        QFETCH(Input, input);
        QFETCH(QVariantMap, fields);
        VELORA_SKIP_UNLESS_AVAILABLE(backend);
        BoardWindow w(backend);
        QVERIFY(w.isReady());
        QVERIFY(w.show());
        Editor editor(w);
        QVERIFY(input(w, editor));
        // Set after input, so every row stores this text; asItStarts expects it trimmed to "Rooms
        // for twelve". For firstThenTyped it replaces "Details" for the second save.
        editor.description->setPlainText(" Rooms for twelve \n");
        // Taken after input, so tasks that input saved itself are not counted as new.
        const QStringList before = w.keysWhere("1 = 1");
        const QStringList toDo = w.shownKeys(0);

        editor.save->click();

        // Checked before settle(): the card is already in column 0 and marked as saving while the
        // database has not yet answered.
        QCOMPARE(w.shownKeys(0).size(), toDo.size() + 1);
        QVERIFY(boardtest::adapter(w).isSaving(w.shownKeys(0).last()));
        QVERIFY(w.settle());
        // On failure, the message lists the texts of any boxes that appeared.
        QVERIFY2(w.dialogs.boxes().isEmpty(), qPrintable(w.dialogs.texts().join('|')));
        const QStringList added = newKeys(w, before);
        QCOMPARE(added.size(), 1);
        const QString key = added.first();
        // The key must be in braces, with upper-case hex in 8-4-4-4-12 groups.
        QVERIFY2(QRegularExpression("^\\{[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\}$")
                     .match(key)
                     .hasMatch(),
                 qPrintable(key));
        const QSqlRecord row = w.taskRow(key);
        QCOMPARE(described(row, fields), described(fields));
        // Only rows with a stored agent id (consultant rows) require an agent e-mail holding an
        // '@'; ad-hoc rows skip this.
        if (!row.value("KBAgentID").toString().isEmpty())
            QVERIFY(w.task.AgentEmail.contains('@'));
        const auto [column, cardRow] = w.cardPlace(key);
        QCOMPARE(column, 0);
        // The card's marker colour is the stored value converted back through colorFromValue, so
        // it follows the clicked priority or asItStarts' default.
        QCOMPARE(w.board().model().card(column, cardRow).markerColor,
                 platform::colorFromValue(fields.value("KBMarkerColor").toInt()));
        // After settle() the saving mark is gone and the editor is back as it starts: empty,
        // KBNew, the consultant radio and Medium.
        QVERIFY(!boardtest::adapter(w).isSaving(key));
        QVERIFY(editor.isEmpty());
        QCOMPARE(w.window->EditMode, QString("KBNew"));
        QVERIFY(editor.consult->isChecked());
        QVERIFY(editor.priority("radMedium")->isChecked());
    }

    void changingATaskStoresTheEditorsChange_data()
    {
        testlib::addBackendColumn();
        QTest::addColumn<QString>("personType");
        // Empty means the demo task's own text is kept; otherwise the test writes this text
        // directly before opening the task.
        QTest::addColumn<QString>("storedText"); // written by another program first; none: the demo's
        for (const Backend backend : {Backend::Sqlite, Backend::Postgres}) {
            newRow(backend, "consultant") << "Cons" << QString();
            newRow(backend, "ad-hoc") << "Adhoc" << QString();
            // Typing takes 250 characters: a longer text stored by another program is kept whole.
            newRow(backend, "ad-hoc, its description longer than typing takes")
                << "Adhoc" << QString(300, 's');
        }
    }

    void changingATaskStoresTheEditorsChange()
    {
        QFETCH(Backend, backend);
        QFETCH(QString, personType);
        QFETCH(QString, storedText);
        VELORA_SKIP_UNLESS_AVAILABLE(backend);
        BoardWindow w(backend);
        QVERIFY(w.isReady());
        QVERIFY(w.show());
        Editor editor(w);
        // Picks a task of the row's person kind from column 2; the QVERIFY below stops the test
        // when the demo data has none.
        const QString key =
            firstKeyWhere(w, QString("KBPersonType = '%1' AND KBColumnNo = 2").arg(personType));
        QVERIFY(!key.isEmpty());
        // Writing 300 characters, past the 250 the description box takes, checks that saving a
        // change stores KBText unchanged; KBText is in the kept list below.
        if (!storedText.isEmpty())
            QVERIFY(w.execDirect(
                QString("UPDATE VL_KANBAN SET KBText = '%1' WHERE KBGuidKey = '%2'").arg(storedText, key)));
        // Read after the direct update, so before holds the 300-character text.
        const QSqlRecord before = w.taskRow(key);
        const bool consultant = personType == "Cons";
        const QString person = before.value(consultant ? "KBConsultName" : "KBAdhocName").toString();

        // Clear puts the editor back as it starts.
        QVERIFY(w.selectCard(key));
        // Edit switches to KBChange at once; settle() waits until the task's fields are loaded.
        editor.edit->click();
        QCOMPARE(w.window->EditMode, QString("KBChange"));
        QVERIFY(w.settle());
        // Clear returns to KBNew with an empty editor and both radios enabled, consultant checked.
        editor.clear->click();
        QCOMPARE(w.window->EditMode, QString("KBNew"));
        QVERIFY(editor.isEmpty());
        QVERIFY(editor.consult->isEnabled() && editor.adhoc->isEnabled() && editor.consult->isChecked());

        editor.edit->click();
        QVERIFY(w.settle());
        // The editor shows the backup title, not KBTitle, which has the person appended.
        QCOMPARE(editor.title->text(), before.value("KBTitleBackup").toString().trimmed());
        QCOMPARE(editor.description->toPlainText(), before.value("KBText").toString().trimmed());
        const QString stored = before.value("KBPriority").toString();
        // A stored "Med" maps to radMedium; other values add "rad", so "Low" gives radLow and
        // "High" gives radHigh.
        QVERIFY(editor.priority(stored == "Med" ? "radMedium" : "rad" + stored)->isChecked());
        // The person kind cannot change while a task is being changed.
        QCOMPARE(editor.consult->isChecked(), consultant);
        // Only the task's own kind is enabled, and the lookup only for a consultant task.
        QCOMPARE(editor.adhoc->isEnabled(), !consultant);
        QCOMPARE(editor.consult->isEnabled(), consultant);
        QCOMPARE(editor.lookup->isEnabled(), consultant);
        QCOMPARE(consultant ? editor.lookup->text() : editor.adhocName->text(), person);

        // The click always changes the priority: a High task goes to Low and anything else goes to
        // High. For example, "Med" leads to High, 255 and 3.
        const bool toHigh = stored != "High";
        editor.priority(toHigh ? "radHigh" : "radLow")->click();
        editor.title->setText("Renamed");
        editor.save->click();

        // The card shows the change at once.
        const auto [column, row] = w.cardPlace(key);
        // Checked before settle(): the card already shows the new title.
        QCOMPARE(w.board().model().card(column, row).title, "Renamed: " + person);
        QVERIFY(w.settle());
        QVERIFY2(w.dialogs.boxes().isEmpty(), qPrintable(w.dialogs.texts().join('|')));
        const QSqlRecord after = w.taskRow(key);
        // The stored title again appends ": " and the person to the typed text, and the backup
        // keeps "Renamed" alone.
        QCOMPARE(after.value("KBTitle").toString(), "Renamed: " + person);
        QCOMPARE(after.value("KBTitleBackup").toString(), QString("Renamed"));
        QCOMPARE(after.value("KBPriority").toString(), toHigh ? "High" : "Low");
        QCOMPARE(after.value("KBMarkerColor").toInt(), toHigh ? 255 : 4095231);
        QCOMPARE(after.value("KBSortKey").toInt(), toHigh ? 3 : 1);
        // Fields the change must leave as they were, including the 300-character text when one was
        // written.
        for (const char* kept : {"KBColumnNo", "KBText", "KBItemExpanded", "KBItemExpandable", "KBMarkerSize",
                                 "KBMarkerTop", "KBPersonType"})
            QCOMPARE(after.value(kept), before.value(kept));
        QCOMPARE(w.window->EditMode, QString("KBNew"));
        QVERIFY(editor.isEmpty());
        QVERIFY(editor.consult->isEnabled() && editor.adhoc->isEnabled());
        // The whole board must match what is stored once the save has settled.
        QCOMPARE(boardtest::onBoard(w), boardtest::stored(w));
    }

    // One row per backend and no other columns.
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
        // The exact box texts; dialogs.texts() collects every box shown, and the last check lists
        // all four in order.
        const QString select = "A task must be selected for deletion.";
        const QString confirm = "Confirm task deletion.\rThis action cannot be undone.";

        // With nothing selected, remove only shows an error box.
        editor.remove->click();
        QCOMPARE(w.dialogs.texts(), QStringList{select});
        QCOMPARE(w.dialogs.boxes().last().kind, platform::BoxKind::Error);

        QVERIFY(w.selectCard(key));
        // answerNext queues the reply for the next box; No must leave every stored key in place.
        w.dialogs.answerNext(platform::BoxButton::No);
        editor.remove->click();
        QVERIFY(w.settle());
        QCOMPARE(w.keysWhere("1 = 1"), all);
        // Answered Yes, the card is gone at once (cardPlace gives column -1) before the database
        // has answered.
        w.dialogs.answerNext(platform::BoxButton::Yes);
        editor.remove->click();
        // The card leaves at once.
        QCOMPARE(w.cardPlace(key).first, -1);
        QVERIFY(w.settle());
        QVERIFY(w.taskRow(key).isEmpty());
        QCOMPARE(w.cardPlace(key).first, -1);
        QCOMPARE(w.keysWhere("1 = 1").size(), all.size() - 1);

        // The deleted task is no longer the selected one: asked again, the editor wants a selection.
        QVERIFY(w.window->LastSelectedKey.isEmpty());
        QVERIFY(w.control<QLabel>("lblGuidKey")->text().isEmpty());
        editor.remove->click();
        QVERIFY(w.settle());
        QCOMPARE(w.keysWhere("1 = 1").size(), all.size() - 1);
        QCOMPARE(w.dialogs.texts(), (QStringList{select, confirm, confirm, select}));
        // Box 2 is the confirmation answered Yes: a warning offering Yes and No.
        const platform::BoxRequest& asked = w.dialogs.boxes().at(2);
        QCOMPARE(asked.kind, platform::BoxKind::Warning);
        QCOMPARE(asked.buttons, platform::BoxButton::Yes | platform::BoxButton::No);
        QCOMPARE(w.chartBars(), w.storedChartBars());
    }

    void aSaveNotTakenKeepsTheInput_data()
    {
        testlib::addBackendColumn();
        QTest::addColumn<Input>("input"); // what the user does, then what happens in the database meanwhile
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("modeAfter");
        // When true, the test continues past the failure and checks that a second save stores the
        // typed input as a new task.
        QTest::addColumn<bool>("savesAsNew"); // a second save stores the input as a new task
        // Another user adds a task; the statement the editor sends names a column that is gone.
        const auto columnGone = [](BoardWindow& w) {
            // The && stops after a failed commit, so the rename runs only after the colleague's
            // row was stored, and the lambda is true only when both steps succeed.
            return boardtest::commitAsColleague(
                       w,
                       {QString("INSERT INTO VL_KANBAN (KBGuidKey, KBCoId, KBColumnNo, KBTitle, KBText, "
                                "KBTextBGColor, KBPriority) VALUES ('other', '%1', 3, 'T', 'X', -1, 'Low')")
                            .arg(boardtest::demoCompany())},
                       {"other"}) &&
                   w.execDirect("ALTER TABLE VL_KANBAN RENAME COLUMN KBPersonType TO KBPersonKind");
        };
        const Input inserting = [=](BoardWindow& w, Editor& editor) {
            // Choosing is done before the description is set and checked only at the end, so
            // "Kept" is typed even if choosing fails.
            const bool chosen = w.chooseConsultant("Ben Okafor");
            editor.description->setPlainText("Kept");
            return chosen && columnGone(w);
        };
        // Opens a consultant task for change, then breaks the table; the row expects an update
        // error and KBChange kept.
        const Input changing = [=](BoardWindow& w, Editor& editor) {
            const bool selected = w.selectCard(firstKeyWhere(w, "KBPersonType = 'Cons'"));
            editor.edit->click();
            return selected && w.settle() && columnGone(w);
        };
        // Deletes the opened task directly after its fields were loaded; the row expects the
        // vanished message, KBNew, and a second save stored as new.
        const Input deletedMeanwhile = [](BoardWindow& w, Editor& editor) {
            const QString key = firstKeyWhere(w, "KBPersonType = 'Adhoc'");
            const bool selected = w.selectCard(key);
            editor.edit->click();
            return selected && w.settle() &&
                   w.execDirect(QString("DELETE FROM VL_KANBAN WHERE KBGuidKey = '%1'").arg(key));
        };
        // Edit with no card selected must still enter KBChange, or the input fails. The ad-hoc
        // name and description are filled so a later save passes validation.
        const Input noneSelected = [](BoardWindow& w, Editor& editor) {
            editor.edit->click();
            if (!w.settle() || w.window->EditMode != "KBChange")
                return false;
            editor.adhoc->click();
            editor.adhocName->setText("Jo");
            editor.description->setPlainText("Text");
            return true;
        };
        // Box kinds are stored as int because the column is int; the test compares int(kind).
        const int error = int(platform::BoxKind::Error);
        const int information = int(platform::BoxKind::Information);
        for (const Backend backend : {Backend::Sqlite, Backend::Postgres}) {
            // Each message is a prefix; the box text goes on past it.
            newRow(backend, "a new task the database refuses")
                << inserting << "Problem inserting KB TASK : Details\r" << error << "KBNew" << false;
            newRow(backend, "a change the database refuses")
                << changing << "DoUpdateKanbanItem: Problem updating - KB TASK : Details\r" << error
                << "KBChange" << false;
            newRow(backend, "a change to a task another user deleted")
                << deletedMeanwhile << vanishedText << information << "KBNew" << true;
            newRow(backend, "a change with no card selected")
                << noneSelected << vanishedText << information << "KBNew" << true;
        }
    }

    // The box says why; what was typed stays for another try; the board takes back what it showed at once.
    void aSaveNotTakenKeepsTheInput()
    {
        QFETCH(Backend, backend);
        QFETCH(Input, input);
        QFETCH(QString, message);
        QFETCH(int, kind);
        QFETCH(QString, modeAfter);
        QFETCH(bool, savesAsNew);
        VELORA_SKIP_UNLESS_AVAILABLE(backend);
        BoardWindow w(backend);
        QVERIFY(w.isReady());
        QVERIFY(w.show());
        Editor editor(w);
        // input runs first, including any database change made meanwhile, so before already holds
        // the colleague's row and only the failed save's effect is checked.
        QVERIFY(input(w, editor));
        editor.title->setText("Typed title");
        editor.priority("radHigh")->click();
        // Whatever description input left: "Kept", the loaded task's text, or "Text".
        const QString description = editor.description->toPlainText();
        const QStringList before = w.keysWhere("1 = 1");

        editor.save->click();

        QVERIFY(w.settle());
        // Exactly one box: the failure reports once.
        QCOMPARE(w.dialogs.boxes().size(), 1);
        QVERIFY2(w.dialogs.texts().first().startsWith(message), qPrintable(w.dialogs.texts().first()));
        QCOMPARE(int(w.dialogs.boxes().first().kind), kind);
        QCOMPARE(w.window->EditMode, modeAfter);
        QCOMPARE(editor.title->text(), QString("Typed title"));
        QCOMPARE(editor.description->toPlainText(), description);
        QVERIFY(editor.priority("radHigh")->isChecked());
        // The failed save neither added nor removed any row.
        QCOMPARE(w.keysWhere("1 = 1"), before);
        // QTRY_COMPARE retries until the board has taken back what it showed at once and matches
        // the database.
        QTRY_COMPARE(boardtest::onBoard(w), boardtest::stored(w));
        QTRY_COMPARE(w.chartBars(), w.storedChartBars());
        // Only the vanished-task rows go on to a second save.
        if (!savesAsNew)
            return;

        // Back in KBNew both radios are enabled, so the kept input can be saved as a new task.
        QVERIFY(editor.consult->isEnabled() && editor.adhoc->isEnabled());
        editor.save->click();
        QVERIFY(w.settle());
        const QStringList added = newKeys(w, before);
        QCOMPARE(added.size(), 1);
        QCOMPARE(w.taskRow(added.first()).value("KBTitleBackup").toString(), QString("Typed title"));
        QCOMPARE(w.taskRow(added.first()).value("KBColumnNo").toInt(), 0);
        // Still one box, so the second save showed none.
        QCOMPARE(w.dialogs.boxes().size(), 1);
    }
};

QTEST_MAIN(TestTaskEditor)
#include "tst_taskeditor.moc"
