// How long the board window's thread stops while the board works with the database: a 5 ms precise
// timer runs in that thread, and each of its timeouts comes late by as long as the thread was busy. The
// longest lateness and the 99th percentile during each action: the start-up load (the window made and
// shown until its cards are there), "Refresh", a search, a colleague's change arriving, the slower check
// (a window at rest while it runs), a move of a card a colleague holds locked (released after a second)
// and, on PostgreSQL, the reconnect after the board's session ended. At 10,000 and 100,000 cards on
// SQLite and PostgreSQL, each in a child process of its own.
//
// The window is driven as a user drives it (controls found by name, clicks and keys), and each action's
// end is a condition polled while the event loop runs, so the same source measures a board whose work
// runs elsewhere.
//
// Arguments choose what runs: "sqlite", "postgres", card counts; nothing runs everything. PostgreSQL
// needs VELORA_TEST_PG=host:port (scripts/run-bench.sh starts a throwaway server).

#include "BenchSupport.h"

#include "store/TaskNotices.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <cstdio>
#include <memory>

using namespace bench;

namespace {

const QString company = QStringLiteral("BENCH");
constexpr int probeIntervalMs = 5;
constexpr int actionTimeoutMs = 5 * 60 * 1000;
// The slower check runs every second while the window rests this long.
constexpr int restMs = 5000;
constexpr int lockHeldMs = 1000;

const QStringList actions{QStringLiteral("start-up load"), QStringLiteral("Refresh"),
                          QStringLiteral("search"),        QStringLiteral("colleague's change"),
                          QStringLiteral("slower check"),  QStringLiteral("move under a row lock"),
                          QStringLiteral("reconnect")};

// A precise 5 ms timer in this thread, and how late each of its timeouts came.
class LatenessProbe
{
public:
    LatenessProbe()
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(probeIntervalMs);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { sample(); });
    }

    void start()
    {
        m_lateness.clear();
        m_clock.start();
        m_last = 0;
        m_timer.start();
    }

    // The time since the last timeout counts too: the thread may have been busy until now.
    void stop()
    {
        sample();
        m_timer.stop();
    }

    QList<double> lateness() const { return m_lateness; }

private:
    void sample()
    {
        const qint64 now = m_clock.nsecsElapsed();
        m_lateness.append(std::max(0.0, double(now - m_last) / 1e6 - probeIntervalMs));
        m_last = now;
    }

    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_last = 0;
    QList<double> m_lateness;
};

struct Lateness
{
    double longest = -1; // -1: not measured
    double p99 = -1;
};

// act runs from the event loop with the probe running, which stops once done() holds.
std::optional<Lateness> measure(const std::function<void()>& act, const std::function<bool()>& done)
{
    LatenessProbe probe;
    bool acted = false;
    probe.start();
    QTimer::singleShot(0, [&] {
        act();
        acted = true;
    });
    const bool ended = waitUntil([&] { return acted && done(); }, actionTimeoutMs);
    probe.stop();
    if (!ended)
        return std::nullopt;
    const QList<double> lateness = probe.lateness();
    return Lateness{percentile(lateness, 1.0), percentile(lateness, 0.99)};
}

int countOf(QSqlDatabase db, const QString& condition)
{
    QSqlQuery query(db);
    if (!query.exec(QStringLiteral("SELECT COUNT(*) FROM VL_KANBAN WHERE KBCoId = '%1' AND %2")
                        .arg(company, condition)) ||
        !query.next())
        return -1;
    return query.value(0).toInt();
}

// What a colleague's board writes: the title, and on PostgreSQL the notice to the other boards in the
// same transaction.
QStringList colleagueChange(bool postgres, const QString& key, const QString& title)
{
    const QString update =
        QStringLiteral("UPDATE VL_KANBAN SET KBTitle = '%1' WHERE KBGuidKey = '%2'").arg(title, key);
    if (!postgres)
        return {update};
    return {QStringLiteral("BEGIN"), update,
            QStringLiteral("SELECT pg_notify('%1', '%2')").arg(store::taskChannel(company), key),
            QStringLiteral("COMMIT")};
}

bool execAll(QSqlDatabase db, const QStringList& statements)
{
    return std::all_of(statements.cbegin(), statements.cend(),
                       [&](const QString& statement) { return exec(db, statement); });
}

class Run
{
public:
    Run(bool postgres, int tasks) : m_postgres(postgres), m_tasks(tasks) {}

