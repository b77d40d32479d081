/*
 * Checks the data module's three searches, its consultant list, its agent fetch and its per-column
 * task statistics on SQLite and PostgreSQL. Each test builds a StoreFixture for the backend and
 * derives its expectation from direct reads. These are a case-insensitive regular expression over
 * the company's tasks, the demo agent list, or tasks the test inserts itself. It then runs the
 * module's method and compares the module's result set. Every test also requires that no dialog
 * box was shown.
 */
#include "StoreTestSupport.h"

#include "DemoContent.h"
#include "store/TaskCounts.h"

#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>

using namespace storetest;
using testlib::Backend;

namespace {

// Any search name other than adhoc or consultant runs the priority query.
bool runSearch(TKBDataModule& module, const QString& search)
{
    if (search == QLatin1String("adhoc"))
        return module.DoKBAdHocQuery();
    if (search == QLatin1String("consultant"))
        return module.DoKBConsultantQuery();
    return module.DoKBPriorityQuery();
}

// Adds one task of the given company in the given column through that company's own data module.
bool insertTask(BoardUser& user, int column, const QString& key)
{
    // Starts from the sample task and changes only its column.
    user.task = sampleTask(key);
    user.task.ColumnNo = column;
    return user.module.DoInsertKBItem();
}

using TaskCounts = std::map<int, int>;

// Pads n to twelve digits inside a fixed key. For example, 7 gives
// {00000000-0000-4000-8000-000000000007}.
QString keyNumber(int n)
{
    return QStringLiteral("{00000000-0000-4000-8000-%1}").arg(n, 12, 10, QLatin1Char('0'));
}

} // namespace

class TestStoreSearches : public QObject
{
    Q_OBJECT
private slots:
    void searchListsTheMatchingTasksOfTheCompany_data();
    void searchListsTheMatchingTasksOfTheCompany();
    void consultantListHoldsTheCompanysConsultantsByName_data() { testlib::addBackendRows(); }
    void consultantListHoldsTheCompanysConsultantsByName();
    void fetchAgent_data();
    void fetchAgent();
    void statisticsCountTheCompanysTasksPerColumn_data();
    void statisticsCountTheCompanysTasksPerColumn();
};

void TestStoreSearches::searchListsTheMatchingTasksOfTheCompany_data()
{
    testlib::addBackendColumn();
    QTest::addColumn<QString>("search");
    QTest::addColumn<QString>("criterion");
    // The tasks expected: those of the company whose field matches the expression (without regard to case).
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("expression");
    QTest::addColumn<QString>("criterionAfter");
    QTest::addColumn<bool>("findsSome");
    struct Row
    {
        const char* tag;
        const char* search;
        const char* criterion;
        const char* field;
        const char* expression;
        const char* criterionAfter;
        bool findsSome;
    };
    // The expression picks the expected tasks from the direct read, and criterionAfter is the
    // criterion the module must hold afterwards. The criterion is matched as a prefix regardless
    // of case, and % and _ act as wildcards: %Reed matches Reed anywhere and J_hn any one letter.
    // An empty priority expression matches every task.
    const Row rows[] = {
        {"ad-hoc, empty criterion: all ad-hoc tasks", "adhoc", "", "KBPersonType", "^Adhoc$", "Adhoc", true},
        {"ad-hoc, name prefix", "adhoc", "Jo", "KBAdhocName", "^Jo", "Jo", true},
        {"ad-hoc, prefix in other case", "adhoc", "jOHN", "KBAdhocName", "^John", "jOHN", true},
        {"ad-hoc, per cent sign is a pattern", "adhoc", "%Reed", "KBAdhocName", "Reed", "%Reed", true},
        {"ad-hoc, underscore is a pattern", "adhoc", "J_hn", "KBAdhocName", "^J.hn", "J_hn", true},
        {"ad-hoc, no match", "adhoc", "Zed", "KBAdhocName", "^Zed", "Zed", false},
        {"consultant, empty criterion: all consultant tasks", "consultant", "", "KBPersonType", "^Cons$",
         "Cons", true},
        {"consultant, name prefix", "consultant", "Carla", "KBConsultName", "^Carla", "Carla", true},
        {"consultant, prefix in lower case", "consultant", "ben o", "KBConsultName", "^Ben O", "ben o", true},
        {"priority, empty criterion: every task", "priority", "", "KBPriority", "", "", true},
        {"priority, Low", "priority", "Low", "KBPriority", "^Low$", "Low", true},
        {"priority, l finds Low", "priority", "l", "KBPriority", "^Low$", "l", true},
        {"priority, L finds Low", "priority", "L", "KBPriority", "^Low$", "L", true},
        {"priority, med", "priority", "med", "KBPriority", "^Med$", "med", true},
    };
    for (const Backend backend : {Backend::Sqlite, Backend::Postgres}) {
        for (const Row& row : rows) {
            // Prefixes each tag with the backend's name, so tags stay unique across the two
            // backends.
            const QByteArray tag = testlib::backendName(backend).toLatin1() + ' ' + row.tag;
            testlib::newBackendRow(tag.constData(), backend)
                << QString::fromLatin1(row.search) << QString::fromLatin1(row.criterion)
                << QString::fromLatin1(row.field) << QString::fromLatin1(row.expression)
                << QString::fromLatin1(row.criterionAfter) << row.findsSome;
        }
    }
}

