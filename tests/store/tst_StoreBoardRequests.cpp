// The board's database side on its thread, as the window meets it: requests answered in order, the
// newest load winning, boxes shown here, and a drop's guard and conditional write on each database.

#include "StoreTestSupport.h"

#include "store/BoardRequests.h"
#include "store/ShownTasks.h"
#include "store/TaskFields.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTest>

using platform::DataSet;
using platform::ParamType;
using store::BoardRequests;
using testlib::Backend;

namespace {

// The window's side of one user of the demo company, connected and told its company.
struct Requests
{
    explicit Requests(Backend backend, testlib::Content content = testlib::Content::Demo,
                      const QByteArray& settings = {})
        : database(backend, content)
    {
        if (!database.isValid() || database.writeDataLinkFile(folder.path() + '/').isEmpty())
            return;
        if (!settings.isEmpty()) {
            QFile ini(folder.filePath("IniVelora.ini"));
            if (!ini.open(QIODevice::WriteOnly) || ini.write(settings) != settings.size())
                return;
        }
        requests.emplace(folder.path() + '/');
        requests->connectDatabase();
        WorkContext work;
        work.CompanyCode = storetest::demoCompany();
        requests->setWorkContext(work);
        ready = settle() && requests->dbConnected();
    }

    bool settle()
    {
        return QTest::qWaitFor([this] { return !requests->isBusy(); }, 60000);
    }

    // The card key and its row as read, and the new column: what a board's write-back asks for, NULL as
    // no value.
    store::CardWrite move(const QString& key, int toColumn)
    {
        QSqlRecord row = storetest::taskRow(database.direct(), key);
        for (int i = 0; i < row.count(); ++i) {
            if (row.isNull(i))
                row.setValue(i, QVariant());
        }
        return {{{"KBGuidKey", key, ParamType::Text},
                 {"KBTitle", row.value("KBTitle"), ParamType::Text},
                 {"KBText", row.value("KBText"), ParamType::Text},
                 {"KBColumnNo", row.value("KBColumnNo"), ParamType::Integer},
                 {"KBCoId", row.value("KBCoId"), ParamType::Text}},
                {{"KBTitle", row.value("KBTitle"), ParamType::Text},
                 {"KBText", row.value("KBText"), ParamType::Text},
                 {"KBColumnNo", toColumn, ParamType::Integer}}};
    }

    // The task's row as stored now, through the test's own connection; no row when it is not there.
    platform::RowBatch storedRow(const QString& key)
    {
        const QSqlRecord row = storetest::taskRow(database.direct(), key);
        return row.isEmpty() ? platform::RowBatch{} : platform::batchOf({row});
    }

    QString firstKeyIn(int column)
    {
        QSqlQuery query(database.direct());
        query.exec(QString("SELECT KBGuidKey FROM VL_KANBAN WHERE KBCoId = '%1' AND KBColumnNo = %2 "
                           "ORDER BY KBGuidKey")
                       .arg(storetest::demoCompany())
                       .arg(column));
        return query.next() ? query.value(0).toString() : QString();
    }

    testlib::ScriptedDialogs dialogs;
    testlib::FreshDatabase database;
    QTemporaryDir folder;
    std::optional<BoardRequests> requests;
    bool ready = false;
};

// Holds the boxes open a while: what the database side answers meanwhile must wait for them.
class SlowBoxes : public testlib::ScriptedDialogs
{
public:
    platform::BoxButton showBox(const platform::BoxRequest& request) override
    {
        QTest::qWait(200);
        return ScriptedDialogs::showBox(request);
    }
};

} // namespace

