/*
 * Gathers the helpers the benchmarks share: timing and percentile figures, a rerun of this program
 * as a child whose printed words come back, and a presenter that answers every box with its
 * default button while it lives. Board builds the real window over a program folder, and settle
 * pumps events until its requests and card writes are done; the free functions read cards,
 * controls and the status bar through it. BenchDatabase makes an SQLite file or a PostgreSQL
 * database named after the process and keeps the "fill" connection. Elsewhere runs work on a
 * further connection in a thread of its own, and the audit trigger with checkUpdateAudit compares
 * each backend's updates with the moves it logged.
 */
#include "BenchSupport.h"

#include "DemoDatabase.h"
#include "Pictures.h"

#include "board/CardMapping.h"
#include "platform/ConnectionStringSyntax.h"
#include "platform/DataLink.h"
#include "widgets/KanbanBoard.h"
#include "widgets/KanbanColumnView.h"
#include "widgets/KanbanDatabaseAdapter.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QRandomGenerator>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>
#include <QTimer>
#include <QUuid>

#include <algorithm>
#include <cstdio>

namespace bench {

double percentile(QList<double> values, double share)
{
    if (values.isEmpty())
        return 0;
    std::sort(values.begin(), values.end());
    // The list is taken by value, so sorting leaves the caller's list alone. The index is the
    // floor of share times size, clamped to the last element: with 10 values, 0.5 picks index 5
    // (the upper middle) and 1.0 would give 10, clamped to 9.
    return values.at(std::min<qsizetype>(values.size() - 1, qsizetype(share * double(values.size()))));
}

double median(QList<double> values)
{
    return percentile(std::move(values), 0.5);
}

double millisecondsOf(const std::function<void()>& work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    // Nanoseconds divided by a million give milliseconds with a fraction, so 2,500,000 ns reads as
    // 2.5.
    return double(timer.nsecsElapsed()) / 1e6;
}

std::optional<QList<QByteArray>> figuresOfChild(const QStringList& arguments)
{
    QProcess child;
    // The child's error output goes straight to this process's own, while its standard output
    // stays captured for the figures.
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), arguments);
    // The wait allows thirty minutes (30 × 60 × 1000 ms); a timeout or a non-zero exit code gives
    // no figures.
    if (!child.waitForFinished(30 * 60 * 1000) || child.exitCode() != 0)
        return std::nullopt;
    // trimmed drops the closing newline before the split on single spaces, so "1.5 2.0\n" gives
    // "1.5" and "2.0".
    return child.readAllStandardOutput().trimmed().split(' ');
}

bool exec(QSqlDatabase db, const QString& statement)
{
    QSqlQuery query(db);
    if (query.exec(statement))
        return true;
    // Failures go to standard error, so standard output keeps only the figures a parent process
    // parses.
    std::fprintf(stderr, "%s\n%s\n", qPrintable(statement), qPrintable(query.lastError().text()));
    return false;
}

QString loadAverage()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    // Fields 0 to 2 of the space-separated line are the three averages; "?" stands in when the
    // file cannot be opened.
    return file.open(QIODevice::ReadOnly)
               ? QString::fromLatin1(file.readAll()).section(QLatin1Char(' '), 0, 2)
               : QStringLiteral("?");
}

bool waitUntil(const std::function<bool()>& done, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    QEventLoop loop;
    while (!done()) {
        // done is tested before the clock, so work that finishes exactly at the limit still counts
        // as done.
        if (timer.elapsed() > timeoutMs)
            return false;
        // Not QTest::qWait, which sleeps the thread between its looks at the events.
        QTimer::singleShot(1, Qt::PreciseTimer, &loop, &QEventLoop::quit);
        // The one-millisecond precise timer quits this loop, so exec dispatches whatever events
        // arrive and then returns for done to be tested again.
        loop.exec();
    }
    return true;
}

// What setPresenter returns is kept and handed back by the destructor, so the presenter in place
// before this one returns when it goes.
AnsweringDialogs::AnsweringDialogs() : m_previous(platform::Dialogs::setPresenter(this)) {}

AnsweringDialogs::~AnsweringDialogs()
{
    platform::Dialogs::setPresenter(m_previous);
}