    // Prints each action's longest lateness and 99th percentile in the order of actions (-1 where not
    // measured), then the seconds the database took to fill.
    int run()
    {
        QElapsedTimer filling;
        filling.start();
        if (!m_database.isReady() || !fillTasks(m_database.fill(), company, m_tasks) ||
            // The slower check reads its checksum at start-up, as by default, and is measured on its own.
            !makeProgramFolder(m_folder, m_database, company,
                               QStringLiteral("[LIVEUPDATE]\nOtherPrograms=3600\n")))
            return 1;
        const double fillSeconds = double(filling.elapsed()) / 1000;

        QList<std::optional<Lateness>> figures(actions.size(), Lateness{});
        figures[0] = startUp();
        figures[2] = search();
        figures[1] = refresh();
        figures[3] = colleaguesChange();
        figures[5] = moveUnderLock();
        if (m_postgres)
            figures[6] = reconnect();
        m_board.reset();
        figures[4] = slowerCheck();

        bool complete = m_dialogs.texts.isEmpty();
        if (!complete)
            std::fprintf(stderr, "boxes: %s\n", qPrintable(m_dialogs.texts.join(QLatin1String(" | "))));
        for (qsizetype i = 0; i < figures.size(); ++i) {
            if (!figures.at(i))
                std::fprintf(stderr, "%s did not end\n", qPrintable(actions.at(i)));
            complete = complete && figures.at(i);
            const Lateness lateness = figures.at(i).value_or(Lateness{});
            std::printf("%f %f ", lateness.longest, lateness.p99);
        }
        std::printf("%f\n", fillSeconds);
        return complete ? 0 : 1;
    }

private:
    std::optional<Lateness> startUp()
    {
        const auto figures = measure([&] { m_board = std::make_unique<Board>(m_folder); },
                                     [&] { return cardCount(*m_board) == m_tasks && isIdle(*m_board); });
        if (figures && !activate(*m_board))
            return std::nullopt;
        return figures;
    }

    std::optional<Lateness> search()
    {
        auto* option = control<QComboBox>(*m_board, "cboKBSearch");
        option->setCurrentIndex(option->findText(QStringLiteral("Priority")));
        QTest::keyClicks(control<QLineEdit>(*m_board, "edtKBsearchCrit"), QStringLiteral("High"));
        const int found = countOf(m_database.fill(), QStringLiteral("KBPriority = 'High'"));
        return measure(
            [&] { QTest::mouseClick(control<QToolButton>(*m_board, "btnKBSearch"), Qt::LeftButton); },
            [&] { return cardCount(*m_board) == found && isIdle(*m_board); });
    }

    std::optional<Lateness> refresh()
    {
        return measure(
            [&] { QTest::mouseClick(control<QPushButton>(*m_board, "btnKBRefresh"), Qt::LeftButton); },
            [&] { return cardCount(*m_board) == m_tasks && isIdle(*m_board); });
    }

    std::optional<Lateness> colleaguesChange()
    {
        const QString key = cardKey(*m_board, 0, 3);
        const QString title = QStringLiteral("Changed by a colleague");
        std::unique_ptr<Elsewhere> colleague;
        return measure(
            [&] {
                colleague = std::make_unique<Elsewhere>(m_database, [&](QSqlDatabase db) {
                    return execAll(db, colleagueChange(m_postgres, key, title));
                });
            },
            [&] { return colleague->isDone() && cardTitle(*m_board, key) == title && isIdle(*m_board); });
    }

