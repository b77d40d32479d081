// The board window over a slow link to PostgreSQL: each action a user takes (the start-up load, a move
// by Ctrl+Right, Edit, Save Task of an edited title, "Refresh", a search, a delete) at 1,000 and 10,000
// cards, over loopback and through a relay on loopback that delays each direction by 25 ms (this kernel
// has no netem). For each: the round trips and statements the relay counted, the time until the change
// is stored (seen through the benchmark's own connection, straight to the server, polled in a thread of
// its own) and the time until the window's action is complete. The loopback row's counts come from the
// relay with no delay; its times from a board connected straight to the server.
//
// The window is driven as a user drives it, and each action's end is a condition polled while the event
// loop runs, so the same source measures a board whose work runs elsewhere. Each action runs three times
// on other cards; the medians are printed. Each size and link runs in a child process of its own.
//
// Arguments: card counts to run (all when none); --statements lists each action's statements (as the
// relay saw them) on the error output. Needs VELORA_TEST_PG=host:port (scripts/run-bench.sh
// starts a throwaway server).

#include "BenchSupport.h"
#include "Relay.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QToolButton>

#include <chrono>
#include <cstdio>
#include <memory>
#include <set>

using namespace bench;

namespace {

const QString company = QStringLiteral("BENCH");
constexpr int runs = 3;
constexpr int actionTimeoutMs = 2 * 60 * 1000;
constexpr int slowLinkDelayMs = 25;
// How long the relay must see nothing before the counts are taken.
constexpr int quietMs = 300;

enum Action
{
    StartUp,
    Move,
    Edit,
    Save,
    Refresh,
    Search,
    Delete,
    ActionCount
};

const QStringList actionNames{QStringLiteral("start-up load"), QStringLiteral("move (Ctrl+Right)"),
                              QStringLiteral("Edit"),          QStringLiteral("Save Task"),
                              QStringLiteral("Refresh"),       QStringLiteral("search"),
                              QStringLiteral("delete")};

// What one run of an action took; -1 where it does not apply or was not counted.
struct Figures
{
    double roundTrips = -1;
    double statements = -1;
    double besidesPreparing = -1;
    double storedMs = -1;
    double idleMs = -1;
};

using Clock = std::chrono::steady_clock;

double msBetween(Clock::time_point from, Clock::time_point to)
{
    return double(std::chrono::duration_cast<std::chrono::microseconds>(to - from).count()) / 1000;
}

// Seconds since 1970 by the system clock, which the server on this machine reads too.
double wallSeconds()
{
    return double(std::chrono::duration_cast<std::chrono::microseconds>(
                      std::chrono::system_clock::now().time_since_epoch())
                      .count()) /
           1e6;
}

// Polls what condition counts in the tasks, through a connection straight to the server, until it
// counts expected, and remembers the server's clock as it read the rows that showed it: the change was
// stored by then, and after the look before, 1.5 ms earlier. The server's clock, not this thread's,
// since a busy machine may run this thread only well after the answer came.
class StoredWatch
{
public:
    StoredWatch(const BenchDatabase& database, const QString& condition, int expected)
        : m_watch(database, [this, condition, expected](QSqlDatabase db) {
              QSqlQuery query(db);
              const QString statement =
                  QStringLiteral(
                      "SELECT COUNT(*), EXTRACT(EPOCH FROM clock_timestamp()) FROM VL_KANBAN WHERE ") +
                  condition;
              m_ready = true;
              const Clock::time_point giveUp = Clock::now() + std::chrono::milliseconds(actionTimeoutMs);
              while (Clock::now() < giveUp) {
                  if (!query.exec(statement) || !query.next())
                      return false;
                  if (query.value(0).toInt() == expected) {
                      m_seen = query.value(1).toDouble();
                      return true;
                  }
                  QThread::usleep(1500);
              }
              return false;
          })
    {
        while (!m_ready && !m_watch.isDone())
            QThread::msleep(1);
    }

    bool isDone() const { return m_watch.isDone(); }
    // Once done: when the change was seen stored (wallSeconds()); nothing when it never was.
    std::optional<double> seen() const { return m_watch.succeeded() ? std::optional(m_seen) : std::nullopt; }

private:
    std::atomic<bool> m_ready{false};
    double m_seen = 0;
    Elsewhere m_watch;
};

class Run
{
public:
    // relay: the board connects through it, not yet started; none: straight to the server.
    // listStatements: the statements of each action's first run go to the error output.
    Run(int tasks, pgrelay::Relay* relay, bool listStatements)
        : m_tasks(tasks), m_relay(relay), m_listStatements(listStatements)
    {
    }

