// Two board programs move the same 50 cards at random on one PostgreSQL database, each move through
// the board window's drop guard and its conditional write-back. A trigger records what every update
// found in the row; a move that changed a row which no longer held what its program had read is a lost
// update. The count must be 0.
//
// Needs VELORA_TEST_PG=host:port (scripts/postgres-for-tests.sh starts a throwaway server).

#include "DemoDatabase.h"

#include "board/FrmKanban.h"
#include "platform/ConnectionStringSyntax.h"
#include "platform/DataLink.h"
#include "platform/Dialogs.h"
#include "store/CurrentTask.h"
#include "store/KBDataModule.h"
#include "store/WorkContext.h"
#include "widgets/KanbanBoard.h"
#include "widgets/KanbanDatabaseAdapter.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTextStream>

#include <cstdio>

namespace {

const QString company = QStringLiteral("STRESS");
constexpr int cardCount = 50;
constexpr int movesPerProgram = 1000;
constexpr int programCount = 2;
constexpr int workerTimeoutMs = 10 * 60 * 1000;

const QString movedElsewhereText = QStringLiteral("The selected item has been updated by another user.\r"
                                                  "Click Refresh to see the changes and continue.");
const QString goneOrThereText = QStringLiteral("The selected item has been updated by another user, OR\r"
                                               "it already exists in the respective column.\r"
                                               "Click Refresh to see the changes and continue.");

// Answers every box with OK and counts them by text.
class CountingDialogs : public platform::DialogPresenter
{
public:
    platform::BoxButton showBox(const platform::BoxRequest& request) override
    {
        ++counts[request.text];
        return platform::BoxButton::Ok;
    }
    std::optional<platform::OutputChoice> chooseOutput(const platform::OutputRequest&) override
    {
        return std::nullopt;
    }
    QString openFile(const platform::OpenFileRequest&) override { return {}; }

    QHash<QString, int> counts;
};

bool exec(QSqlDatabase& db, const QString& statement)
{
    QSqlQuery query(db);
    if (query.exec(statement))
        return true;
    std::fprintf(stderr, "%s\n%s\n", qPrintable(statement), qPrintable(query.lastError().text()));
    return false;
}

QSqlDatabase openPostgres(const QString& name, const QString& host, int port, const QString& database)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
    db.setHostName(host);
    db.setPort(port);
    db.setUserName(QStringLiteral("postgres"));
    db.setDatabaseName(database);
    if (!db.open())
        std::fprintf(stderr, "cannot open %s: %s\n", qPrintable(database), qPrintable(db.lastError().text()));
    return db;
}

// The Velora tables with the cards, and the trigger that records what each update found.
bool fillDatabase(QSqlDatabase& db)
{
    QString error;
    if (!demodb::buildDatabase(db, demodb::Content::Tables, &error)) {
        std::fprintf(stderr, "cannot build the database: %s\n", qPrintable(error));
        return false;
    }
    QRandomGenerator random(7);
    for (int i = 0; i < cardCount; ++i) {
        if (!exec(db, QStringLiteral("INSERT INTO VL_KANBAN (KBGuidKey, KBCoId, KBColumnNo, KBTitle, KBText, "
                                     "KBTextBGColor, KBPriority, KBPersonType, KBAdhocName) VALUES "
                                     "('card%1', '%2', %3, 'Task %1', 'Text of task %1', -1, 'Med', 'Adhoc', "
                                     "'Stress')")
                          .arg(i)
                          .arg(company)
                          .arg(random.bounded(4))))
            return false;
    }
    return exec(db, QStringLiteral("CREATE TABLE stress_audit (id bigserial PRIMARY KEY, pid int, "
                                   "kbguidkey text, old_column int, old_title text, old_text text)")) &&
           exec(db,
                QStringLiteral("CREATE FUNCTION stress_audit_row() RETURNS trigger AS $$ BEGIN "
                               "INSERT INTO stress_audit (pid, kbguidkey, old_column, old_title, old_text) "
                               "VALUES (pg_backend_pid(), OLD.KBGuidKey, OLD.KBColumnNo, OLD.KBTitle, "
                               "OLD.KBText); RETURN NEW; END $$ LANGUAGE plpgsql")) &&
           exec(db,
                QStringLiteral("CREATE TRIGGER stress_audit_update AFTER UPDATE ON VL_KANBAN FOR EACH ROW "
                               "EXECUTE FUNCTION stress_audit_row()"));
}