void TestStoreSearches::searchListsTheMatchingTasksOfTheCompany()
{
    QFETCH(Backend, backend);
    QFETCH(QString, search);
    QFETCH(QString, criterion);
    QFETCH(QString, field);
    QFETCH(QString, expression);
    QFETCH(QString, criterionAfter);
    QFETCH(bool, findsSome);
    VELORA_SKIP_UNLESS_AVAILABLE(backend);
    StoreFixture fx(backend);
    QVERIFY(fx.isReady());
    // Matches regardless of case, as the searches do.
    const QRegularExpression matching(expression, QRegularExpression::CaseInsensitiveOption);
    QStringList expectedKeys;
    for (const QSqlRecord& row : tasksOf(fx.database.direct(), demoCompany())) {
        if (matching.match(row.value(field).toString()).hasMatch())
            expectedKeys.append(row.value(QStringLiteral("KBGuidKey")).toString());
    }
    // Checks the demo data itself first, so a row that expects matches cannot pass on an empty
    // expectation.
    QCOMPARE(!expectedKeys.isEmpty(), findsSome);
    QVERIFY(fx.module.FetchItems()); // a search replaces what the board shows
    // The spy is created after FetchItems, so only the search's own reset is counted, and it must
    // happen exactly once.
    QSignalSpy sourceReset(&fx.module, &TKBDataModule::itemSourceReset);
    fx.module.SearchCriterion = criterion;

    QVERIFY(runSearch(fx.module, search));

    QCOMPARE(sourceReset.count(), 1);
    QVERIFY(fx.module.ADOKBDataSet.isOpen());
    QStringList keys = fieldValues(fx.module.ADOKBDataSet.rows(), QStringLiteral("KBGuidKey"));
    keys.sort();
    expectedKeys.sort();
    QCOMPARE(keys, expectedKeys);
    // The criterion is kept as typed, with case and wildcards unchanged.
    QCOMPARE(fx.module.SearchCriterion, criterionAfter);
    // Reloading the cards keeps the search.
    fx.module.ADOKBDataSet.reopen();
    QCOMPARE(fx.module.ADOKBDataSet.rows().size(), expectedKeys.size());
    QCOMPARE(fx.dialogs.boxes().size(), 0);
}

void TestStoreSearches::consultantListHoldsTheCompanysConsultantsByName()
{
    QFETCH(Backend, backend);
    VELORA_SKIP_UNLESS_AVAILABLE(backend);
    StoreFixture fx(backend);
    QVERIFY(fx.isReady());
    QStringList expectedNames;
    // The expected consultants are the demo company's agents of type IN, sorted by name.
    for (const demodb::DemoAgent& agent : demodb::demoAgents()) {
        if (agent.companyId == demoCompany() && agent.type == QLatin1String("IN"))
            expectedNames.append(agent.name);
    }
    std::sort(expectedNames.begin(), expectedNames.end());
    // At least two names are needed, or the ordering check below proves nothing.
    QVERIFY(expectedNames.size() > 1);
    QSignalSpy sourceReset(&fx.module, &TKBDataModule::consultantSourceReset);

    fx.module.FetchConsultants();

    QCOMPARE(sourceReset.count(), 1);
    QVERIFY(fx.module.ADOAgentsInternDataSet.isOpen());
    const auto& rows = fx.module.ADOAgentsInternDataSet.rows();
    // Compared unsorted, so the module's rows must already come in name order.
    QCOMPARE(fieldValues(rows, QStringLiteral("AgName")), expectedNames);
    QStringList companies = fieldValues(rows, QStringLiteral("AgCoId"));
    // After duplicates are removed, exactly one company may remain: the demo company.
    companies.removeDuplicates();
    QCOMPARE(companies, QStringList{demoCompany()});
    // No consultant may be listed with an empty id.
    QVERIFY(!fieldValues(rows, QStringLiteral("AgId")).contains(QString()));
    QCOMPARE(fx.dialogs.boxes().size(), 0);
}

void TestStoreSearches::fetchAgent_data()
{
    testlib::addBackendColumn();
    QTest::addColumn<QString>("agentId");
    QTest::addColumn<bool>("found");
    for (const Backend backend : {Backend::Sqlite, Backend::Postgres}) {
        const QByteArray name = testlib::backendName(backend).toLatin1();
        testlib::newBackendRow(name + " consultant of the company", backend)
            << QStringLiteral("AG003") << true;
        testlib::newBackendRow(name + " agent of another company", backend)
            << QStringLiteral("AG101") << false;
        testlib::newBackendRow(name + " agent no longer there", backend) << QStringLiteral("AG999") << false;
    }
}