class TestStoreBoardRequests : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { qRegisterMetaType<store::LoadOutcome>(); }

    // Requests run one at a time in the order asked, and their answers come in that order.
    void answersComeInTheOrderAsked_data() { testlib::addBackendRows(); }

    void answersComeInTheOrderAsked()
    {
        QFETCH(Backend, backend);
        VELORA_SKIP_UNLESS_AVAILABLE(backend);
        Requests r(backend);
        QVERIFY(r.ready);
        QStringList answered;
        const QString key = r.firstKeyIn(0);
        r.requests->taskCounts(false, [&](auto counts) { answered.append(counts ? "counts" : "no counts"); });
        r.requests->writeCards(std::nullopt, {r.move(key, 1)}, [&](const store::MoveOutcome& outcome) {
            answered.append(outcome.results == QList{store::WriteResult::Stored} ? "stored" : "not stored");
        });
        r.requests->taskCounts(false, [&](auto counts) {
            answered.append(counts && counts->at(1) > 0 ? "counted after the move" : "counted before");
        });
        r.requests->consultants([&](const platform::RowBatch& rows) {
            answered.append(rows.isEmpty() ? "no consultants" : "consultants");
        });
        QVERIFY(r.settle());

        QCOMPARE(answered, (QStringList{"counts", "stored", "counted after the move", "consultants"}));
        QCOMPARE(storetest::taskRow(r.database.direct(), key).value("KBColumnNo").toInt(), 1);
        QVERIFY(r.dialogs.boxes().isEmpty());
    }

    // The newest load wins: what an older one read, and its end, never reach the window.
    void theNewestLoadWins_data() { testlib::addBackendRows(); }

    void theNewestLoadWins()
    {
        QFETCH(Backend, backend);
        VELORA_SKIP_UNLESS_AVAILABLE(backend);
        Requests r(backend);
        QVERIFY(r.ready);
        QSignalSpy rows(&*r.requests, &BoardRequests::rowsLoaded);
        QSignalSpy finished(&*r.requests, &BoardRequests::loadFinished);

        const quint64 all = r.requests->load(store::TaskSearch::All);
        const quint64 search = r.requests->load(store::TaskSearch::Priority, "High");
        QVERIFY(r.settle());

        QVERIFY(search > all);
        QCOMPARE(finished.count(), 1);
        QCOMPARE(finished.first().at(0).toULongLong(), search);
        QVERIFY(finished.first().at(1).value<store::LoadOutcome>().ok);
        QVERIFY(!r.requests->holdsAllTasks());
        for (const QList<QVariant>& batch : rows) {
            QCOMPARE(batch.at(0).toULongLong(), search);
            const auto read = batch.at(1).value<platform::RowBatch>();
            for (qsizetype row = 0; row < read.rows.size(); ++row)
                QCOMPARE(read.value(row, "KBPriority").toString(), QString("High"));
        }
        QVERIFY(r.dialogs.boxes().isEmpty());
    }

    // A load given up between its batches because a newer one was asked for fails for no one.
    void aLoadGivenUpReadsNoFurther_data() { testlib::addBackendRows(); }

    void aLoadGivenUpReadsNoFurther()
    {
        QFETCH(Backend, backend);
        VELORA_SKIP_UNLESS_AVAILABLE(backend);
        Requests r(backend, testlib::Content::Tables);
        QVERIFY(r.ready);
        QSqlQuery fill(r.database.direct());
        QVERIFY(r.database.direct().transaction());
        for (int i = 0; i < 3 * store::ShownTasks::batchRows; ++i)
            QVERIFY(fill.exec(QString("INSERT INTO VL_KANBAN (KBGuidKey, KBCoId, KBColumnNo, KBTitle) "
                                      "VALUES ('k%1', '%2', %3, 'T')")
                                  .arg(i)
                                  .arg(storetest::demoCompany())
                                  .arg(i % 4)));
        QVERIFY(r.database.direct().commit());
        QList<quint64> batchesOf;
        connect(&*r.requests, &BoardRequests::rowsLoaded, this, [&](quint64 load) {
            batchesOf.append(load);
            // The window asks anew while the first load's rows come in.
            if (batchesOf.size() == 1)
                r.requests->load(store::TaskSearch::All);
        });

        const quint64 first = r.requests->load(store::TaskSearch::All);
        QVERIFY(r.settle());

        QCOMPARE(batchesOf.count(first), 1);
        QCOMPARE(batchesOf.count(first + 1), 4); // three full batches and the empty end
        QVERIFY(r.dialogs.boxes().isEmpty());
    }

    // Boxes the database side asked for are shown on the window's thread before the answer's callback; an
    // answer that comes while a box is open waits for it to close.
    void boxesAreShownHereAndAnswersWaitForThem_data() { testlib::addBackendRows(); }

    void boxesAreShownHereAndAnswersWaitForThem()
    {
        QFETCH(Backend, backend);
        VELORA_SKIP_UNLESS_AVAILABLE(backend);
        Requests r(backend);
        QVERIFY(r.ready);
        SlowBoxes boxes;
        CurrentTask duplicate = storetest::sampleTask(r.firstKeyIn(0));
        duplicate.NewGuidKey = r.firstKeyIn(0);
        QStringList seen;
        r.requests->insertTask(duplicate, [&](bool inserted) {
            seen.append(QString("inserted %1, %2 boxes").arg(inserted).arg(boxes.boxes().size()));
        });
        r.requests->taskCounts(
            false, [&](auto) { seen.append(QString("counted, %1 boxes").arg(boxes.boxes().size())); });
        QVERIFY(r.settle());

        QCOMPARE(seen, (QStringList{"inserted 0, 1 boxes", "counted, 1 boxes"}));
        QVERIFY(boxes.texts().first().startsWith("Problem inserting KB TASK : Details\r"));
        QCOMPARE(r.requests->writesUnderWay(), 0);
    }

    // The guard of a drop, then the conditional write: a card goes to its row only while the row holds
    // what the card was read with, compared exactly.
    void aDropIsGuardedAndWrittenAsRead_data()
    {
        testlib::addBackendColumn();
        QTest::addColumn<QString>("otherUser"); // on the moved task %1, between the read and the drop
        QTest::addColumn<int>("verdict");       // store::GuardVerdict
        QTest::addColumn<int>("result");        // store::WriteResult, when the guard passed
        QTest::addColumn<bool>(
            "changedFirst"); // the other user's change comes before the board reads the row
        for (const Backend backend : {Backend::Sqlite, Backend::Postgres}) {
            testlib::newBackendRow("as read", backend) << "" << 0 << 0 << false;
            testlib::newBackendRow("a NULL text as read", backend)
                << "UPDATE VL_KANBAN SET KBText = NULL WHERE KBGuidKey = '%1'" << 0 << 0 << true;
            testlib::newBackendRow("the title in other letter case", backend)
                << "UPDATE VL_KANBAN SET KBTitle = UPPER(KBTitle) WHERE KBGuidKey = '%1'" << 0 << 1 << false;
            testlib::newBackendRow("the text made NULL", backend)
                << "UPDATE VL_KANBAN SET KBText = NULL WHERE KBGuidKey = '%1'" << 0 << 1 << false;
            testlib::newBackendRow("given to another company", backend)
                << "UPDATE VL_KANBAN SET KBCoId = 'OTHER' WHERE KBGuidKey = '%1'" << 1 << 0 << false;
            testlib::newBackendRow("moved to the target", backend)
                << "UPDATE VL_KANBAN SET KBColumnNo = 1 WHERE KBGuidKey = '%1'" << 1 << 0 << false;
            testlib::newBackendRow("moved to a third column", backend)
                << "UPDATE VL_KANBAN SET KBColumnNo = 3 WHERE KBGuidKey = '%1'" << 2 << 0 << false;
            testlib::newBackendRow("deleted", backend)
                << "DELETE FROM VL_KANBAN WHERE KBGuidKey = '%1'" << 1 << 0 << false;
        }
    }

    void aDropIsGuardedAndWrittenAsRead()
    {
        QFETCH(Backend, backend);
        QFETCH(QString, otherUser);
        QFETCH(int, verdict);
        QFETCH(int, result);
        QFETCH(bool, changedFirst);
        VELORA_SKIP_UNLESS_AVAILABLE(backend);
        Requests r(backend);
        QVERIFY(r.ready);
        const QString key = r.firstKeyIn(0);
        if (changedFirst)
            QVERIFY(storetest::execDirect(r.database.direct(), otherUser.arg(key)));
        const store::CardWrite write = r.move(key, 1);
        if (!changedFirst && !otherUser.isEmpty())
            QVERIFY(storetest::execDirect(r.database.direct(), otherUser.arg(key)));
        const QSqlRecord before = storetest::taskRow(r.database.direct(), key);
        std::optional<store::MoveOutcome> outcome;
        r.requests->writeCards(store::DropGuard{key, 0, 1}, {write},
                               [&](const store::MoveOutcome& answered) { outcome = answered; });
        QVERIFY(r.settle());

        QVERIFY(outcome);
        QCOMPARE(int(outcome->guard), verdict);
        const bool stored = verdict == 0 && result == 0;
        QCOMPARE(outcome->results,
                 verdict == 0 ? QList{store::WriteResult(result)} : QList<store::WriteResult>());
        const QSqlRecord after = storetest::taskRow(r.database.direct(), key);
        if (stored) {
            QCOMPARE(after.value("KBColumnNo").toInt(), 1);
            QCOMPARE(after.value("KBText").isNull(), before.value("KBText").isNull());
            QCOMPARE(after.value("KBTitle"), before.value("KBTitle"));
        } else {
            QCOMPARE(after, before);
        }
        QVERIFY(r.dialogs.boxes().isEmpty());
    }

    // A task the user added is deleted again only while it holds every field as added, compared exactly, and
    // comes back with its key and every field, NULLs and the picture included.
    void anAddedTaskIsTakenAwayOnlyAsAdded_data()
    {
        testlib::addBackendColumn();
        QTest::addColumn<QString>("madeNull");  // fields made NULL after adding, taken as added
        QTest::addColumn<QString>("otherUser"); // on the task %1, after it was added
        QTest::addColumn<int>("result");        // store::WriteResult of the delete
        for (const Backend backend : {Backend::Sqlite, Backend::Postgres}) {
            testlib::newBackendRow("as the editor added it", backend) << ""
                                                                      << "" << 0;
            testlib::newBackendRow("with NULLs, as added", backend)
                << "KBText = NULL, KBAdhocName = NULL, KBMarkerTop = NULL"
                << "" << 0;
            testlib::newBackendRow("the title in other letter case", backend)
                << ""
                << "UPDATE VL_KANBAN SET KBTitle = UPPER(KBTitle) WHERE KBGuidKey = '%1'" << 1;
            testlib::newBackendRow("a NULL text written", backend)
                << "KBText = NULL"
                << "UPDATE VL_KANBAN SET KBText = 'written' WHERE KBGuidKey = '%1'" << 1;
            testlib::newBackendRow("the marker colour changed", backend)
                << ""
                << "UPDATE VL_KANBAN SET KBMarkerColor = 255 WHERE KBGuidKey = '%1'" << 1;
            testlib::newBackendRow("the picture taken away", backend)
                << ""
                << "UPDATE VL_KANBAN SET KBBitmap = NULL WHERE KBGuidKey = '%1'" << 1;
            testlib::newBackendRow("moved", backend)
                << ""
                << "UPDATE VL_KANBAN SET KBColumnNo = 3 WHERE KBGuidKey = '%1'" << 1;
            testlib::newBackendRow("deleted", backend) << ""
                                                       << "DELETE FROM VL_KANBAN WHERE KBGuidKey = '%1'" << 1;
        }
    }

    void anAddedTaskIsTakenAwayOnlyAsAdded()
    {
        QFETCH(Backend, backend);
        QFETCH(QString, madeNull);
        QFETCH(QString, otherUser);
        QFETCH(int, result);
        VELORA_SKIP_UNLESS_AVAILABLE(backend);
        Requests r(backend);
        QVERIFY(r.ready);
        const QString key = "{5D1C4A38-0B2E-4F7A-9C61-3E8D2B7A9F10}";
        const CurrentTask task = storetest::sampleTask(key);
        r.requests->insertTask(task, {});
        QVERIFY(r.settle());
        store::TaskFields added = store::addedTaskFields(task, storetest::demoCompany());
        if (!madeNull.isEmpty()) {
            QVERIFY(storetest::execDirect(
                r.database.direct(),
                QString("UPDATE VL_KANBAN SET %1 WHERE KBGuidKey = '%2'").arg(madeNull, key)));
            added = store::fieldsAsRead(added, r.storedRow(key));
        }
        const platform::RowBatch asAdded = r.storedRow(key);
        QCOMPARE(asAdded.rows.size(), 1);
        if (!otherUser.isEmpty())
            QVERIFY(storetest::execDirect(r.database.direct(), otherUser.arg(key)));
        const platform::RowBatch asLeft = r.storedRow(key);

        std::optional<store::WriteResult> deleted;
        r.requests->deleteTaskIfUnchanged(added, [&](store::WriteResult answered) { deleted = answered; });
        QVERIFY(r.settle());

        QCOMPARE(deleted, store::WriteResult(result));
        if (*deleted != store::WriteResult::Stored) {
            QCOMPARE(r.storedRow(key).rows, asLeft.rows);
        } else {
            QVERIFY(r.storedRow(key).isEmpty());
            std::optional<store::WriteResult> inserted;
            r.requests->insertTaskAgain(added, [&](store::WriteResult answered) { inserted = answered; });
            QVERIFY(r.settle());
            QCOMPARE(inserted, store::WriteResult::Stored);
            QCOMPARE(r.storedRow(key).rows, asAdded.rows);
        }
        QVERIFY(r.dialogs.boxes().isEmpty());
    }

    // A save in the editor is put back field by field, each field it wrote only while it holds what was
    // saved; what the save did not write (the column) may have changed meanwhile and stays as it is.
    void aSaveIsPutBackOnlyWhileItStandsAsSaved_data()
    {
        testlib::addBackendColumn();
        QTest::addColumn<QString>("otherUser"); // on the task %1, after the save
        QTest::addColumn<int>("result");        // store::WriteResult of the put-back
        for (const Backend backend : {Backend::Sqlite, Backend::Postgres}) {
            testlib::newBackendRow("as saved", backend) << "" << 0;
            testlib::newBackendRow("moved meanwhile", backend)
                << "UPDATE VL_KANBAN SET KBColumnNo = 3 WHERE KBGuidKey = '%1'" << 0;
            testlib::newBackendRow("the marker colour changed", backend)
                << "UPDATE VL_KANBAN SET KBMarkerColor = 255 WHERE KBGuidKey = '%1'" << 1;
            testlib::newBackendRow("another consultant", backend)
                << "UPDATE VL_KANBAN SET KBConsultName = 'Desk 5' WHERE KBGuidKey = '%1'" << 1;
            testlib::newBackendRow("the description in other letter case", backend)
                << "UPDATE VL_KANBAN SET KBText = UPPER(KBText) WHERE KBGuidKey = '%1'" << 1;
            testlib::newBackendRow("deleted", backend) << "DELETE FROM VL_KANBAN WHERE KBGuidKey = '%1'" << 1;
        }
    }

    void aSaveIsPutBackOnlyWhileItStandsAsSaved()
    {
        QFETCH(Backend, backend);
        QFETCH(QString, otherUser);
        QFETCH(int, result);
        VELORA_SKIP_UNLESS_AVAILABLE(backend);
        Requests r(backend);
        QVERIFY(r.ready);
        const QString key = r.firstKeyIn(0);
        const platform::RowBatch beforeSave = r.storedRow(key);
        const CurrentTask edited = storetest::sampleTask(key);
        r.requests->updateTask(edited, {});
        QVERIFY(r.settle());
        if (!otherUser.isEmpty())
            QVERIFY(storetest::execDirect(r.database.direct(), otherUser.arg(key)));
        const platform::RowBatch asLeft = r.storedRow(key);
        const store::TaskFields saved = store::savedTaskFields(edited);
        store::CardWrite putBack{
            {{"KBGuidKey", key, ParamType::Text}, {"KBCoId", storetest::demoCompany(), ParamType::Text}},
            store::fieldsAsRead(saved, beforeSave)};
        putBack.asRead.append(saved);

        std::optional<store::MoveOutcome> outcome;
        r.requests->writeCards(std::nullopt, {putBack},
                               [&](const store::MoveOutcome& answered) { outcome = answered; });
        QVERIFY(r.settle());

        QVERIFY(outcome);
        QCOMPARE(outcome->results, QList{store::WriteResult(result)});
        if (result != 0) {
            QCOMPARE(r.storedRow(key).rows, asLeft.rows);
        } else {
            platform::RowBatch expected = beforeSave;
            const int column = expected.indexOf("KBColumnNo");
            expected.rows[0][column] = asLeft.value(0, "KBColumnNo");
            QCOMPARE(r.storedRow(key).rows, expected.rows);
        }
        QVERIFY(r.dialogs.boxes().isEmpty());
    }

    // Edit reads the task and its consultant, who is named by the task's consultant ID as trimmed and matched
    // without regard to case (on PostgreSQL in one statement).
    void editReadsTheTaskAndItsConsultant_data()
    {
        testlib::addBackendColumn();
        QTest::addColumn<QString>("storedId"); // %1: a consultant's ID
        QTest::addColumn<bool>("hasConsultant");
        for (const Backend backend : {Backend::Sqlite, Backend::Postgres}) {
            testlib::newBackendRow("as stored", backend) << "%1" << true;
            testlib::newBackendRow("with blanks and a tab around it", backend) << " \t%1  " << true;
            testlib::newBackendRow("in other letter case", backend) << "lower" << true;
            testlib::newBackendRow("no consultant", backend) << "" << false;
            testlib::newBackendRow("an ID no consultant has", backend) << "%1X" << false;
        }
    }

    void editReadsTheTaskAndItsConsultant()
    {
        QFETCH(Backend, backend);
        QFETCH(QString, storedId);
        QFETCH(bool, hasConsultant);
        VELORA_SKIP_UNLESS_AVAILABLE(backend);
        Requests r(backend);
        QVERIFY(r.ready);
        const QString key = r.firstKeyIn(0);
        QSqlQuery agents(r.database.direct());
        QVERIFY(agents.exec(QString("SELECT AgId, AgEmail FROM VL_AGENTS WHERE AgCoId = '%1' ORDER BY AgId")
                                .arg(storetest::demoCompany())) &&
                agents.next());
        const QString agentId = agents.value(0).toString();
        const QString id = storedId == "lower" ? agentId.toLower() : storedId.arg(agentId);
        QVERIFY(agentId != agentId.toLower());
        QVERIFY(storetest::execDirect(
            r.database.direct(),
            QString("UPDATE VL_KANBAN SET KBAgentID = '%1' WHERE KBGuidKey = '%2'").arg(id, key)));
        CurrentTask task;
        task.SelectedGuidKey = key;
        std::optional<store::TaskForEdit> found;
        r.requests->fetchTaskForEdit(task, [&](const store::TaskForEdit& answered) { found = answered; });
        QVERIFY(r.settle());

        QVERIFY(found && found->ok);
        const QSqlRecord row = storetest::taskRow(r.database.direct(), key);
        QCOMPARE(found->task.rows.size(), 1);
        for (const QString field :
             {"KBGuidKey", "KBTitle", "KBText", "KBColumnNo", "KBAgentID", "KBPriority"})
            QCOMPARE(found->task.value(0, field).toString(), row.value(field).toString());
        QCOMPARE(found->task.indexOf("AgId"), -1);
        QCOMPARE(found->agent.rows.size(), hasConsultant ? 1 : 0);
        if (hasConsultant) {
            QCOMPARE(found->agent.value(0, "AgId").toString(), agentId);
            QCOMPARE(found->agent.value(0, "AgEmail").toString(), agents.value(1).toString());
        }
        QVERIFY(r.dialogs.boxes().isEmpty());
    }

    // Ending the program never waits for a read: one waiting for another session's lock is stopped,
    // while the lock is still held, long before the lock timeout would end it.
    void endingStopsAReadThatWaits_data() { testlib::addBackendRows(); }

    void endingStopsAReadThatWaits()
    {
        QFETCH(Backend, backend);
        VELORA_SKIP_UNLESS_AVAILABLE(backend);
        Requests r(backend, testlib::Content::Demo, "[DATABASE]\nLockTimeout=60\n");
        QVERIFY(r.ready);
        // SQLite: every read waits for an exclusive lock on the file; PostgreSQL: a read waits for a lock
        // on the whole table.
        if (backend == Backend::Sqlite)
            QVERIFY(storetest::execDirect(r.database.direct(), "BEGIN EXCLUSIVE"));
        else
            QVERIFY(r.database.holdRows("LOCK TABLE VL_KANBAN IN ACCESS EXCLUSIVE MODE"));
        r.requests->load(store::TaskSearch::All);
        if (backend == Backend::Postgres) {
            QVERIFY(QTest::qWaitFor([&] {
                QSqlQuery waiting(r.database.direct());
                return waiting.exec("SELECT 1 FROM pg_stat_activity WHERE wait_event_type = 'Lock'") &&
                       waiting.next();
            }));
        } else {
            // SQLite's wait shows nowhere: the database thread is given time to reach it.
            QTest::qWait(500);
        }

        QElapsedTimer ending;
        ending.start();
        r.requests.reset();

        // Far below the minute the lock timeout allows: the read was stopped, not timed out.
        QVERIFY2(ending.elapsed() < 30000, qPrintable(QString::number(ending.elapsed())));
        QVERIFY(storetest::execDirect(r.database.direct(), "ROLLBACK"));
    }
};

QTEST_GUILESS_MAIN(TestStoreBoardRequests)
#include "tst_StoreBoardRequests.moc"
