#pragma once

#include "board/FrmKanban.h"
#include "platform/Dialogs.h"
#include "store/BoardRequests.h"
#include "store/CurrentTask.h"
#include "store/KBDataModule.h"
#include "store/WorkContext.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <map>
#include <optional>
#include <thread>
#include <utility>

namespace widgets {
class KanbanBoard;
class KanbanDatabaseAdapter;
} // namespace widgets

// What the benchmarks share: their database, its tasks, a program folder, board windows, timing, and
// the audit that finds lost updates.
namespace bench {

// The server tests and benchmarks use, "host:port".
inline const QString postgresVariable = QStringLiteral("VELORA_TEST_PG");
// Consultants with a picture of their own in the program folder's gallery.
inline constexpr int pictureCount = 20;

// The value a share of the way up the sorted values (0.5: the median); 0 when there are none.
double percentile(QList<double> values, double share);
double median(QList<double> values);
double millisecondsOf(const std::function<void()>& work);

// Runs this program again with arguments, error output passed through; the words it printed, or nothing
// when it failed.
std::optional<QList<QByteArray>> figuresOfChild(const QStringList& arguments);

// Runs statement, printing it and the error when it fails.
bool exec(QSqlDatabase db, const QString& statement);

// The machine's load average over 1, 5 and 15 minutes, as /proc/loadavg says.
QString loadAverage();

// Runs the event loop, which sleeps between events, until done() holds; false when timeoutMs passed first.
bool waitUntil(const std::function<bool()>& done, int timeoutMs);

// Answers every box with its default button (Enter) and remembers the texts: a benchmark that met one
// has failed, unless it counts them. Installed as the presenter while it lives.
class AnsweringDialogs : public platform::DialogPresenter
{
public:
    AnsweringDialogs();
    ~AnsweringDialogs() override;
    AnsweringDialogs(const AnsweringDialogs&) = delete;
    AnsweringDialogs& operator=(const AnsweringDialogs&) = delete;

    platform::BoxButton showBox(const platform::BoxRequest& request) override;
    std::optional<platform::OutputChoice> chooseOutput(const platform::OutputRequest&) override
    {
        return std::nullopt;
    }
    QString openFile(const platform::OpenFileRequest&) override { return {}; }

    QStringList texts;
    QList<const QWidget*> owners; // of each box, in the same order

    // How many boxes owner showed.
    qsizetype countOf(const QWidget* owner) const { return owners.count(owner); }

private:
    platform::DialogPresenter* m_previous = nullptr;
};

// A board window as the program makes it, over the program folder, shown and loaded. What the benchmarks
// know of how the window is made and what it holds is here and in the functions below, and nowhere else.
struct Board
{
    explicit Board(const QString& folder);

    // Runs the event loop until the board's database side answered everything asked of it and no card
    // waits to be written; false after ten minutes.
    bool settle();
    // The PostgreSQL backend serving this board's connection, as the audit records it.
    int backendPid();

    WorkContext work;
    CurrentTask task;
    store::BoardRequests requests;
    TfrmKanban window;
    widgets::KanbanBoard* board = nullptr;
    widgets::KanbanDatabaseAdapter* adapter = nullptr;
};

// Whether the board finished what it was asked: no load, read or write of its own still under way.
bool isIdle(const Board& board);
// Cards the board holds, in all its columns.
int cardCount(const Board& board);
// Where the board shows the card with key: {column, row}, or {-1, -1}.
std::pair<int, int> cardPlace(const Board& board, const QString& key);
// The title of the card with key; a null string when the board shows none.
QString cardTitle(const Board& board, const QString& key);
// The key of the card at row of column; empty when there is none.
QString cardKey(const Board& board, int column, int row);
// Makes the window the active one, so that its keys reach it; false when it never became active.
bool activate(Board& board);
// Clicks the card with key as a user does, its column scrolled to it first; false when it is not shown.
// A click on a card already selected edits it in place.
bool clickCard(Board& board, const QString& key);
// The window's control of that object name.
template <typename Control> Control* control(const Board& board, const char* objectName)
{
    return board.window.findChild<Control*>(QString::fromLatin1(objectName));
}
// What a panel of the status bar says.
QString statusText(const Board& board, int panel);

// A benchmark's database: an SQLite file in the program folder, or a PostgreSQL database of its own on
// the server VELORA_TEST_PG names, dropped again at the end.
class BenchDatabase
{
public:
    BenchDatabase(bool postgres, const QString& folder);
    ~BenchDatabase();
    BenchDatabase(const BenchDatabase&) = delete;
    BenchDatabase& operator=(const BenchDatabase&) = delete;

    bool isReady() const { return m_ready; }
    bool isPostgres() const { return m_postgres; }
    // The benchmark's own connection, which filled the database.
    QSqlDatabase fill() const;
    // Another connection of the benchmark's own, for a thread of its own: add, open, use and remove it
    // in that thread.
    QSqlDatabase openAnother(const QString& connectionName) const;
    // For the data link; serverPort: where the data link leads instead of the server (a relay's port).
    QString connectionString(int serverPort = 0) const;

private:
    bool admin(const QString& statement) const;

    bool m_postgres;
    QString m_folder;
    QString m_host;
    int m_port = 0;
    QString m_name;
    bool m_ready = false;
};

// Work on a connection of the benchmark's own, in a thread of its own, so that it goes on while the
// window's thread waits for the database: another user, another program, a watch on the stored rows.
class Elsewhere
{
public:
    // work gets the open connection and says whether it succeeded.
    Elsewhere(const BenchDatabase& database, std::function<bool(QSqlDatabase db)> work);
    // Waits for the work to end.
    ~Elsewhere();
    Elsewhere(const Elsewhere&) = delete;
    Elsewhere& operator=(const Elsewhere&) = delete;

    bool isDone() const { return m_done; }
    // Once done.
    bool succeeded() const { return m_succeeded; }

private:
    std::atomic<bool> m_done{false};
    std::atomic<bool> m_succeeded{false};
    std::thread m_thread;
};

// The Velora tables, with tasks of company in the four columns in turn, and then moreTasks of
// moreCompany.
bool fillTasks(QSqlDatabase db, const QString& company, int tasks, const QString& moreCompany = QString(),
               int moreTasks = 0);

// The program folder: the data link (to serverPort instead of the server's when given), the settings
// files naming company (with moreSettings), the gallery's pictures.
bool makeProgramFolder(const QString& folder, const BenchDatabase& database, const QString& company,
                       const QString& moreSettings = QString(), int serverPort = 0);

// A card's row as a board had read it when it moved the card.
struct RowAsRead
{
    QString key;
    int column = -1;
    QString title;
    QString text;
};

// A trigger on the benchmark's own PostgreSQL database that records, for each update of a task, the
// updating backend and what the row held before.
bool createUpdateAudit(QSqlDatabase db);

struct AuditResult
{
    int audited = 0;
    // Updates of a row that no longer held what the move had read.
    int lost = 0;
    // Updates without a logged move.
    int unmatched = 0;
};

// Matches the audited updates of each backend, in order, against its logged moves, in order.
AuditResult checkUpdateAudit(QSqlDatabase db, const std::map<int, QList<RowAsRead>>& movesByPid);

} // namespace bench