    // Prints the medians of each action's figures, in the order of the actions.
    int run()
    {
        if (!m_database.isReady() || !fillTasks(m_database.fill(), company, m_tasks))
            return 1;
        if (m_relay) {
            QString error;
            if (!m_relay->start(&error)) {
                std::fprintf(stderr, "the relay cannot listen: %s\n", qPrintable(error));
                return 1;
            }
        }
        // The slower check reads its checksum at start-up, as by default, but never again during the run,
        // where its statements would land in the actions' counts.
        if (!makeProgramFolder(m_folder, m_database, company,
                               QStringLiteral("[LIVEUPDATE]\nOtherPrograms=3600\n"),
                               m_relay ? m_relay->port() : 0))
            return 1;

        std::vector<std::vector<Figures>> figures(ActionCount);
        for (int run = 0; run < runs; ++run) {
            m_board.reset();
            figures[StartUp].push_back(startUp());
        }
        if (!activate(*m_board))
            return 1;
        for (int run = 0; run < runs; ++run) {
            figures[Move].push_back(move(run));
            figures[Edit].push_back(edit(run));
            figures[Save].push_back(save(run));
            figures[Search].push_back(search());
            figures[Refresh].push_back(refresh());
            figures[Delete].push_back(remove(run));
        }

        bool complete = m_dialogs.texts.size() == runs; // the question before each delete
        if (!complete)
            std::fprintf(stderr, "boxes: %s\n", qPrintable(m_dialogs.texts.join(QLatin1String(" | "))));
        for (const std::vector<Figures>& ofAction : figures) {
            const auto medianOf = [&](double Figures::*field) {
                QList<double> values;
                for (const Figures& one : ofAction)
                    values.append(one.*field);
                return median(values);
            };
            complete = complete && medianOf(&Figures::idleMs) >= 0;
            std::printf("%f %f %f %f %f ", medianOf(&Figures::roundTrips), medianOf(&Figures::statements),
                        medianOf(&Figures::besidesPreparing), medianOf(&Figures::storedMs),
                        medianOf(&Figures::idleMs));
        }
        std::printf("\n");
        return complete ? 0 : 1;
    }

private:
    // act, then waits until the window is done (idle() holds) and, with a watch, the change is stored.
    Figures measure(Action action, const std::function<void()>& act, const std::function<bool()>& idle,
                    const StoredWatch* watch = nullptr)
    {
        settle();
        if (m_relay)
            m_relay->resetCounts();
        Figures figures;
        const Clock::time_point start = Clock::now();
        const double startWall = wallSeconds();
        act();
        if (!waitUntil(idle, actionTimeoutMs)) {
            std::fprintf(stderr, "an action did not end\n");
            return figures;
        }
        figures.idleMs = msBetween(start, Clock::now());
        if (watch) {
            waitUntil([&] { return watch->isDone(); }, actionTimeoutMs);
            if (const auto seen = watch->seen())
                figures.storedMs = (*seen - startWall) * 1000;
            else
                std::fprintf(stderr, "a change was never stored\n");
        }
        if (m_relay) {
            settle();
            const pgrelay::MessageCounts counts = m_relay->counts().total;
            figures.roundTrips = counts.roundTrips;
            figures.statements = counts.statements();
            figures.besidesPreparing = counts.statementsBesidesPreparing();
            if (m_listStatements && m_listed.insert(action).second) {
                std::fprintf(stderr, "-- %s, %d cards, delay %lld ms:\n", qPrintable(actionNames.at(action)),
                             m_tasks, static_cast<long long>(m_relay->delay().count()));
                for (const QString& text : counts.texts)
                    std::fprintf(stderr, "   %s\n", qPrintable(text.simplified().left(150)));
            }
        }
        return figures;
    }

    // Until the client sent nothing for a while: what an action sends after it looks complete counts too.
    void settle()
    {
        if (!m_relay)
            return;
        for (;;) {
            const pgrelay::MessageCounts before = m_relay->counts().total;
            waitUntil([] { return false; }, quietMs);
            const pgrelay::MessageCounts after = m_relay->counts().total;
            if (after.roundTrips == before.roundTrips && after.texts.size() == before.texts.size())
                return;
        }
    }

