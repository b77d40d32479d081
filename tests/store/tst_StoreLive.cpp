// The statements and notices with which boards keep up with each other: the checksum of the company's
// tasks, the tasks read by key, the notice each write of the store sends, and how often each database is
// asked for colleagues' changes.

#include "StoreTestSupport.h"

#include "platform/Notifications.h"
#include "store/KanbanStatements.h"
#include "store/LiveStatements.h"
#include "store/TaskNotices.h"
#include "store/TaskWatch.h"

#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace storetest;
using testlib::Backend;

// Registers platform::Dialect as a metatype so it can be a QTest data column, as the
// polling-interval rows need.
Q_DECLARE_METATYPE(platform::Dialect)

namespace {

// Holds the count and checksum that the task-checksum statement returns, kept as raw QVariants.
// The defaulted equality then treats two readings as equal only when both fields match.
struct Checksum
{
    QVariant count;
    QVariant value;
    bool operator==(const Checksum&) const = default;
};

// Runs the store's task-checksum statement on the module's own connection, with the company bound
// as PCoId. It reads TaskCount and TaskChecksum from the current row after open().
Checksum checksumOf(TKBDataModule& module, const QString& company)
{
    platform::Query read(module.ADOKbConnect);
    read.setText(store::statements::taskChecksum());
    read.setParam("PCoId", company, platform::ParamType::Text);
    read.open();
    return {read.fieldByName("TaskCount"), read.fieldByName("TaskChecksum")};
}

// Reads the key of the first task that tasksOf returns, straight from the database rather than
// through the module. The company must have at least one task, since first() is taken without a
// check.
QString firstKey(StoreFixture& f, const QString& company)
{
    return tasksOf(f.database.direct(), company).first().value("KBGuidKey").toString();
}

} // namespace

// Covers how boards keep up with each other. That means the checksum a board compares, the read of
// tasks by key, the notice after each write, the polling interval per dialect and the naming of a
// company's notification channel.
class TestStoreLive : public QObject
{
    Q_OBJECT

private slots:
    // Each change runs once per backend. Every seen change must move the demo company's checksum
    // and every unseen one must leave it alone. The test fills the placeholders with
    // QString::replace, so the SQL text is otherwise used as written.
    void theChecksumChangesWithWhatACardShows_data()
    {
        testlib::addBackendColumn();
        // On the demo company's first task (%1), whose text is 1000 characters long (%2 and one more); %3
        // is the company.
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("changes");
        // These are the fields a card shows, plus a deletion. The last row writes 999 a's and an x
        // over a stored text of 999 a's and a y, so the two texts differ only in the 1000th
        // character. It catches a checksum that covers only a prefix of the text.
        const QList<std::pair<const char*, const char*>> seen{
            {"title", "UPDATE VL_KANBAN SET KBTitle = 'Another title' WHERE KBGuidKey = '%1'"},
            {"title's letter case", "UPDATE VL_KANBAN SET KBTitle = UPPER(KBTitle) WHERE KBGuidKey = '%1'"},
            {"text made empty", "UPDATE VL_KANBAN SET KBText = '' WHERE KBGuidKey = '%1'"},
            {"text made NULL", "UPDATE VL_KANBAN SET KBText = NULL WHERE KBGuidKey = '%1'"},
            {"column", "UPDATE VL_KANBAN SET KBColumnNo = KBColumnNo + 1 WHERE KBGuidKey = '%1'"},
            {"background", "UPDATE VL_KANBAN SET KBTextBGColor = 12345 WHERE KBGuidKey = '%1'"},
            {"title colour", "UPDATE VL_KANBAN SET KBTitleColor = 54321 WHERE KBGuidKey = '%1'"},
            {"marker colour", "UPDATE VL_KANBAN SET KBMarkerColor = 777 WHERE KBGuidKey = '%1'"},
            {"picture", "UPDATE VL_KANBAN SET KBBitmap = 'other.bmp' WHERE KBGuidKey = '%1'"},
            {"picture name", "UPDATE VL_KANBAN SET KBBitmapName = 'Other' WHERE KBGuidKey = '%1'"},
            {"priority", "UPDATE VL_KANBAN SET KBPriority = 'Zzz' WHERE KBGuidKey = '%1'"},
            {"consultant", "UPDATE VL_KANBAN SET KBConsultName = 'Other' WHERE KBGuidKey = '%1'"},
            {"ad-hoc person", "UPDATE VL_KANBAN SET KBAdhocName = 'Other' WHERE KBGuidKey = '%1'"},
            {"person type", "UPDATE VL_KANBAN SET KBPersonType = 'Zzz' WHERE KBGuidKey = '%1'"},
            {"a task deleted", "DELETE FROM VL_KANBAN WHERE KBGuidKey = '%1'"},
            {"the last character of a long text",
             "UPDATE VL_KANBAN SET KBText = '%2x' WHERE KBGuidKey = '%1'"},
        };
        // KBSortKey is not among the shown fields. The second write touches only rows whose KBCoId
        // differs from the demo company, so the demo company's checksum must stay the same.
        const QList<std::pair<const char*, const char*>> unseen{
            {"a field no card shows", "UPDATE VL_KANBAN SET KBSortKey = 99 WHERE KBGuidKey = '%1'"},
            {"another company's task", "UPDATE VL_KANBAN SET KBTitle = 'Another' WHERE KBCoId <> '%3'"},
        };
        for (const Backend backend : {Backend::Sqlite, Backend::Postgres}) {
            for (const auto& [name, change] : seen)
                testlib::newBackendRow(name, backend) << QString(change) << true;
            for (const auto& [name, change] : unseen)
                testlib::newBackendRow(name, backend) << QString(change) << false;
        }
    }