bool writeProgramFolder(const QString& folder, const QString& host, int port, const QString& database)
{
    const QString link =
        QStringLiteral("Provider=MSDASQL.1;Persist Security Info=False;Extended Properties=\""
                       "Driver=PostgreSQL Unicode;Server=%1;Port=%2;Database=%3;Uid=postgres\"")
            .arg(platform::odbcValue(host))
            .arg(port)
            .arg(database);
    QString error;
    if (!platform::writeDataLinkFile(folder + QStringLiteral("ZRVelora.udl"), link, &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return false;
    }
    QFile ini(folder + QStringLiteral("IniVelora.ini"));
    return ini.open(QIODevice::WriteOnly) &&
           ini.write(QStringLiteral("[SELCOMPANY]\nCompany=%1\n").arg(company).toUtf8()) > 0;
}

// One program: its board window, moving random cards to random other columns. Each move that changed a
// row is logged as "pid key column title text" of the row as this program had read it.
int runWorker(const QString& folder, quint32 seed, const QString& logPath)
{
    CountingDialogs dialogs;
    platform::Dialogs::setPresenter(&dialogs);
    WorkContext work;
    CurrentTask task;
    TKBDataModule module(work, task, folder);
    module.DataModuleCreate();
    TfrmKanban window(module, work, task, folder);
    window.FormCreate();
    window.show();
    auto& board = *window.findChild<widgets::KanbanBoard*>(QStringLiteral("VLKanBanBoard"));
    int refusedAtWrite = 0;
    QObject::connect(window.findChild<widgets::KanbanDatabaseAdapter*>(),
                     &widgets::KanbanDatabaseAdapter::rowChangedElsewhere, [&] { ++refusedAtWrite; });

    module.VLQuery.setText(platform::Statement("SELECT pg_backend_pid() AS pid"));
    module.VLQuery.open();
    const int pid = module.VLQuery.fieldByName(QStringLiteral("pid")).toInt();
    module.VLQuery.close();

    QFile log(logPath);
    if (!log.open(QIODevice::WriteOnly | QIODevice::Text))
        return 2;
    QTextStream out(&log);
    QRandomGenerator random(seed);
    int stored = 0;
    int refreshes = 0;
    for (int move = 0; move < movesPerProgram; ++move) {
        const QString key = QStringLiteral("card%1").arg(random.bounded(cardCount));
        const widgets::KanbanModel& model = board.model();
        int column = -1;
        int row = -1;
        for (int c = 0; c < model.boardColumnCount() && column < 0; ++c) {
            for (int r = 0; r < model.cardCount(c); ++r) {
                if (model.card(c, r).key == key) {
                    column = c;
                    row = r;
                }
            }
        }
        if (column < 0)
            return 3;
        // A card is its row as read until a write-back changes both.
        const widgets::KanbanCard asRead = model.card(column, row);
        const int target = (column + 1 + int(random.bounded(3))) % 4;
        const int refusalsBefore = refusedAtWrite;
        board.selectCard(column, row);
        const bool dropped = board.dropCards(column, {row}, target, -1);
        QCoreApplication::processEvents();
        if (dropped && refusedAtWrite == refusalsBefore) {
            ++stored;
            out << pid << ' ' << key << ' ' << column << '\t' << asRead.title << '\t' << asRead.text << '\n';
        } else {
            // As a user would after the message: Refresh.
            ++refreshes;
            window.btnKBRefreshClick();
        }
    }
    std::printf("  program %d: %d moves stored; refused by the guard: %d moved elsewhere, %d gone or already "
                "there; refused by the conditional write: %d; refreshes: %d\n",
                pid, stored, dialogs.counts.value(movedElsewhereText) - refusedAtWrite,
                dialogs.counts.value(goneOrThereText), refusedAtWrite, refreshes);
    std::fflush(stdout);
    return 0;
}

struct LoggedMove
{
    QString key;
    int column;
    QString title;
    QString text;
};

// Each program's logged moves, by backend process, in order.
QHash<int, QList<LoggedMove>> readLogs(const QStringList& paths)
{
    QHash<int, QList<LoggedMove>> moves;
    for (const QString& path : paths) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
            continue;
        QTextStream in(&file);
        while (!in.atEnd()) {
            const QStringList head = in.readLine().split(QLatin1Char('\t'));
            const QStringList ids = head.value(0).split(QLatin1Char(' '));
            if (ids.size() == 3 && head.size() == 3)
                moves[ids.at(0).toInt()].append({ids.at(1), ids.at(2).toInt(), head.at(1), head.at(2)});
        }
    }
    return moves;
}

