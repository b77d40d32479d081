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

#include <functional>
#include <map>
#include <optional>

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

// Answers every box with OK and remembers the texts: a benchmark that met one has failed, unless it
// counts them. Installed as the presenter while it lives.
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

// A board window as the program makes it, over the program folder, shown and loaded.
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
    QString connectionString() const;

private:
    bool admin(const QString& statement) const;

    bool m_postgres;
    QString m_folder;
    QString m_host;
    int m_port = 0;
    QString m_name;
    bool m_ready = false;
};

// The Velora tables, with tasks of company in the four columns in turn, and then moreTasks of
// moreCompany.
bool fillTasks(QSqlDatabase db, const QString& company, int tasks, const QString& moreCompany = QString(),
               int moreTasks = 0);

// The program folder: the data link, the settings files naming company (with moreSettings), the
// gallery's pictures.
bool makeProgramFolder(const QString& folder, const BenchDatabase& database, const QString& company,
                       const QString& moreSettings = QString());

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