    // A baseline is taken after the first task gets a 1000-character text. Its count is checked
    // against a direct read, and the checksum must repeat exactly. Then one change from the row is
    // applied directly, and the result is compared with the row's expectation.
    void theChecksumChangesWithWhatACardShows()
    {
        QFETCH(Backend, backend);
        QFETCH(QString, change);
        QFETCH(bool, changes);
        VELORA_SKIP_UNLESS_AVAILABLE(backend);
        StoreFixture f(backend);
        QVERIFY(f.isReady());
        const QString key = firstKey(f, demoCompany());
        // Builds 999 a's. With the y appended in the UPDATE, the stored text is 1000 characters
        // long. The long-text row later replaces only that last y with an x.
        const QString longText(999, QLatin1Char('a'));
        QVERIFY(execDirect(
            f.database.direct(),
            QString("UPDATE VL_KANBAN SET KBText = '%1y' WHERE KBGuidKey = '%2'").arg(longText, key)));
        const Checksum before = checksumOf(f.module, demoCompany());
        // The checksum's count must equal the number of the company's tasks read directly. This
        // shows the statement filters by company and nothing else.
        QCOMPARE(before.count.toInt(), tasksOf(f.database.direct(), demoCompany()).size());
        // A second reading with no change in between must equal the first. Any later difference
        // can then only come from the change.
        QCOMPARE(checksumOf(f.module, demoCompany()), before);
        // Company codes compare as the database compares them.
        QCOMPARE(checksumOf(f.module, demoCompany().toLower()), before);

        // The task key, the 999 a's and the company code are pasted into the SQL text. The DELETE
        // and the other-company UPDATE use only %1 and %3 respectively.
        change.replace("%1", key).replace("%2", longText).replace("%3", demoCompany());
        QVERIFY(execDirect(f.database.direct(), change));

        // Compares the inequality with the row's flag. A seen change fails if the checksum stays
        // the same, and an unseen change fails if it moves.
        QCOMPARE(checksumOf(f.module, demoCompany()) != before, changes);
    }

    // Adds one row per backend, with no other columns.
    void tasksAreReadByKeyWithTheFieldsOfTheLoad_data() { testlib::addBackendRows(); }