int runStress(const QString& host, int port)
{
    const QString database = QStringLiteral("velora_stress_%1").arg(QCoreApplication::applicationPid());
    int lost = -1;
    {
        QSqlDatabase admin = openPostgres(QStringLiteral("admin"), host, port, QStringLiteral("postgres"));
        if (!admin.isOpen() || !exec(admin, QStringLiteral("CREATE DATABASE ") + database))
            return 1;
        QSqlDatabase db = openPostgres(QStringLiteral("stress"), host, port, database);
        QTemporaryDir folder;
        const QString programFolder = folder.path() + QLatin1Char('/');
        if (db.isOpen() && fillDatabase(db) && writeProgramFolder(programFolder, host, port, database)) {
            QElapsedTimer timer;
            timer.start();
            QList<QProcess*> programs;
            QStringList logs;
            for (int i = 0; i < programCount; ++i) {
                logs.append(programFolder + QStringLiteral("moves%1.log").arg(i));
                auto* program = new QProcess;
                program->setProcessChannelMode(QProcess::ForwardedChannels);
                program->start(
                    QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--program"), programFolder, QString::number(1000 + i), logs.last()});
                programs.append(program);
            }
            bool allFinished = true;
            for (QProcess* program : programs) {
                allFinished =
                    program->waitForFinished(workerTimeoutMs) && program->exitCode() == 0 && allFinished;
                if (program->state() != QProcess::NotRunning)
                    program->kill();
                delete program;
            }
            const double seconds = double(timer.elapsed()) / 1000;

            const QHash<int, QList<LoggedMove>> moves = readLogs(logs);
            QSqlQuery audit(db);
            audit.exec(
                QStringLiteral("SELECT pid, kbguidkey, old_column, old_title, old_text FROM stress_audit "
                               "ORDER BY id"));
            QHash<int, int> seen;
            int audited = 0;
            int unmatched = 0;
            lost = 0;
            while (audit.next()) {
                ++audited;
                const int pid = audit.value(0).toInt();
                const int index = seen[pid]++;
                const QList<LoggedMove>& own = moves.value(pid);
                if (index >= own.size()) {
                    ++unmatched;
                    continue;
                }
                const LoggedMove& expected = own.at(index);
                if (audit.value(1).toString() != expected.key || audit.value(2).toInt() != expected.column ||
                    audit.value(3).toString() != expected.title || audit.value(4).toString() != expected.text)
                    ++lost;
            }
            int logged = 0;
            for (const QList<LoggedMove>& own : moves)
                logged += int(own.size());
            std::printf("bench_movestress: %d programs x %d moves of %d cards in %.1f s; %d rows changed "
                        "(%d logged by the programs, %d without a logged move)\n",
                        programCount, movesPerProgram, cardCount, seconds, audited, logged, unmatched);
            std::printf("lost updates (a move changed a row no longer as its program had read it): %d\n",
                        lost);
            if (!allFinished || unmatched != 0 || logged != audited)
                lost = lost > 0 ? lost : -1;
        }
        db.close();
        db = QSqlDatabase();
        exec(admin, QStringLiteral("DROP DATABASE IF EXISTS ") + database);
    }
    QSqlDatabase::removeDatabase(QStringLiteral("stress"));
    QSqlDatabase::removeDatabase(QStringLiteral("admin"));
    return lost == 0 ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 5 && QByteArray(argv[1]) == "--program") {
        qputenv("QT_QPA_PLATFORM",
                qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
        QApplication app(argc, argv);
        return runWorker(QString::fromLocal8Bit(argv[2]), QByteArray(argv[3]).toUInt(),
                         QString::fromLocal8Bit(argv[4]));
    }
    QCoreApplication app(argc, argv);
    const QStringList server = QString::fromLocal8Bit(qgetenv("VELORA_TEST_PG")).split(QLatin1Char(':'));
    if (server.size() != 2) {
        std::printf("bench_movestress: skipped, it needs PostgreSQL: VELORA_TEST_PG=host:port "
                    "(source scripts/postgres-for-tests.sh)\n");
        return 0;
    }
    return runStress(server.at(0), server.at(1).toInt());
}
