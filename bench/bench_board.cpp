// Loading the board window's cards, on SQLite and on PostgreSQL. A' is the driver's own read of the task
// statement (a forward-only QSqlQuery reading every value, keeping nothing), A the same statement through
// our query layer's held rows, B a load the window asks for, read on its database thread, to every card
// built and the board painted once. Then the memory each card costs (everything the load adds) and
// "Refresh" (reload, statistics, window painted).
// Each database and board size runs in a child process of its own, so its memory figure starts clean.
//
// PostgreSQL needs VELORA_TEST_PG=host:port (scripts/run-bench.sh starts a throwaway server).

#include "BenchSupport.h"

#include "platform/Placeholders.h"
#include "platform/Query.h"
#include "store/KanbanStatements.h"
#include "widgets/KanbanBoard.h"
#include "widgets/KanbanColumnView.h"

#include <QApplication>
#include <QFile>
#include <QScrollBar>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

using namespace bench;

namespace {

const QString company = QStringLiteral("BENCH");
// A few tasks of another company, loaded and painted first, so fonts, glyphs and pictures are cached
// before the load whose memory is measured.
const QString warmUpCompany = QStringLiteral("WARM");
constexpr int warmUpTasks = 40;

qint64 residentBytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields.at(1).toLongLong() * 4096 : 0;
}

// Every value of every row of the task statement, through the driver alone; returns the values read.
qint64 readWithTheDriver(platform::Connection& connection)
{
    const platform::PositionalStatement statement =
        platform::toPositional(store::statements::fetchItems().textFor(connection.dialect()));
    QSqlQuery query(connection.database());
    query.setForwardOnly(true);
    query.prepare(statement.text);
    query.addBindValue(company);
    qint64 values = 0;
    if (!query.exec())
        return -1;
    const int fields = query.record().count();
    while (query.next()) {
        for (int field = 0; field < fields; ++field)
            values += query.value(field).isNull() ? 0 : 1;
    }
    return values;
}

// The same through the query layer, which holds the rows.
qint64 readWithTheQueryLayer(platform::Connection& connection)
{
    platform::Query query(connection);
    query.setText(store::statements::fetchItems());
    query.setParam(QStringLiteral("PCoId"), company, platform::ParamType::Text);
    query.open();
    qint64 values = 0;
    for (const QSqlRecord& row : query.rows()) {
        for (int field = 0; field < row.count(); ++field)
            values += row.value(field).isNull() ? 0 : 1;
    }
    return values;
}

// Runs one database and board size and prints "A' A B bytesPerCard refresh pictures scrollStep".
int runOne(bool postgres, int tasks)
{
    QTemporaryDir scratch;
    const QString folder = scratch.path() + QLatin1Char('/');
    BenchDatabase database(postgres, folder);
    if (!database.isReady() || !fillTasks(database.fill(), company, tasks, warmUpCompany, warmUpTasks) ||
        !makeProgramFolder(folder, database, warmUpCompany))
        return 1;

    AnsweringDialogs dialogs;
    Board program(folder);
    widgets::KanbanBoard* board = program.board;
    if (!program.requests.dbConnected() || !board || program.work.CompanyCode != warmUpCompany)
        return 1;
    // The statement read without the board, on a connection of the benchmark's own.
    WorkContext readerWork;
    CurrentTask readerTask;
    TKBDataModule reader(readerWork, readerTask, folder);
    reader.DataModuleCreate();
    int result = 0;
    // The whole load: asked on the window's thread, read on the database thread, painted.
    const auto loadBoard = [&] {
        program.window.btnKBRefreshClick();
        program.settle();
        board->repaint();
    };

    // What the measured load adds is then what its cards cost.
    program.work.CompanyCode = company;
    program.requests.setWorkContext(program.work);
    const qint64 before = residentBytes();
    loadBoard();
    const qint64 after = residentBytes();

    QList<double> driver;
    QList<double> layer;
    QList<double> load;
    QList<double> refresh;
    const int runs = tasks >= 100000 ? 3 : 7;
    for (int run = 0; run < runs; ++run) {
        qint64 driverValues = 0;
        qint64 layerValues = 0;
        driver.append(millisecondsOf([&] { driverValues = readWithTheDriver(reader.ADOKbConnect); }));
        layer.append(millisecondsOf([&] { layerValues = readWithTheQueryLayer(reader.ADOKbConnect); }));
        if (driverValues <= 0 || driverValues != layerValues)
            return 1;
        load.append(millisecondsOf(loadBoard));
        refresh.append(millisecondsOf([&] {
            loadBoard();
            program.window.repaint();
        }));
    }
    const widgets::KanbanModel& model = board->model();
    if (model.totalCardCount() != tasks || !dialogs.texts.isEmpty()) {
        std::fprintf(stderr, "%d cards of %d; boxes: %s\n", model.totalCardCount(), tasks,
                     qPrintable(dialogs.texts.join(QLatin1String(" | "))));
        result = 1;
    }

    QSet<qint64> distinctPictures;
    for (int column = 0; column < model.boardColumnCount(); ++column) {
        for (int row = 0; row < model.cardCount(column); ++row) {
            const QPixmap& picture = model.card(column, row).picture;
            if (!picture.isNull())
                distinctPictures.insert(picture.cacheKey());
        }
    }
    widgets::KanbanColumnView* view = board->columnView(0);
    QScrollBar* scroll = view->verticalScrollBar();
    double slowestStep = 0;
    for (int step = 1; step <= 20; ++step) {
        slowestStep = std::max(slowestStep, millisecondsOf([&] {
                                   scroll->setValue(scroll->maximum() * step / 20);
                                   view->viewport()->repaint();
                               }));
    }
    std::printf("%f %f %f %f %f %lld %f\n", median(driver), median(layer), median(load),
                double(after - before) / tasks, median(refresh),
                static_cast<long long>(distinctPictures.size()), slowestStep);
    return result;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc == 4 && QByteArray(argv[1]) == "--one")
        return runOne(QByteArray(argv[2]) == "postgres", QByteArray(argv[3]).toInt());

    std::printf("%-10s %8s %9s %9s %9s %7s %11s %11s %9s %9s\n", "database", "cards", "A' ms", "A ms", "B ms",
                "B / A'", "bytes/card", "Refresh ms", "pictures", "scroll ms");
    for (const char* backend : {"sqlite", "postgres"}) {
        if (QByteArray(backend) == "postgres" && qEnvironmentVariableIsEmpty(qPrintable(postgresVariable))) {
            std::printf("%-10s not measured: no server (%s is not set)\n", backend,
                        qPrintable(postgresVariable));
            continue;
        }
        for (const int tasks : {1000, 10000, 100000}) {
            const std::optional<QList<QByteArray>> figures = figuresOfChild(
                {QStringLiteral("--one"), QString::fromLatin1(backend), QString::number(tasks)});
            if (!figures) {
                std::printf("%-10s %8d failed\n", backend, tasks);
                continue;
            }
            const double driver = figures->value(0).toDouble();
            const double load = figures->value(2).toDouble();
            std::printf("%-10s %8d %9.1f %9.1f %9.1f %7.2f %11.0f %11.1f %9s %9.1f\n", backend, tasks, driver,
                        figures->value(1).toDouble(), load, load / driver, figures->value(3).toDouble(),
                        figures->value(4).toDouble(), figures->value(5).constData(),
                        figures->value(6).toDouble());
            std::fflush(stdout);
        }
    }
    return 0;
}