    // Loads the company's tasks the normal way, then reads four keys by key. Two keys belong to
    // the demo company, one to the other company, and one does not exist. Only the first two may
    // come back, and their field names must line up with the load's.
    void tasksAreReadByKeyWithTheFieldsOfTheLoad()
    {
        QFETCH(Backend, backend);
        VELORA_SKIP_UNLESS_AVAILABLE(backend);
        StoreFixture f(backend);
        QVERIFY(f.isReady());
        const QList<QSqlRecord> own = tasksOf(f.database.direct(), demoCompany());
        // The demo company needs at least four tasks, because at(3) is taken without a check.
        const QStringList keys{own.at(0).value("KBGuidKey").toString(),
                               own.at(3).value("KBGuidKey").toString(), firstKey(f, otherCompany()),
                               "{NO-SUCH-KEY}"};
        platform::Query load(f.module.ADOKbConnect);
        load.setText(store::statements::fetchItems());
        load.setParam("PCoId", demoCompany(), platform::ParamType::Text);
        load.open();

        platform::Query byKey(f.module.ADOKbConnect);
        // The statement is built for the number of keys given, here 4. The keys are bound as PKey0
        // to PKey3 in the loop below.
        byKey.setText(store::statements::tasksByKey(int(keys.size())));
        byKey.setParam("PCoId", demoCompany(), platform::ParamType::Text);
        for (int i = 0; i < keys.size(); ++i)
            byKey.setParam(QString("PKey%1").arg(i), keys.at(i), platform::ParamType::Text);
        byKey.open();

        QStringList read = fieldValues(byKey.rows(), "KBGuidKey");
        read.sort();
        // Only the demo company's two keys are expected. PCoId filters out the other company's
        // task, and the made-up key matches no row. Both lists are sorted because the by-key
        // read's order is not compared.
        QStringList expected = keys.mid(0, 2);
        expected.sort();
        QCOMPARE(read, expected);
        // Loops over the load's field count. Each position must carry the same field name in the
        // by-key row, ignoring letter case, so both reads give rows of one shape up to that count.
        for (int i = 0; i < load.rows().first().count(); ++i)
            QCOMPARE(byKey.rows().first().fieldName(i).toLower(), load.rows().first().fieldName(i).toLower());
    }

    // On PostgreSQL each write of the store tells the company's other boards, once it is committed.
    void everyWriteTellsTheCompanysBoards()
    {
        VELORA_SKIP_UNLESS_AVAILABLE(Backend::Postgres);
        StoreFixture f(Backend::Postgres);
        QVERIFY(f.isReady());
        // A second board of the demo company, on its own connection, plays the colleague who
        // receives the notices.
        BoardUser other(f.database, demoCompany());
        QVERIFY(other.isConnected());
        // Listens on the channel for the literal code "vel01". Since taskChannel ignores letter
        // case (see aCompanysChannel), the demo company's notices land there for any casing of the
        // same code.
        platform::NotificationListener listener(other.module.ADOKbConnect, store::taskChannel("vel01"));
        QSignalSpy told(&listener, &platform::NotificationListener::notified);
        QVERIFY(listener.listen());
        const QString key = "{0F8E2A51-7C3D-4B9A-8E21-5D6C7B8A9F10}";
        f.task = sampleTask(key);

        // A new key is inserted. QTRY_COMPARE waits until the committed write's notice arrives.
        QVERIFY(f.module.DoInsertKBItem());
        QTRY_COMPARE(told.count(), 1);
        QVERIFY(!f.module.DoInsertKBItem()); // the key is taken: nothing told
        // The update of the existing key affects one row and counts toward the later total. The
        // update of an unknown key affects none.
        QVERIFY(f.module.DoUpdateKanbanItem() == 1);
        f.task.SelectedGuidKey = "{NO-SUCH-KEY}";
        QVERIFY(f.module.DoUpdateKanbanItem() == 0);
        f.task.SelectedGuidKey = key;
        // A card moved or edited in place: the write-back of the cards' result set.
        QCOMPARE(f.module.ADOKBDataSet.writeFieldsIfUnchanged(
                     {{"KBGuidKey", key, platform::ParamType::Text},
                      {"KBCoId", demoCompany(), platform::ParamType::Text}},
                     {{"KBColumnNo", 3, platform::ParamType::Integer}}),
                 1);
        // The first delete removes the task and notifies. The second still returns true but
        // affects no row.
        QVERIFY(f.module.DoDeleteKBItem());
        QVERIFY(f.module.DoDeleteKBItem()); // gone already: nothing told

        // Four notices in total: the insert, the one-row update, the write-back and the first
        // delete. The refused insert, the zero-row update and the repeated delete add nothing.
        QTRY_COMPARE(told.count(), 4);
        // Each notice's first argument is the task key, so a listener can tell which card to read
        // again.
        for (const QList<QVariant>& notice : told)
            QCOMPARE(notice.first().toString(), key);
        QCOMPARE(f.dialogs.boxes().size(), 1); // the refused insert
    }