    int storedCount(const QString& condition)
    {
        QSqlQuery query(m_database.fill());
        return query.exec(QStringLiteral("SELECT COUNT(*) FROM VL_KANBAN WHERE KBCoId = '%1' AND %2")
                              .arg(company, condition)) &&
                       query.next()
                   ? query.value(0).toInt()
                   : -1;
    }

    Figures startUp()
    {
        const int shown = storedCount(QStringLiteral("KBColumnNo BETWEEN 0 AND 3"));
        return measure(
            StartUp, [&] { m_board = std::make_unique<Board>(m_folder); },
            [&] { return cardCount(*m_board) == shown && isIdle(*m_board); });
    }

    Figures move(int run)
    {
        const QString key = cardKey(*m_board, 1, run);
        if (!clickCard(*m_board, key))
            return {};
        const StoredWatch watch(m_database, QStringLiteral("KBGuidKey = '%1' AND KBColumnNo = 2").arg(key),
                                1);
        return measure(
            Move, [&] { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right, Qt::ControlModifier); },
            [&] { return cardPlace(*m_board, key).first == 2 && isIdle(*m_board); }, &watch);
    }

    // Loads the task into the editor; Save Task then stores it with an edited title.
    Figures edit(int run)
    {
        m_edited = cardKey(*m_board, 0, run);
        QSqlQuery stored(m_database.fill());
        if (!clickCard(*m_board, m_edited) ||
            !stored.exec(
                QStringLiteral("SELECT KBTitleBackup FROM VL_KANBAN WHERE KBGuidKey = '%1'").arg(m_edited)) ||
            !stored.next())
            return {};
        const QString title = stored.value(0).toString().trimmed();
        auto* titleBox = control<QLineEdit>(*m_board, "edtKBTaskTitle");
        return measure(
            Edit, [&] { QTest::mouseClick(control<QPushButton>(*m_board, "btnKBEditTask"), Qt::LeftButton); },
            [&] { return titleBox->text() == title && isIdle(*m_board); });
    }

    Figures save(int run)
    {
        const QString title = QStringLiteral("Edited over the link %1").arg(run);
        auto* titleBox = control<QLineEdit>(*m_board, "edtKBTaskTitle");
        titleBox->selectAll();
        QTest::keyClicks(titleBox, title);
        const StoredWatch watch(
            m_database, QStringLiteral("KBGuidKey = '%1' AND KBTitleBackup = '%2'").arg(m_edited, title), 1);
        return measure(
            Save, [&] { QTest::mouseClick(control<QPushButton>(*m_board, "btnKBAddTask"), Qt::LeftButton); },
            [&] {
                return titleBox->text().isEmpty() && cardTitle(*m_board, m_edited).startsWith(title) &&
                       isIdle(*m_board);
            },
            &watch);
    }

    Figures search()
    {
        auto* option = control<QComboBox>(*m_board, "cboKBSearch");
        option->setCurrentIndex(option->findText(QStringLiteral("Priority")));
        auto* criterion = control<QLineEdit>(*m_board, "edtKBsearchCrit");
        criterion->selectAll();
        QTest::keyClicks(criterion, QStringLiteral("High"));
        const int found = storedCount(QStringLiteral("KBPriority = 'High'"));
        return measure(
            Search, [&] { QTest::mouseClick(control<QToolButton>(*m_board, "btnKBSearch"), Qt::LeftButton); },
            [&] { return cardCount(*m_board) == found && isIdle(*m_board); });
    }

    // After a search: every card again.
    Figures refresh()
    {
        const int shown = storedCount(QStringLiteral("KBColumnNo BETWEEN 0 AND 3"));
        return measure(
            Refresh,
            [&] { QTest::mouseClick(control<QPushButton>(*m_board, "btnKBRefresh"), Qt::LeftButton); },
            [&] { return cardCount(*m_board) == shown && isIdle(*m_board); });
    }

    Figures remove(int run)
    {
        const QString key = cardKey(*m_board, 2, run);
        if (!clickCard(*m_board, key))
            return {};
        const StoredWatch watch(m_database, QStringLiteral("KBGuidKey = '%1'").arg(key), 0);
        return measure(
            Delete,
            [&] { QTest::mouseClick(control<QToolButton>(*m_board, "btnKbDeleteTask"), Qt::LeftButton); },
            [&] { return cardPlace(*m_board, key).first < 0 && isIdle(*m_board); }, &watch);
    }