platform::BoxButton AnsweringDialogs::showBox(const platform::BoxRequest& request)
{
    texts.append(request.text);
    owners.append(request.owner);
    // The text and the owner are appended together, so the same index in texts and owners
    // describes one box.
    return request.defaultButton;
}

// Members are built in their declared order (work, task, requests, window), so the window gets a
// constructed requests, work and task.
Board::Board(const QString& folder) : requests(folder), window(requests, work, task, folder)
{
    // The database is connected before FormCreate builds the window over it; the board is found by
    // its object name and the adapter by its type, and settle then waits for the first load.
    requests.connectDatabase();
    window.FormCreate();
    window.show();
    board = window.findChild<widgets::KanbanBoard*>(QStringLiteral("VLKanBanBoard"));
    adapter = window.findChild<widgets::KanbanDatabaseAdapter*>();
    settle();
}

bool Board::settle()
{
    QElapsedTimer waited;
    waited.start();
    // The loop ends only when both the requests and the adapter's card writes are idle.
    while (requests.isBusy() || adapter->hasWritesUnderWay()) {
        // The limit is ten minutes, 600,000 ms.
        if (waited.elapsed() > 10 * 60 * 1000)
            return false;
        // Each pass blocks for at most 50 ms waiting for events, then tests both conditions again.
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
    return true;
}

bool isIdle(const Board& board)
{
    return !board.requests.isBusy() && !board.adapter->hasWritesUnderWay();
}

int cardCount(const Board& board)
{
    return board.board->model().totalCardCount();
}

std::pair<int, int> cardPlace(const Board& board, const QString& key)
{
    const auto places = board.board->model().placesOf({key});
    // placesOf takes a list of keys; a key missing from its answer gives {-1, -1}.
    return places.contains(key) ? places.value(key) : std::pair{-1, -1};
}

QString cardTitle(const Board& board, const QString& key)
{
    const auto [column, index] = cardPlace(board, key);
    return column < 0 ? QString() : board.board->model().columnCards(column).at(index).title;
}

QString cardKey(const Board& board, int column, int row)
{
    const widgets::KanbanModel& model = board.board->model();
    // A column or row past the end gives an empty string instead of reading the model out of
    // range.
    return column < model.boardColumnCount() && row < model.cardCount(column) ? model.card(column, row).key
                                                                              : QString();
}

bool activate(Board& board)
{
    board.window.activateWindow();
    // qWaitForWindowActive waits for the window system to report the window active and returns
    // false when it never did.
    return QTest::qWaitForWindowActive(&board.window);
}

bool clickCard(Board& board, const QString& key)
{
    const auto [column, row] = cardPlace(board, key);
    if (column < 0)
        return false;
    widgets::KanbanColumnView* view = board.board->columnView(column);
    // The row becomes an index of this column's own view model; scrollTo brings it into the
    // viewport so that visualRect's centre lies on the card.
    const QModelIndex index = view->model()->index(row, 0);
    view->scrollTo(index);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(index).center());
    // The click counts as landed only when the view's current index moved to that card.
    return view->currentIndex() == index;
}

QString statusText(const Board& board, int panel)
{
    // Panels are looked up by object name, so panel 2 is "stStatusPanel2"; a missing label gives a
    // null string.
    const auto* label = board.window.findChild<QLabel*>(QStringLiteral("stStatusPanel%1").arg(panel));
    return label ? label->text() : QString();
}

int Board::backendPid()
{
    int pid = 0;
    // The id arrives through the callback; settle runs the event loop so it can be delivered
    // before pid is read, and pid stays 0 when it never came.
    requests.sessionId([&pid](int id) { pid = id; });
    settle();
    return pid;
}

