// Live updating of the board window.
//
// Cost: with 10,000 and 100,000 cards, what one change made elsewhere costs the board (reading its row
// by key, applying it, the chart, painting) beside a full load (the statement, every card, painting), on
// PostgreSQL; and on SQLite what a look at the file's change count that finds nothing costs.
//
// Many users: board windows on PostgreSQL in several processes (each window its own connection and
// model, painting turned off), each moving a random card of one 2,000-card board every 2 seconds
// through the window's guard and conditional write. For each stored move and each other board: the
// time from the commit to the board showing it (p50, p95); moves that changed a row no longer as its
// board had read it (lost updates, found by a trigger on the benchmark's own database); and the
// server's CPU time per stored move.
//
// Needs VELORA_TEST_PG=host:port (scripts/run-bench.sh starts a throwaway server); the server's CPU is
// read from /proc when VELORA_TEST_PG_DIR names its data folder's parent, as that script sets it.

#include "BenchSupport.h"

#include "store/TaskWatch.h"
#include "widgets/KanbanBoard.h"
#include "widgets/KanbanDatabaseAdapter.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <map>
#include <memory>

#include <unistd.h>

using namespace bench;

namespace {

const QString company = QStringLiteral("LIVE");
constexpr int userCards = 2000;
constexpr int users = 50;
constexpr int usersPerProcess = 10;
constexpr int moveIntervalMs = 2000;
constexpr int runSeconds = 60;
// What the processes need to load their boards before the moves begin, and to hear the last ones after.
constexpr int setupSeconds = 30;
constexpr int settleSeconds = 3;

qint64 nowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Where the card with key stands: {column, row}, or {-1, -1}.
std::pair<int, int> placeOf(const widgets::KanbanModel& model, const QString& key)
{
    for (int column = 0; column < model.boardColumnCount(); ++column) {
        const int index = model.indexOfKey(column, key);
        if (index >= 0)
            return {column, index};
    }
    return {-1, -1};
}

// Prints "load loadPainted change changePainted look checksum", in milliseconds: a full load (the
// statement to every card; then with the board painted once); one change made elsewhere applied
// (PostgreSQL: its row read by key; SQLite: found by the change count and every row read again; the
// difference applied, the chart drawn again; then with what Qt lays out and paints afterwards); a look
// that finds nothing (SQLite's change count; PostgreSQL needs none); the slower check's checksum.
int runCost(bool postgres, int tasks)
{
    QTemporaryDir scratch;
    const QString folder = scratch.path() + QLatin1Char('/');
    BenchDatabase database(postgres, folder);
    if (!database.isReady() || !fillTasks(database.fill(), company, tasks) ||
        !makeProgramFolder(folder, database, company))
        return 1;
    AnsweringDialogs dialogs;
    Board board(folder);
    const widgets::KanbanModel& model = board.board->model();
    if (model.totalCardCount() != tasks)
        return 1;
    // The checks themselves, timed on a data module and watch of the benchmark's own thread.
    WorkContext watchWork;
    watchWork.CompanyCode = company;
    CurrentTask watchTask;
    TKBDataModule watched(watchWork, watchTask, folder);
    watched.DataModuleCreate();
    store::TaskWatch watch(watched, watchWork, {});
    watch.start();

    QList<double> loads;
    QList<double> paintedLoads;
    for (int run = 0; run < (tasks >= 100000 ? 3 : 7); ++run) {
        double load = 0;
        paintedLoads.append(millisecondsOf([&] {
            load = millisecondsOf([&] {
                board.window.btnKBRefreshClick();
                board.settle();
            });
            board.board->repaint();
        }));
        loads.append(load);
    }

    // A colleague moves a card; the board reads its row as it would on the colleague's notice.
    QRandomGenerator random(11);
    QList<double> changes;
    QList<double> paintedChanges;
    for (int change = 0; change < 21; ++change) {
        const int column = int(random.bounded(4));
        const std::vector<widgets::KanbanCard>& cardsOf = model.columnCards(column);
        const QString key = cardsOf.at(random.bounded(int(cardsOf.size()))).key;
        const int target = (column + 1) % 4;
        if (!exec(database.fill(),
                  QStringLiteral("UPDATE VL_KANBAN SET KBColumnNo = %1 WHERE KBGuidKey = '%2'")
                      .arg(target)
                      .arg(key)))
            return 1;
        double applied = 0;
        paintedChanges.append(millisecondsOf([&] {
            applied = millisecondsOf([&] {
                if (postgres)
                    board.requests.readAgain({key});
                else
                    board.requests.lookForChanges();
                board.settle();
            });
            QApplication::processEvents();
        }));
        changes.append(applied);
        if (placeOf(model, key).first != target) {
            std::fprintf(stderr, "the change did not arrive\n");
            return 1;
        }
    }

    double look = 0;
    if (!postgres) {
        QList<double> looks;
        for (int batch = 0; batch < 9; ++batch) {
            looks.append(millisecondsOf([&] {
                             for (int i = 0; i < 1000; ++i)
                                 watch.checkColleagues();
                         }) /
                         1000);
        }
        look = median(looks);
    }
    QList<double> checksums;
    for (int run = 0; run < 5; ++run)
        checksums.append(millisecondsOf([&] { watch.checkOtherPrograms(); }));

    const QString status = board.window.statusPanelText(2);
    const bool quiet = dialogs.texts.isEmpty() && status.isEmpty() && watch.statusText().isEmpty();
    if (!quiet)
        std::fprintf(stderr, "boxes: %s; status: %s\n", qPrintable(dialogs.texts.join(QLatin1String(" | "))),
                     qPrintable(status + watch.statusText()));
    std::printf("%f %f %f %f %f %f\n", median(loads), median(paintedLoads), median(changes),
                median(paintedChanges), look, median(checksums));
    return quiet ? 0 : 1;
}

// One process of boards first..first+count-1. Waits for startNs, moves a card every 2 seconds on each
// board until the run ends, then listens a little longer. Logs each stored move ("move board pid key
// from to beforeNs afterNs", then the title and text as read, tab-separated) and each card a board
// showed in a new place or with new content ("seen board key column ns").
int runUsers(const QString& folder, int first, int count, qint64 startNs, const QString& logPath)
{
    AnsweringDialogs dialogs;
    QFile log(logPath);
    if (!log.open(QIODevice::WriteOnly | QIODevice::Text))
        return 2;
    QTextStream out(&log);
    std::vector<std::unique_ptr<Board>> boards;
    std::vector<int> pids;
    int refusedAtWrite = 0;
    int stored = 0;
    int refused = 0;
    // Each board's move under way: logged as stored once answered without a refusal or a box.
    struct Move
    {
        bool underWay = false;
        QString key;
        QString title;
        QString text;
        int column = -1;
        int target = -1;
        qint64 before = 0;
        int refusals = 0;
        qsizetype boxes = 0;
    };
    std::vector<Move> underWay(static_cast<std::size_t>(count));
    std::vector<int> refusals(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        boards.push_back(std::make_unique<Board>(folder));
        Board& board = *boards.back();
        // Headless: the window works, but nothing is painted.
        board.window.setUpdatesEnabled(false);
        if (board.board->model().totalCardCount() != userCards)
            return 3;
        pids.push_back(board.backendPid());
        const int number = first + i;
        const widgets::KanbanModel* model = &board.board->model();
        QObject::connect(board.adapter, &widgets::KanbanDatabaseAdapter::changedElsewhere,
                         [&out, model, number](const QStringList& changed) {
                             const qint64 now = nowNs();
                             for (const QString& key : changed)
                                 out << "seen " << number << ' ' << key << ' ' << placeOf(*model, key).first
                                     << ' ' << now << '\n';
                         });
        QObject::connect(board.adapter, &widgets::KanbanDatabaseAdapter::rowChangedElsewhere, [&, i] {
            ++refusedAtWrite;
            ++refusals[std::size_t(i)];
        });
        // Decided once the answer's boxes were shown.
        QObject::connect(board.adapter, &widgets::KanbanDatabaseAdapter::writesSettled, [&, i, number] {
            const qint64 after = nowNs();
            QTimer::singleShot(0, [&, i, number, after] {
                Move& move = underWay[std::size_t(i)];
                if (!move.underWay)
                    return;
                move.underWay = false;
                if (refusals[std::size_t(i)] != move.refusals ||
                    dialogs.countOf(&boards[std::size_t(i)]->window) != move.boxes) {
                    ++refused;
                    return;
                }
                ++stored;
                out << "move " << number << ' ' << pids[std::size_t(i)] << ' ' << move.key << ' '
                    << move.column << ' ' << move.target << ' ' << move.before << ' ' << after << ' '
                    << move.title << '\t' << move.text << '\n';
            });
        });
    }

    const qint64 endNs = startNs + qint64(runSeconds) * 1000000000;
    QRandomGenerator random(quint32(1000 + first));
    std::vector<std::unique_ptr<QTimer>> timers;
    for (int i = 0; i < count; ++i) {
        auto timer = std::make_unique<QTimer>();
        timer->setInterval(moveIntervalMs);
        QObject::connect(timer.get(), &QTimer::timeout, [&, i] {
            Board& board = *boards[std::size_t(i)];
            Move& move = underWay[std::size_t(i)];
            if (nowNs() >= endNs || move.underWay)
                return;
            const widgets::KanbanModel& model = board.board->model();
            int column = int(random.bounded(4));
            while (model.cardCount(column) == 0)
                column = (column + 1) % 4;
            const int row = int(random.bounded(model.cardCount(column)));
            const widgets::KanbanCard asRead = model.card(column, row);
            const int target = (column + 1 + int(random.bounded(3))) % 4;
            move = {true,
                    asRead.key,
                    asRead.title,
                    asRead.text,
                    column,
                    target,
                    nowNs(),
                    refusals[std::size_t(i)],
                    dialogs.countOf(&board.window)};
            board.board->selectCard(column, row);
            if (!board.board->dropCards(column, {row}, target, -1)) {
                move.underWay = false;
                ++refused;
            }
        });
        const qint64 offsetMs = (startNs - nowNs()) / 1000000 + qint64(random.bounded(moveIntervalMs));
        QTimer* started = timer.get();
        QTimer::singleShot(std::max<qint64>(0, offsetMs), [started] { started->start(); });
        timers.push_back(std::move(timer));
    }
    QEventLoop loop;
    QTimer::singleShot(std::max<qint64>(0, (endNs - nowNs()) / 1000000 + settleSeconds * 1000), &loop,
                       &QEventLoop::quit);
    loop.exec();
    out << "count " << stored << ' ' << refused << ' ' << refusedAtWrite << '\n';
    out.flush();
    return 0;
}

struct Move
{
    int board = -1;
    int pid = 0;
    QString key;
    int column = -1;
    qint64 before = 0;
    qint64 after = 0;
    int fromColumn = -1;
    QString title;
    QString text;
};

// The server's processes' CPU time so far, in seconds; negative when it cannot be read.
double serverCpuSeconds()
{
    QFile pidFile(qEnvironmentVariable("VELORA_TEST_PG_DIR") + QStringLiteral("/data/postmaster.pid"));
    if (!pidFile.open(QIODevice::ReadOnly))
        return -1;
    const QString postmaster = QString::fromLatin1(pidFile.readLine()).trimmed();
    const double tick = double(sysconf(_SC_CLK_TCK));
    double seconds = 0;
    const QStringList processes = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
    for (const QString& pid : processes) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QString line = QString::fromLatin1(stat.readAll());
        const QStringList fields = line.mid(line.lastIndexOf(QLatin1Char(')')) + 2).split(QLatin1Char(' '));
        // After the name: state, ppid, ..., utime (14th field of the line), stime, cutime, cstime.
        if (fields.size() < 15)
            continue;
        if (pid == postmaster)
            seconds += (fields.at(11).toDouble() + fields.at(12).toDouble() + fields.at(13).toDouble() +
                        fields.at(14).toDouble()) /
                       tick;
        else if (fields.at(1) == postmaster)
            seconds += (fields.at(11).toDouble() + fields.at(12).toDouble()) / tick;
    }
    return seconds;
}

