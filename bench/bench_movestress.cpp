// Two board programs move the same 50 cards at random on one PostgreSQL database, each move through
// the board window's drop guard and its conditional write-back. A trigger records what every update
// found in the row; a move that changed a row which no longer held what its program had read is a lost
// update. The count must be 0.
//
// Needs VELORA_TEST_PG=host:port (scripts/postgres-for-tests.sh starts a throwaway server).

#include "BenchSupport.h"
#include "DemoDatabase.h"

#include "widgets/KanbanBoard.h"
#include "widgets/KanbanDatabaseAdapter.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QTemporaryDir>
#include <QTextStream>

#include <cstdio>

using namespace bench;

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

// The Velora tables with the cards, and the trigger that records what each update found.
bool fillDatabase(QSqlDatabase db)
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
    return createUpdateAudit(db);
}

// One program: its board window, moving random cards to random other columns. Each move that changed a
// row is logged as "pid key column title text" of the row as this program had read it.
int runWorker(const QString& folder, quint32 seed, const QString& logPath)
{
    AnsweringDialogs dialogs;
    Board program(folder);
    widgets::KanbanBoard& board = *program.board;
    int refusedAtWrite = 0;
    QObject::connect(program.adapter, &widgets::KanbanDatabaseAdapter::rowChangedElsewhere,
                     [&] { ++refusedAtWrite; });
    const int pid = program.backendPid();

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
        const qsizetype boxesBefore = dialogs.texts.size();
        board.selectCard(column, row);
        const bool dropped = board.dropCards(column, {row}, target, -1);
        if (!program.settle())
            return 4;
        if (dropped && refusedAtWrite == refusalsBefore && dialogs.texts.size() == boxesBefore) {
            ++stored;
            out << pid << ' ' << key << ' ' << column << '\t' << asRead.title << '\t' << asRead.text << '\n';
        } else {
            // As a user would after the message: Refresh.
            ++refreshes;
            program.window.btnKBRefreshClick();
            if (!program.settle())
                return 4;
        }
    }
    std::printf("  program %d: %d moves stored; refused by the guard: %d moved elsewhere, %d gone or already "
                "there; refused by the conditional write: %d; refreshes: %d\n",
                pid, stored, int(dialogs.texts.count(movedElsewhereText)) - refusedAtWrite,
                int(dialogs.texts.count(goneOrThereText)), refusedAtWrite, refreshes);
    std::fflush(stdout);
    return 0;
}

// Each program's logged moves, by backend process, in order.
std::map<int, QList<RowAsRead>> readLogs(const QStringList& paths)
{
    std::map<int, QList<RowAsRead>> moves;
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

int runStress()
{
    QTemporaryDir scratch;
    const QString folder = scratch.path() + QLatin1Char('/');
    BenchDatabase database(true, folder);
    if (!database.isReady() || !fillDatabase(database.fill()) ||
        !makeProgramFolder(folder, database, company))
        return 1;
    QElapsedTimer timer;
    timer.start();
    QList<QProcess*> programs;
    QStringList logs;
    for (int i = 0; i < programCount; ++i) {
        logs.append(folder + QStringLiteral("moves%1.log").arg(i));
        auto* program = new QProcess;
        program->setProcessChannelMode(QProcess::ForwardedChannels);
        program->start(QCoreApplication::applicationFilePath(),
                       {QStringLiteral("--program"), folder, QString::number(1000 + i), logs.last()});
        programs.append(program);
    }
    bool allFinished = true;
    for (QProcess* program : programs) {
        allFinished = program->waitForFinished(workerTimeoutMs) && program->exitCode() == 0 && allFinished;
        if (program->state() != QProcess::NotRunning)
            program->kill();
        delete program;
    }
    const double seconds = double(timer.elapsed()) / 1000;

    const std::map<int, QList<RowAsRead>> moves = readLogs(logs);
    const auto [audited, lost, unmatched] = checkUpdateAudit(database.fill(), moves);
    int logged = 0;
    for (const auto& [pid, own] : moves)
        logged += int(own.size());
    std::printf("bench_movestress: %d programs x %d moves of %d cards in %.1f s; %d rows changed "
                "(%d logged by the programs, %d without a logged move)\n",
                programCount, movesPerProgram, cardCount, seconds, audited, logged, unmatched);
    std::printf("lost updates (a move changed a row no longer as its program had read it): %d\n", lost);
    return allFinished && lost == 0 && unmatched == 0 && logged == audited ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    // The program folder's pictures are drawn, so this process needs a screen too.
    QApplication app(argc, argv);
    if (argc == 5 && QByteArray(argv[1]) == "--program")
        return runWorker(QString::fromLocal8Bit(argv[2]), QByteArray(argv[3]).toUInt(),
                         QString::fromLocal8Bit(argv[4]));
    if (qEnvironmentVariable(qPrintable(postgresVariable)).split(QLatin1Char(':')).size() != 2) {
        std::printf("bench_movestress: skipped, it needs PostgreSQL: VELORA_TEST_PG=host:port "
                    "(source scripts/postgres-for-tests.sh)\n");
        return 0;
    }
    return runStress();
}