BenchDatabase::BenchDatabase(bool postgres, const QString& folder) : m_postgres(postgres), m_folder(folder)
{
    if (m_postgres) {
        // Everything before the last colon is the host and the rest the port: "localhost:5433"
        // gives "localhost" and 5433, and "::1:5432" keeps "::1" as the host.
        const QString server = qEnvironmentVariable(qPrintable(postgresVariable));
        m_host = server.section(QLatin1Char(':'), 0, -2);
        m_port = server.section(QLatin1Char(':'), -1).toInt();
        // The process id in the name gives each child process its own database on a shared server.
        m_name = QStringLiteral("velora_bench_%1").arg(QCoreApplication::applicationPid());
        // m_ready records whether the database was created; without it the connection below is
        // never opened.
        m_ready = admin(QStringLiteral("CREATE DATABASE %1 TEMPLATE template0 ENCODING 'UTF8'").arg(m_name));
    }
    QSqlDatabase db = QSqlDatabase::addDatabase(
        m_postgres ? QStringLiteral("QPSQL") : QStringLiteral("QSQLITE"), QStringLiteral("fill"));
    if (m_postgres) {
        db.setHostName(m_host);
        db.setPort(m_port);
        db.setUserName(QStringLiteral("postgres"));
        db.setDatabaseName(m_name);
    } else {
        // The folder is joined without a separator, so it must already end in one.
        db.setDatabaseName(m_folder + QStringLiteral("bench.db"));
        m_ready = true;
    }
    if (m_ready && !db.open()) {
        std::fprintf(stderr, "cannot open the database: %s\n", qPrintable(db.lastError().text()));
        m_ready = false;
    }
}

BenchDatabase::~BenchDatabase()
{
    // The fill connection is closed and removed before the drop; WITH (FORCE) also ends any other
    // sessions still connected to the database.
    QSqlDatabase::database(QStringLiteral("fill"), false).close();
    QSqlDatabase::removeDatabase(QStringLiteral("fill"));
    if (m_postgres && m_ready)
        admin(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(m_name));
}

QSqlDatabase BenchDatabase::fill() const
{
    // false: the handle comes back as it stands, without reopening a closed connection.
    return QSqlDatabase::database(QStringLiteral("fill"), false);
}

QSqlDatabase BenchDatabase::openAnother(const QString& connectionName) const
{
    QSqlDatabase db = QSqlDatabase::addDatabase(
        m_postgres ? QStringLiteral("QPSQL") : QStringLiteral("QSQLITE"), connectionName);
    if (m_postgres) {
        db.setHostName(m_host);
        db.setPort(m_port);
        db.setUserName(QStringLiteral("postgres"));
        db.setDatabaseName(m_name);
    } else {
        db.setDatabaseName(m_folder + QStringLiteral("bench.db"));
    }
    // A failed open is only printed; the caller tests isOpen, as Elsewhere does.
    if (!db.open())
        std::fprintf(stderr, "cannot open the database: %s\n", qPrintable(db.lastError().text()));
    return db;
}

QString BenchDatabase::connectionString(int serverPort) const
{
    // A serverPort of 0 keeps the server's own port, so connectionString(6000) leads the data link
    // to port 6000 on the same host.
    const QString properties =
        m_postgres ? QStringLiteral("Driver=PostgreSQL Unicode;Server=%1;Port=%2;Database=%3;Uid=postgres")
                         .arg(platform::odbcValue(m_host))
                         .arg(serverPort ? serverPort : m_port)
                         .arg(m_name)
                   : QStringLiteral("Driver=SQLite3 ODBC Driver;Database=%1")
                         .arg(platform::odbcValue(m_folder + QStringLiteral("bench.db")));
    // The ODBC properties ride inside an OLE DB string for the MSDASQL provider, in double quotes.
    return QStringLiteral("Provider=MSDASQL.1;Persist Security Info=False;Extended Properties=\"%1\"")
        .arg(properties);
}

Elsewhere::Elsewhere(const BenchDatabase& database, std::function<bool(QSqlDatabase db)> work)
{
    // The atomic counter gives each Elsewhere its own connection name, "elsewhere-1",
    // "elsewhere-2" and so on, even when they are made from different threads.
    static std::atomic<int> made{0};
    const QString name = QStringLiteral("elsewhere-%1").arg(++made);
    // database is captured by reference and this by pointer, so both must outlive the thread; the
    // destructor's join guarantees that for this.
    m_thread = std::thread([this, &database, name, work = std::move(work)] {
        {
            QSqlDatabase db = database.openAnother(name);
            // work runs only on an open connection; otherwise the result stays false.
            m_succeeded = db.isOpen() && work(db);
            db.close();
        }
        QSqlDatabase::removeDatabase(name);
        // m_done is set last, so isDone reporting true means the connection is already removed.
        m_done = true;
    });
}