void TestStoreSearches::fetchAgent()
{
    QFETCH(Backend, backend);
    QFETCH(QString, agentId);
    QFETCH(bool, found);
    VELORA_SKIP_UNLESS_AVAILABLE(backend);
    StoreFixture fx(backend);
    QVERIFY(fx.isReady());
    fx.task.AgentID = agentId;

    // The fetch succeeds even when no agent matches. The difference shows only in VLQuery's record
    // count, which is 1 or 0.
    QVERIFY(fx.module.DoFetchAgent());

    QCOMPARE(fx.module.VLQuery.recordCount(), found ? 1 : 0);
    if (found) {
        // Reads the stored photo and email with AgId bound as a parameter, to compare them with
        // the module's fields.
        const auto stored =
            selectRows(fx.database.direct(),
                       QStringLiteral("SELECT AgPhoto, AgEmail FROM VL_AGENTS WHERE AgId = ?"), {agentId});
        QCOMPARE(fx.module.VLQuery.fieldByName(QStringLiteral("AgId")).toString(), agentId);
        QCOMPARE(fx.module.VLQuery.fieldByName(QStringLiteral("AgPhoto")), stored.first().value(0));
        QCOMPARE(fx.module.VLQuery.fieldByName(QStringLiteral("AgEmail")), stored.first().value(1));
    }
    QCOMPARE(fx.dialogs.boxes().size(), 0);
}

// Each row lists the columns of the company's tasks in write order, where -1 stands for NULL, and
// the map of column to count that must be read back.
void TestStoreSearches::statisticsCountTheCompanysTasksPerColumn_data()
{
    testlib::addBackendColumn();
    QTest::addColumn<QList<int>>("columns"); // the company's tasks, in the order written; -1: NULL
    QTest::addColumn<TaskCounts>("counted");
    for (const Backend backend : {Backend::Sqlite, Backend::Postgres}) {
        // Column 4 is outside the board but still counted.
        testlib::newBackendRow("out of column order", backend)
            << QList<int>{4, 3, 0, 0} << TaskCounts{{0, 2}, {3, 1}, {4, 1}};
        // PostgreSQL sorts NULL last, SQLite first: neither may take To Do's place.
        testlib::newBackendRow("a task without a column beside To Do", backend)
            << QList<int>{0, -1, 1, 0} << TaskCounts{{0, 2}, {1, 1}};
        testlib::newBackendRow("a task without a column, none in To Do", backend)
            << QList<int>{-1, 2} << TaskCounts{{2, 1}};
    }
}

// Starts from bare tables, so only the inserted tasks exist. NULL-column tasks are inserted in
// column 0 and then set to NULL directly. The statistics must ignore them and the other company's
// task.
void TestStoreSearches::statisticsCountTheCompanysTasksPerColumn()
{
    QFETCH(Backend, backend);
    QFETCH(QList<int>, columns);
    QFETCH(TaskCounts, counted);
    VELORA_SKIP_UNLESS_AVAILABLE(backend);
    StoreFixture fx(backend, testlib::Content::Tables);
    QVERIFY(fx.isReady());
    // The column must accept NULL, or the later UPDATE to NULL would fail.
    QVERIFY(fx.database.allowNull("VL_KANBAN", "KBColumnNo"));
    BoardUser otherCompanyUser(fx.database, otherCompany());
    QVERIFY(otherCompanyUser.isConnected());
    int n = 0;
    for (const int column : std::as_const(columns)) {
        // std::max turns -1 into column 0 for the insert. The row is given its NULL column right
        // afterwards.
        QVERIFY(insertTask(fx.user, std::max(column, 0), keyNumber(++n)));
        if (column < 0)
            QVERIFY(execDirect(fx.database.direct(),
                               QStringLiteral("UPDATE VL_KANBAN SET KBColumnNo = NULL WHERE KBGuidKey = '%1'")
                                   .arg(keyNumber(n))));
    }
    // The other company's task sits in column 1. The row {-1, 2} expects only {2: 1}, so it must
    // not be counted.
    QVERIFY(insertTask(otherCompanyUser, 1, keyNumber(++n)));
    QVERIFY(fx.module.DoKBAdHocQuery()); // the counts do not follow the search

    QVERIFY(fx.module.GetTaskStatistics());

    // readTaskCounts turns VLQuery's rows into a column-to-count map. For example, {4, 3, 0, 0}
    // becomes {0: 2, 3: 1, 4: 1}.
    QCOMPARE(store::readTaskCounts(fx.module.VLQuery), counted);
    QCOMPARE(fx.dialogs.boxes().size(), 0);
}

QTEST_GUILESS_MAIN(TestStoreSearches)
#include "tst_StoreSearches.moc"
