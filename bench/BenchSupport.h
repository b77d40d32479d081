#pragma once

#include "platform/Dialogs.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <functional>

// What the benchmarks share: their database, its tasks, a program folder, and timing.
namespace bench {

// The server tests and benchmarks use, "host:port".
inline const QString postgresVariable = QStringLiteral("VELORA_TEST_PG");
// Consultants with a picture of their own in the program folder's gallery.
inline constexpr int pictureCount = 20;

double median(QList<double> values);
double millisecondsOf(const std::function<void()>& work);

// Answers every box with OK and remembers the texts: a benchmark that met one has failed, unless it
// counts them.
class AnsweringDialogs : public platform::DialogPresenter
{
public:
    platform::BoxButton showBox(const platform::BoxRequest& request) override;
    std::optional<platform::OutputChoice> chooseOutput(const platform::OutputRequest&) override
    {
        return std::nullopt;
    }
    QString openFile(const platform::OpenFileRequest&) override { return {}; }

    QStringList texts;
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

} // namespace bench