Elsewhere::~Elsewhere()
{
    m_thread.join();
}

bool BenchDatabase::admin(const QString& statement) const
{
    bool done = false;
    {
        // The temporary connection goes to the "postgres" database, because PostgreSQL cannot
        // create or drop the database a session is connected to.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("admin"));
        db.setHostName(m_host);
        db.setPort(m_port);
        db.setUserName(QStringLiteral("postgres"));
        db.setDatabaseName(QStringLiteral("postgres"));
        QSqlQuery query(db);
        // The error printed comes from the query when the connection opened and from the
        // connection when it did not.
        done = db.open() && query.exec(statement);
        if (!done)
            std::fprintf(stderr, "%s: %s\n", qPrintable(statement),
                         qPrintable(db.isOpen() ? query.lastError().text() : db.lastError().text()));
    }
    // Removal comes after the block, once the query and the handle are gone.
    QSqlDatabase::removeDatabase(QStringLiteral("admin"));
    return done;
}

bool fillTasks(QSqlDatabase db, const QString& company, int tasks, const QString& moreCompany, int moreTasks)
{
    QString error;
    // The tables are built first; rows are then inserted in one transaction with one prepared
    // statement of 21 placeholders, bound in the order of its column list.
    if (!demodb::buildDatabase(db, demodb::Content::Tables, &error)) {
        std::fprintf(stderr, "cannot build the database: %s\n", qPrintable(error));
        return false;
    }
    db.transaction();
    QSqlQuery insert(db);
    insert.prepare(QStringLiteral(
        "INSERT INTO VL_KANBAN (KBGuidKey, KBCoId, KBColumnNo, KBTitle, KBText, KBTextBGColor, KBPriority, "
        "KBBitmap, KBBitmapName, KBAgentID, KBConsultName, KBAdhocName, KBPersonType, KBItemExpanded, "
        "KBItemExpandable, KBMarkerColor, KBMarkerSize, KBTitleColor, KBMarkerTop, KBTitleBackup, KBSortKey) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    const QStringList priorities{QStringLiteral("Low"), QStringLiteral("Med"), QStringLiteral("High")};
    const QList<int> markers{4095231, 65280, 255};
    // The fixed seed 42 makes priorities, consultants and agents the same on every run; only the
    // UUID keys differ.
    QRandomGenerator random(42);
    // The first tasks rows go to company and the rest to moreCompany; i % 4 puts rows in columns
    // 0, 1, 2, 3 in turn.
    for (int i = 0; i < tasks + moreTasks; ++i) {
        const int priority = int(random.bounded(3));
        // Three draws in four give a consultant; the agent number, 0 to pictureCount − 1, matches
        // the gallery's agent0.bmp to agent19.bmp.
        const bool consultant = random.bounded(4) != 0;
        const int agent = int(random.bounded(pictureCount));
        const QString person =
            consultant ? QStringLiteral("Consultant %1").arg(agent) : QStringLiteral("Jo Adhoc");
        const QString title = QStringLiteral("Task %1 for the spring season").arg(i);
        const QVariantList values{
            QUuid::createUuid().toString().toUpper(),
            i < tasks ? company : moreCompany,
            i % 4,
            title + QStringLiteral(": ") + person,
            QStringLiteral("Confirm the allotment and the rooming list of group %1 with the "
                           "supplier before the end of the month.")
                .arg(i),
            i % 7 == 0 ? 15780262 : -1,
            priorities.at(priority),
            consultant ? QStringLiteral("agent%1.bmp").arg(agent) : QString(),
            consultant ? person : QString(),
            consultant ? QStringLiteral("AG%1").arg(agent) : QString(),
            consultant ? person : QString(),
            consultant ? QString() : person,
            consultant ? QStringLiteral("Cons") : QStringLiteral("Adhoc"),
            true,
            true,
            markers.at(priority),
            3,
            8388608,
            1,
            title,
            priority + 1};
        for (const QVariant& value : values)
            insert.addBindValue(value);
        if (!insert.exec()) {
            std::fprintf(stderr, "cannot insert: %s\n", qPrintable(insert.lastError().text()));
            return false;
        }
    }
    // Success is the result of the commit.
    return db.commit();
}

bool makeProgramFolder(const QString& folder, const BenchDatabase& database, const QString& company,
                       const QString& moreSettings, int serverPort)
{
    // mkpath creates the folder itself together with its gallery subfolder.
    if (!QDir(folder).mkpath(QStringLiteral("gallery")))
        return false;
    QString error;
    for (int agent = 0; agent < pictureCount; ++agent) {
        // One picture per consultant, written to the gallery under that consultant's agent file
        // name.
        if (!demodb::saveBitmapIfAbsent(demodb::consultantPicture(QStringLiteral("Consultant %1").arg(agent)),
                                        folder + QStringLiteral("gallery/agent%1.bmp").arg(agent), nullptr,
                                        &error))
            return false;
    }
    const auto write = [&](const QString& name, const QString& text) {
        QFile file(folder + name);
        // A file counts as written only when every UTF-8 byte reached it.
        return file.open(QIODevice::WriteOnly) && file.write(text.toUtf8()) == text.toUtf8().size();
    };
    // The chain stops at the first step that fails. moreSettings is appended verbatim after the
    // [SELCOMPANY] section, and the gallery setting names the folder's gallery with a closing
    // slash.
    return demodb::saveBitmapIfAbsent(demodb::silhouettePicture(), folder + board::fallbackPictureFile,
                                      nullptr, &error) &&
           platform::writeDataLinkFile(folder + platform::dataLinkFileName,
                                       database.connectionString(serverPort), &error) &&
           write(QStringLiteral("IniVelora.ini"),
                 QStringLiteral("[SELCOMPANY]\nCompany=%1\n").arg(company) + moreSettings) &&
           write(QStringLiteral("ZRVeloraGallery.ini"),
                 QStringLiteral("[ZRVELORA GALLERY]\nZRVLGALLERYHOME=%1gallery/\n").arg(folder));
}

bool createUpdateAudit(QSqlDatabase db)
{
    // The syntax is PostgreSQL's own. The row trigger fires after each update and stores
    // pg_backend_pid() with the OLD values, so each audit row shows what the task held just before
    // that backend changed it; bigserial ids keep the order.
    return exec(db, QStringLiteral("CREATE TABLE bench_audit (id bigserial PRIMARY KEY, pid int, "
                                   "kbguidkey text, old_column int, old_title text, old_text text)")) &&
           exec(db,
                QStringLiteral("CREATE FUNCTION bench_audit_row() RETURNS trigger AS $$ BEGIN "
                               "INSERT INTO bench_audit (pid, kbguidkey, old_column, old_title, old_text) "
                               "VALUES (pg_backend_pid(), OLD.KBGuidKey, OLD.KBColumnNo, OLD.KBTitle, "
                               "OLD.KBText); RETURN NEW; END $$ LANGUAGE plpgsql")) &&
           exec(db, QStringLiteral("CREATE TRIGGER bench_audit_update AFTER UPDATE ON VL_KANBAN FOR EACH ROW "
                                   "EXECUTE FUNCTION bench_audit_row()"));
}

AuditResult checkUpdateAudit(QSqlDatabase db, const std::map<int, QList<RowAsRead>>& movesByPid)
{
    QSqlQuery audit(db);
    // When the select fails, next is false at once and every count stays 0.
    audit.exec(QStringLiteral(
        "SELECT pid, kbguidkey, old_column, old_title, old_text FROM bench_audit ORDER BY id"));
    std::map<int, int> auditedPerPid;
    AuditResult result;
    while (audit.next()) {
        ++result.audited;
        const int pid = audit.value(0).toInt();
        // A counter per pid pairs the nth audited update of a backend with its nth logged move: a
        // pid with 2 moves and 3 audited updates leaves the third unmatched.
        const int index = auditedPerPid[pid]++;
        const auto own = movesByPid.find(pid);
        if (own == movesByPid.end() || index >= own->second.size()) {
            ++result.unmatched;
            continue;
        }
        const RowAsRead& expected = own->second.at(index);
        // Any difference in key, column, title or text means the row no longer held what the move
        // had read.
        if (audit.value(1).toString() != expected.key || audit.value(2).toInt() != expected.column ||
            audit.value(3).toString() != expected.title || audit.value(4).toString() != expected.text)
            ++result.lost;
    }
    return result;
}

} // namespace bench