    const int m_tasks;
    pgrelay::Relay* m_relay;
    const bool m_listStatements;
    std::set<Action> m_listed;
    QTemporaryDir m_scratch;
    const QString m_folder = m_scratch.path() + QLatin1Char('/');
    BenchDatabase m_database{true, m_folder};
    AnsweringDialogs m_dialogs;
    std::unique_ptr<Board> m_board;
    QString m_edited;
};

QString figure(double value, int decimals = 0)
{
    return value < 0 ? QStringLiteral("-") : QString::number(value, 'f', decimals);
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    const QStringList arguments = QApplication::arguments();
    if (arguments.size() >= 4 && arguments.at(1) == QLatin1String("--one")) {
        const int delay = arguments.at(3).toInt();
        std::unique_ptr<pgrelay::Relay> relay;
        if (delay >= 0) {
            const QString server = qEnvironmentVariable(qPrintable(postgresVariable));
            relay = std::make_unique<pgrelay::Relay>(server.section(QLatin1Char(':'), 0, -2),
                                                     quint16(server.section(QLatin1Char(':'), -1).toUInt()));
            relay->setDelay(std::chrono::milliseconds(delay));
        }
        return Run(arguments.at(2).toInt(), relay.get(), arguments.contains(QLatin1String("--statements")))
            .run();
    }
    if (qEnvironmentVariable(qPrintable(postgresVariable)).split(QLatin1Char(':')).size() != 2) {
        std::printf("bench_slowlink: skipped, it needs PostgreSQL: VELORA_TEST_PG=host:port "
                    "(source scripts/postgres-for-tests.sh)\n");
        return 0;
    }
    QList<int> sizes;
    bool listStatements = false;
    for (const QString& argument : arguments.mid(1)) {
        if (argument == QLatin1String("--statements"))
            listStatements = true;
        else
            sizes.append(argument.toInt());
    }
    if (sizes.isEmpty())
        sizes = QList<int>{1000, 10000};

    std::printf("load average at the start: %s\n", qPrintable(loadAverage()));
    std::printf("%-18s %6s %-12s %11s %15s %10s %9s\n", "action", "cards", "link", "round trips",
                "statements (w/o", "stored ms", "idle ms");
    std::printf("%-18s %6s %-12s %11s %15s %10s %9s\n", "", "", "", "", "PREPARE/DEALLOC)", "", "");
    for (const int tasks : std::as_const(sizes)) {
        // Each link: the relay's delay, -1 for none.
        std::map<int, QList<QByteArray>> byDelay;
        for (const int delay : {-1, 0, slowLinkDelayMs}) {
            QStringList childArguments{QStringLiteral("--one"), QString::number(tasks),
                                       QString::number(delay)};
            if (listStatements && delay == slowLinkDelayMs)
                childArguments.append(QStringLiteral("--statements"));
            const auto f = figuresOfChild(childArguments);
            if (f && f->size() >= 5 * ActionCount)
                byDelay[delay] = *f;
            else
                std::printf("%-18s %6d %-12s failed\n", "", tasks, delay < 0 ? "direct" : "relay");
        }
        const auto value = [&](int delay, int action, int field) {
            return byDelay.count(delay) ? byDelay[delay].at(5 * action + field).toDouble() : -1.0;
        };
        for (int action = 0; action < ActionCount; ++action) {
            for (const auto& [link, counted, timed] :
                 {std::tuple{"loopback", 0, -1},
                  std::tuple{"25 ms relay", slowLinkDelayMs, slowLinkDelayMs}}) {
                const QString statements = QStringLiteral("%1 (%2)").arg(figure(value(counted, action, 1)),
                                                                         figure(value(counted, action, 2)));
                std::printf("%-18s %6d %-12s %11s %15s %10s %9s\n", qPrintable(actionNames.at(action)), tasks,
                            link, qPrintable(figure(value(counted, action, 0))), qPrintable(statements),
                            qPrintable(figure(value(timed, action, 3), 1)),
                            qPrintable(figure(value(timed, action, 4), 1)));
            }
        }
        std::fflush(stdout);
    }
    std::printf("load average at the end: %s\n", qPrintable(loadAverage()));
    return 0;
}