int manyUsers()
{
    QTemporaryDir scratch;
    const QString folder = scratch.path() + QLatin1Char('/');
    BenchDatabase database(true, folder);
    // The trigger records what each update found in the row: on the benchmark's own database only.
    if (!database.isReady() || !fillTasks(database.fill(), company, userCards) ||
        !makeProgramFolder(folder, database, company) || !createUpdateAudit(database.fill()))
        return 1;

    const QString loadBefore = loadAverage();
    const qint64 startNs = nowNs() + qint64(setupSeconds) * 1000000000;
    QList<QProcess*> workers;
    QStringList logs;
    for (int first = 0; first < users; first += usersPerProcess) {
        logs.append(folder + QStringLiteral("users%1.log").arg(first));
        auto* worker = new QProcess;
        worker->setProcessChannelMode(QProcess::ForwardedChannels);
        worker->start(QApplication::applicationFilePath(),
                      {QStringLiteral("--users"), folder, QString::number(first),
                       QString::number(usersPerProcess), QString::number(startNs), logs.last()});
        workers.append(worker);
    }
    // The server's CPU from the first move on.
    while (nowNs() < startNs)
        QThread::msleep(50);
    const double cpuBefore = serverCpuSeconds();
    bool allFinished = true;
    for (QProcess* worker : workers) {
        allFinished = worker->waitForFinished((setupSeconds + runSeconds + settleSeconds + 120) * 1000) &&
                      worker->exitCode() == 0 && allFinished;
        if (worker->state() != QProcess::NotRunning)
            worker->kill();
        delete worker;
    }
    const double cpuAfter = serverCpuSeconds();
    const QString loadAfter = loadAverage();

    std::map<QString, QList<Move>> movesByKey;
    QList<Move> moves;
    std::map<int, std::map<QString, QList<std::pair<int, qint64>>>> seen; // board: key: (column, ns)
    int refused = 0;
    int refusedAtWrite = 0;
    for (const QString& path : std::as_const(logs)) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
            continue;
        QTextStream in(&file);
        while (!in.atEnd()) {
            const QString line = in.readLine();
            const QStringList head = line.section(QLatin1Char('\t'), 0, 0).split(QLatin1Char(' '));
            if (head.value(0) == QLatin1String("move") && head.size() >= 8) {
                Move move{head.at(1).toInt(),
                          head.at(2).toInt(),
                          head.at(3),
                          head.at(5).toInt(),
                          head.at(6).toLongLong(),
                          head.at(7).toLongLong(),
                          head.at(4).toInt(),
                          head.mid(8).join(QLatin1Char(' ')),
                          line.section(QLatin1Char('\t'), 1)};
                moves.append(move);
                movesByKey[move.key].append(move);
            } else if (head.value(0) == QLatin1String("seen") && head.size() == 5) {
                seen[head.at(1).toInt()][head.at(2)].append({head.at(3).toInt(), head.at(4).toLongLong()});
            } else if (head.value(0) == QLatin1String("count") && head.size() == 4) {
                refused += head.at(2).toInt();
                refusedAtWrite += head.at(3).toInt();
            }
        }
    }

    // Each stored move, at each other board: the first time that board showed the card in its new
    // column. A card moved again within 2 seconds is left out: a board may show only the later move.
    QList<double> delays;
    int unseen = 0;
    int overlapping = 0;
    for (const Move& move : std::as_const(moves)) {
        const QList<Move>& sameCard = movesByKey[move.key];
        const bool alone = std::all_of(sameCard.cbegin(), sameCard.cend(), [&](const Move& other) {
            return other.before == move.before || std::llabs(other.before - move.before) > 2000000000LL;
        });
        if (!alone) {
            ++overlapping;
            continue;
        }
        for (int board = 0; board < users; ++board) {
            if (board == move.board)
                continue;
            const auto& shown = seen[board][move.key];
            const auto found =
                std::find_if(shown.cbegin(), shown.cend(), [&](const std::pair<int, qint64>& s) {
                    return s.first == move.column && s.second >= move.before;
                });
            if (found == shown.cend())
                ++unseen;
            else
                delays.append(double(std::max<qint64>(0, found->second - move.after)) / 1e6);
        }
    }

    // Lost updates: an update by a board whose row no longer held what that board's move had read.
    std::map<int, QList<Move>> movesByPid;
    for (const Move& move : std::as_const(moves))
        movesByPid[move.pid].append(move);
    std::map<int, QList<RowAsRead>> readByPid;
    for (auto& [pid, own] : movesByPid) {
        std::sort(own.begin(), own.end(), [](const Move& a, const Move& b) { return a.before < b.before; });
        for (const Move& move : std::as_const(own))
            readByPid[pid].append({move.key, move.fromColumn, move.title, move.text});
    }
    const auto [audited, lost, unmatched] = checkUpdateAudit(database.fill(), readByPid);

    std::printf("many users: %d boards in %d processes, %d cards, a move every %.0f s each for %d s\n", users,
                users / usersPerProcess, userCards, moveIntervalMs / 1000.0, runSeconds);
    std::printf(
        "  moves stored %lld, refused by the guard %d and by the conditional write %d; rows changed %d "
        "(%d without a logged move)\n",
        static_cast<long long>(moves.size()), refused - refusedAtWrite, refusedAtWrite, audited, unmatched);
    std::printf("  commit to shown on each other board: p50 %.0f ms, p95 %.0f ms, max %.0f ms over %lld "
                "sightings; not shown %d; moves left out as moved again within 2 s: %d\n",
                percentile(delays, 0.5), percentile(delays, 0.95), percentile(delays, 1.0),
                static_cast<long long>(delays.size()), unseen, overlapping);
    std::printf("  lost updates: %d\n", lost);
    if (cpuBefore >= 0 && cpuAfter >= 0 && !moves.isEmpty())
        std::printf("  server CPU: %.1f s in all, %.1f ms per stored move\n", cpuAfter - cpuBefore,
                    (cpuAfter - cpuBefore) * 1000 / double(moves.size()));
    else
        std::printf("  server CPU: not read (VELORA_TEST_PG_DIR does not name the server's folder)\n");
    std::printf("  load average before %s, after %s\n", qPrintable(loadBefore), qPrintable(loadAfter));
    return allFinished && lost == 0 && unmatched == 0 && audited == int(moves.size()) ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    const QStringList arguments = QApplication::arguments();
    if (arguments.size() == 4 && arguments.at(1) == QLatin1String("--cost"))
        return runCost(arguments.at(2) == QLatin1String("postgres"), arguments.at(3).toInt());
    if (arguments.size() == 7 && arguments.at(1) == QLatin1String("--users"))
        return runUsers(arguments.at(2), arguments.at(3).toInt(), arguments.at(4).toInt(),
                        arguments.at(5).toLongLong(), arguments.at(6));

    // "cost" or "users" runs that part alone.
    const QString part = arguments.value(1);
    const bool withPostgres = !qEnvironmentVariableIsEmpty(qPrintable(postgresVariable));
    if (part == QLatin1String("users"))
        return withPostgres ? manyUsers() : 0;
    std::printf("load average at the start: %s\n", qPrintable(loadAverage()));
    std::printf("%-9s %7s | %8s %9s %6s | %10s %10s %6s | %9s %9s\n", "database", "cards", "load ms",
                "change ms", "ratio", "+paint ms", "+paint ms", "ratio", "look ms", "check ms");
    for (const char* backend : {"postgres", "sqlite"}) {
        if (QByteArray(backend) == "postgres" && !withPostgres) {
            std::printf("%-9s not measured: no server (%s is not set)\n", backend,
                        qPrintable(postgresVariable));
            continue;
        }
        for (const int tasks : {10000, 100000}) {
            const std::optional<QList<QByteArray>> f = figuresOfChild(
                {QStringLiteral("--cost"), QString::fromLatin1(backend), QString::number(tasks)});
            if (!f) {
                std::printf("%-9s %7d failed\n", backend, tasks);
                continue;
            }
            const auto figure = [&](int i) { return f->value(i).toDouble(); };
            const bool sqlite = QByteArray(backend) == "sqlite";
            std::printf("%-9s %7d | %8.1f %9.2f %6.0f | %10.1f %10.2f %6.0f | %9s %9.1f\n", backend, tasks,
                        figure(0), figure(2), figure(0) / figure(2), figure(1), figure(3),
                        figure(1) / figure(3), sqlite ? qPrintable(QString::number(figure(4), 'f', 4)) : "-",
                        figure(5));
            std::fflush(stdout);
        }
    }
    std::printf(
        "load: the statement to every card; change: one card another user moved, PostgreSQL reading its "
        "row by key, SQLite finding it by the change count and reading every row; ratio: how many "
        "changes cost one load; +paint: each with what Qt lays out and paints afterwards; look: SQLite's "
        "change count read and found unchanged; check: the slower check's checksum.\n");
    if (part == QLatin1String("cost"))
        return 0;
    if (!withPostgres) {
        std::printf("many users: not measured: no server (%s is not set)\n", qPrintable(postgresVariable));
        return 0;
    }
    return manyUsers();
}