    // The colleague holds the card's row (SQLite: the whole file) in a transaction for a second.
    std::optional<Lateness> moveUnderLock()
    {
        const QString key = cardKey(*m_board, 1, 0);
        if (!clickCard(*m_board, key) || !QApplication::focusWidget()) {
            std::fprintf(stderr, "the card to move could not be selected\n");
            return std::nullopt;
        }
        std::atomic<bool> locked{false};
        Elsewhere colleague(m_database, [&](QSqlDatabase db) {
            const bool holding =
                m_postgres ? exec(db, QStringLiteral("BEGIN")) &&
                                 exec(db, QStringLiteral("SELECT KBGuidKey FROM VL_KANBAN WHERE KBGuidKey = "
                                                         "'%1' FOR UPDATE")
                                              .arg(key))
                           : exec(db, QStringLiteral("BEGIN IMMEDIATE"));
            locked = true;
            QThread::msleep(lockHeldMs);
            return holding && exec(db, QStringLiteral("COMMIT"));
        });
        if (!waitUntil([&] { return locked.load(); }, actionTimeoutMs))
            return std::nullopt;
        // Should the lock time out first, the move ends with the board's box, the card back in its column.
        const qsizetype boxesBefore = m_dialogs.texts.size();
        const auto ended = [&] { return m_dialogs.texts.size() > boxesBefore; };
        const auto figures =
            measure([&] { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right, Qt::ControlModifier); },
                    [&] {
                        return colleague.isDone() && cardPlace(*m_board, key).first == (ended() ? 1 : 2) &&
                               isIdle(*m_board);
                    });
        if (ended()) {
            std::fprintf(stderr, "the lock timed out before the move: %s\n",
                         qPrintable(m_dialogs.texts.mid(boxesBefore).join(QLatin1String(" | "))));
            m_dialogs.texts.resize(boxesBefore);
        } else if (countOf(m_database.fill(),
                           QStringLiteral("KBGuidKey = '%1' AND KBColumnNo = 2").arg(key)) != 1) {
            std::fprintf(stderr, "the move under the lock was not stored\n");
            return std::nullopt;
        }
        return figures;
    }

    // The server ends the board's session; a change made meanwhile shows once the board is back.
    std::optional<Lateness> reconnect()
    {
        const QString key = cardKey(*m_board, 3, 2);
        const QString title = QStringLiteral("Changed while the board was away");
        const int backend = m_board->backendPid();
        std::unique_ptr<Elsewhere> administrator;
        return measure(
            [&] {
                administrator = std::make_unique<Elsewhere>(m_database, [&](QSqlDatabase db) {
                    return exec(db, QStringLiteral("SELECT pg_terminate_backend(%1)").arg(backend)) &&
                           exec(db,
                                QStringLiteral("UPDATE VL_KANBAN SET KBTitle = '%1' WHERE KBGuidKey = '%2'")
                                    .arg(title, key));
                });
            },
            [&] {
                return administrator->isDone() && cardTitle(*m_board, key) == title &&
                       statusText(*m_board, 0).startsWith(QLatin1String("DB connection OK")) &&
                       isIdle(*m_board);
            });
    }

    // A window of its own that checks every second for other programs' changes (on SQLite with
    // colleagues' updating off, without which it does not run), at rest.
    std::optional<Lateness> slowerCheck()
    {
        const QString folder = m_folder + QStringLiteral("checking/");
        const QString settings = m_postgres ? QStringLiteral("[LIVEUPDATE]\nOtherPrograms=1\n")
                                            : QStringLiteral("[LIVEUPDATE]\nColleagues=0\nOtherPrograms=1\n");
        if (!makeProgramFolder(folder, m_database, company, settings))
            return std::nullopt;
        Board board(folder);
        if (!waitUntil([&] { return cardCount(board) == m_tasks && isIdle(board); }, actionTimeoutMs))
            return std::nullopt;
        QElapsedTimer rest;
        return measure([&] { rest.start(); }, [&] { return rest.elapsed() >= restMs; });
    }

    const bool m_postgres;
    const int m_tasks;
    QTemporaryDir m_scratch;
    const QString m_folder = m_scratch.path() + QLatin1Char('/');
    BenchDatabase m_database{m_postgres, m_folder};
    AnsweringDialogs m_dialogs;
    std::unique_ptr<Board> m_board;
};

QString figure(double value)
{
    return value < 0 ? QStringLiteral("-") : QString::number(value, 'f', 1);
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    const QStringList arguments = QApplication::arguments();
    if (arguments.size() == 4 && arguments.at(1) == QLatin1String("--one"))
        return Run(arguments.at(2) == QLatin1String("postgres"), arguments.at(3).toInt()).run();

    QStringList backends;
    QList<int> sizes;
    for (const QString& argument : arguments.mid(1)) {
        if (argument.toInt() > 0)
            sizes.append(argument.toInt());
        else
            backends.append(argument);
    }
    if (backends.isEmpty())
        backends = QStringList{QStringLiteral("sqlite"), QStringLiteral("postgres")};
    if (sizes.isEmpty())
        sizes = QList<int>{10000, 100000};

    std::printf("load average at the start: %s\n", qPrintable(loadAverage()));
    std::printf("%-22s %-9s %7s %12s %8s\n", "action", "database", "cards", "max late ms", "p99 ms");
    for (const QString& backend : std::as_const(backends)) {
        if (backend == QLatin1String("postgres") &&
            qEnvironmentVariableIsEmpty(qPrintable(postgresVariable))) {
            std::printf("%-22s %-9s not measured: no server (%s is not set)\n", "", "postgres",
                        qPrintable(postgresVariable));
            continue;
        }
        for (const int tasks : std::as_const(sizes)) {
            QElapsedTimer timer;
            timer.start();
            const std::optional<QList<QByteArray>> f =
                figuresOfChild({QStringLiteral("--one"), backend, QString::number(tasks)});
            if (!f || f->size() < 2 * actions.size() + 1) {
                std::printf("%-22s %-9s %7d failed\n", "", qPrintable(backend), tasks);
                continue;
            }
            for (qsizetype i = 0; i < actions.size(); ++i)
                std::printf("%-22s %-9s %7d %12s %8s\n", qPrintable(actions.at(i)), qPrintable(backend),
                            tasks, qPrintable(figure(f->at(2 * i).toDouble())),
                            qPrintable(figure(f->at(2 * i + 1).toDouble())));
            std::printf("%-22s %-9s %7d filled in %.0f s, whole run %.0f s\n", "", qPrintable(backend), tasks,
                        f->at(2 * actions.size()).toDouble(), double(timer.elapsed()) / 1000);
            std::fflush(stdout);
        }
    }
    std::printf("load average at the end: %s\n", qPrintable(loadAverage()));
    return 0;
}
