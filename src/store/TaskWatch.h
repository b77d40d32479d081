#pragma once

#include "LiveUpdateSettings.h"

#include "platform/Connection.h"

#include <QObject>
#include <QSet>
#include <QString>
#include <QTimer>
#include <QVariant>

#include <map>
#include <memory>
#include <optional>

class TKBDataModule;
struct WorkContext;

namespace platform {
class NotificationListener;
}

namespace store {

// Keeps the cards of the data module's ADOKBDataSet up to date with what other users and other programs
// change in the company's tasks: the rows that changed are read again and handed to the set's row
// reader, which applies the difference. Colleagues' boards on PostgreSQL tell each other of each change
// (the task's key); on SQLite the database file's change count is read every half second; SQL Server is
// asked for a checksum of the company's tasks. That checksum is also the slower check for changes of
// other programs, which tell no one. All of it runs in the background: no box, no busy cursor; a failure
// shows only in statusText() and is tried again.
// How often colleagues' changes are looked for with a statement: SQLite's change count every
// TaskWatch::sqliteInterval, SQL Server's checksum as set; nothing where no statement looks for them
// (colleagues' updating off, or PostgreSQL, whose boards tell each other).
std::optional<std::chrono::milliseconds> colleaguesCheckInterval(platform::Dialect dialect,
                                                                 const LiveUpdateSettings& settings);

class TaskWatch : public QObject
{
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds sqliteInterval{500};
    // How long notifications are gathered before their rows are read, so that a burst is read at once.
    static constexpr std::chrono::milliseconds gatherTime{20};
    // How often a board that listens looks whether its session is still there, which costs no statement.
    static constexpr std::chrono::milliseconds sessionInterval{1000};

    TaskWatch(TKBDataModule& module, const WorkContext& work, LiveUpdateSettings settings,
              QObject* parent = nullptr);
    ~TaskWatch() override;

    // Takes what the database holds now as seen and begins watching; call before the first load, once
    // connected. Does nothing without a connection.
    void start();

    // What the status bar says of live updating: empty while it works as set, otherwise that it is off,
    // slower, paused or failing.
    QString statusText() const;

    // The rows of keys are read again soon, whatever was seen of them: changes held back while the user
    // edited those cards, or a task whose move was refused because another user changed it.
    void readAgain(const QStringList& keys);

    // The company's task count per column number, by the statistics statement, without a box; nothing
    // when it failed.
    std::optional<std::map<int, int>> taskCounts();

public slots:
    // What each timer does, run at once.
    void checkColleagues();
    void checkOtherPrograms();
    // Reads what was gathered at once, without waiting for more.
    void applyNow() { applyChanges(); }

signals:
    void statusTextChanged();
    // Changes made elsewhere were applied to the cards.
    void tasksChanged();

private:
    enum class Health
    {
        Working,
        Paused, // the connection is lost
        Failing
    };

    struct Checksum
    {
        QVariant count;
        QVariant value;
        bool operator==(const Checksum& other) const = default;
    };

    bool colleaguesOn() const { return m_settings.colleagues.count() > 0; }
    bool otherProgramsOn() const { return m_settings.otherPrograms.count() > 0; }
    // The checksum read serves colleagues too where the database tells no board of changes.
    bool checksumForColleagues() const;
    Checksum readChecksum();
    // Runs a check; a difference from what was seen last reads every row again.
    template <typename Value> void check(std::optional<Value>& seen, Value (TaskWatch::*read)());
    long long readDataVersion();
    void onNotified(const QString& key);
    void onListeningAgain(bool listening);
    void onConnectionState(platform::Connection::State state);
    // A listening board whose session ended asks the database at once: the connection finds out that
    // it is lost, opens again if it can, and listening begins anew.
    void checkSession();
    // Reads the rows of the keys gathered, or every row, and hands them to the cards' reader; false
    // when they are to be read later.
    bool applyChanges();
    void readRows(const std::optional<QStringList>& keys);
    void succeeded();
    void failed(const std::exception& error);
    void setHealth(Health health, const QString& failure = QString());

    TKBDataModule& m_module;
    const WorkContext& m_work;
    const LiveUpdateSettings m_settings;
    std::unique_ptr<platform::NotificationListener> m_listener;
    QTimer m_colleaguesTimer;
    QTimer m_otherProgramsTimer;
    QTimer m_gatherTimer;
    QTimer m_sessionTimer;
    QSet<QString> m_keys;   // gathered, not yet read
    bool m_allRows = false; // every row is to be read again
    std::optional<long long> m_dataVersion;
    std::optional<Checksum> m_checksum;
    bool m_started = false;
    Health m_health = Health::Working;
    QString m_failure;
};

} // namespace store