    // Each row pairs a dialect and a colleagues setting with the expected polling interval in
    // milliseconds, or -1 when colleaguesCheckInterval must return no interval.
    void colleaguesChangesAreLookedForAsOftenAsTheDatabaseNeeds_data()
    {
        QTest::addColumn<platform::Dialect>("dialect");
        QTest::addColumn<int>("colleagues"); // the setting, in milliseconds
        QTest::addColumn<int>("interval");   // -1: no statement looks for them
        // SQLite ignores the 7000 set here and checks every 500 ms. A setting of 0 still turns
        // polling off.
        QTest::newRow("SQLite: the change count every half second, whatever is set")
            << platform::Dialect::Sqlite << 7000 << 500;
        QTest::newRow("SQLite: colleagues off") << platform::Dialect::Sqlite << 0 << -1;
        QTest::newRow("SQL Server: the checksum as set") << platform::Dialect::SqlServer << 7000 << 7000;
        QTest::newRow("SQL Server: colleagues off") << platform::Dialect::SqlServer << 0 << -1;
        // PostgreSQL gets no interval even with colleagues on, since the boards notify each other
        // instead.
        QTest::newRow("PostgreSQL: the boards tell each other") << platform::Dialect::Postgres << 7000 << -1;
    }

    void colleaguesChangesAreLookedForAsOftenAsTheDatabaseNeeds()
    {
        QFETCH(platform::Dialect, dialect);
        QFETCH(int, colleagues);
        QFETCH(int, interval);
        store::LiveUpdateSettings settings;
        settings.colleagues = std::chrono::milliseconds(colleagues);
        // An empty optional means no statement is run on a timer. Otherwise chosen->count() is the
        // interval in milliseconds.
        const auto chosen = store::colleaguesCheckInterval(dialect, settings);
        QCOMPARE(chosen.has_value(), interval >= 0);
        if (chosen)
            QCOMPARE(chosen->count(), interval);
    }

    // Each row gives a code, a code that must map to the same channel, and one that must map to a
    // different channel.
    void aCompanysChannel_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("sameAs");
        QTest::addColumn<QString>("otherThan");
        QTest::newRow("letter case") << "VEL01"
                                     << "vel01"
                                     << "VEL02";
        // The code has an umlaut, a space, an ampersand and a dot. The uppercase form must share
        // its channel, while dropping the umlaut must change it.
        QTest::newRow("characters no identifier holds") << "Müller & Co."
                                                        << "MÜLLER & CO."
                                                        << "Muller & Co.";
        // A 70-character code is longer than the 63-byte limit. The channel must therefore be
        // shortened and still keep the 71-character code apart.
        QTest::newRow("a long code") << QString(70, 'A') << QString(70, 'a') << QString(71, 'A');
        QTest::newRow("a code like a hash") << QString(40, 'b') << QString(40, 'B') << QString(41, 'b');
    }

    // Boards whose codes the database takes as the same company listen on one channel, within what
    // the server and the driver take as a channel's name.
    void aCompanysChannel()
    {
        QFETCH(QString, code);
        QFETCH(QString, sameAs);
        QFETCH(QString, otherThan);
        const QString channel = store::taskChannel(code);
        QCOMPARE(store::taskChannel(sameAs), channel);
        QVERIFY(store::taskChannel(otherThan) != channel);
        // 63 bytes is PostgreSQL's limit for an identifier such as a channel name. Longer names
        // would be cut by the server.
        QVERIFY(channel.toUtf8().size() <= 63);
        // The round trip through Latin-1 must be lossless, so the channel holds only Latin-1
        // characters whatever the code contains.
        QCOMPARE(QString::fromLatin1(channel.toLatin1()), channel);
    }
};

QTEST_GUILESS_MAIN(TestStoreLive)
#include "tst_StoreLive.moc"
