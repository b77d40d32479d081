// Loading the board: the task statement alone (A) against the statement plus every card built,
// pictures included, and the board painted once (B), and the memory each card costs.
// Each board size runs in a child process of its own, so its memory figure starts clean.

#include "CardMapping.h"
#include "DemoDatabase.h"
#include "Pictures.h"

#include "platform/ConnectionStringSyntax.h"
#include "platform/DataLink.h"
#include "platform/Query.h"
#include "store/KanbanStatements.h"
#include "store/KBDataModule.h"
#include "widgets/KanbanBoard.h"
#include "widgets/KanbanColumnView.h"
#include "widgets/KanbanDatabaseAdapter.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QScrollBar>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTextStream>
#include <QUuid>

#include <algorithm>
#include <cstdio>

namespace {

const QString company = QStringLiteral("BENCH");
// A few tasks of another company, loaded and painted first, so fonts, glyphs and pictures are cached
// before the load whose memory is measured.
const QString warmUpCompany = QStringLiteral("WARM");
constexpr int warmUpTasks = 40;
constexpr int pictureCount = 20;

qint64 residentBytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields.at(1).toLongLong() * 4096 : 0;
}

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.at(values.size() / 2);
}

bool makeDatabase(const QString& folder, int tasks)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bench"));
    db.setDatabaseName(folder + QStringLiteral("bench.db"));
    QString error;
    if (!db.open() || !demodb::buildDatabase(db, demodb::Content::Tables, &error)) {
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
    QRandomGenerator random(42);
    for (int i = 0; i < tasks + warmUpTasks; ++i) {
        const int priority = int(random.bounded(3));
        const bool consultant = random.bounded(4) != 0;
        const int agent = int(random.bounded(pictureCount));
        const QString person =
            consultant ? QStringLiteral("Consultant %1").arg(agent) : QStringLiteral("Jo Adhoc");
        const QString title = QStringLiteral("Task %1 for the spring season").arg(i);
        const QVariantList values{
            QUuid::createUuid().toString().toUpper(),
            i < tasks ? company : warmUpCompany,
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
            1,
            1,
            markers.at(priority),
            3,
            8388608,
            1,
            title,
            priority + 1};
        for (const QVariant& value : values)
            insert.addBindValue(value);
        if (!insert.exec()) {
            std::fprintf(stderr, "cannot insert: %s\n", qPrintable(insert.lastQuery()));
            return false;
        }
    }
    db.commit();
    db.close();
    return true;
}

bool makePictures(const QString& folder)
{
    QString error;
    for (int agent = 0; agent < pictureCount; ++agent) {
        if (!demodb::saveBitmapIfAbsent(demodb::consultantPicture(QStringLiteral("Consultant %1").arg(agent)),
                                        folder + QStringLiteral("gallery/agent%1.bmp").arg(agent), nullptr,
                                        &error))
            return false;
    }
    return demodb::saveBitmapIfAbsent(demodb::silhouettePicture(), folder + board::fallbackPictureFile,
                                      nullptr, &error);
}

// Runs one board size and prints "A B bytesPerCard distinctPictures scrollStepMs".
int runOne(int tasks)
{
    QTemporaryDir scratch;
    const QString folder = scratch.path() + QLatin1Char('/');
    if (!QDir(folder).mkpath(QStringLiteral("gallery")) || !makeDatabase(folder, tasks) ||
        !makePictures(folder))
        return 1;
    QString error;
    if (!platform::writeDataLinkFile(
            folder + platform::dataLinkFileName,
            QStringLiteral("Provider=MSDASQL.1;Extended Properties=\"Driver=SQLite3 ODBC "
                           "Driver;Database=%1\"")
                .arg(platform::odbcValue(folder + QStringLiteral("bench.db"))),
            &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }

    WorkContext work;
    CurrentTask task;
    TKBDataModule module(work, task, folder);
    module.DataModuleCreate();
    if (!module.DbConnected())
        return 1;

    widgets::KanbanBoard boardWidget;
    for (const char* header : {"To Do", "Doing", "Waiting", "Complete"})
        boardWidget.addColumn(header, Qt::darkBlue);
    boardWidget.resize(828, 600);
    boardWidget.show();
    board::CardPictures pictures(folder);
    const QString galleryHome = folder + QStringLiteral("gallery/");
    widgets::KanbanDatabaseAdapter adapter(boardWidget);
    adapter.setFieldsToItem([&](const widgets::KanbanRowFields& fields, widgets::KanbanCard& card) {
        board::KBDBAdapterFieldsToItem(fields, card, pictures, galleryHome);
    });
    QObject::connect(&adapter, &widgets::KanbanDatabaseAdapter::aboutToLoad, [&] { pictures.clear(); });
    adapter.setItemSource(&module.ADOKBDataSet, {QStringLiteral("KBGuidKey"), QStringLiteral("KBTitle"),
                                                 QStringLiteral("KBText"), QStringLiteral("KBColumnNo")});
    adapter.setActive(true);
    QApplication::processEvents();

    const auto loadBoard = [&] {
        QElapsedTimer timer;
        timer.start();
        module.FetchItems();
        boardWidget.repaint();
        return timer.nsecsElapsed() / 1e6;
    };
    const auto readStatement = [&] {
        QElapsedTimer timer;
        timer.start();
        platform::Query query(module.ADOKbConnect);
        query.setText(store::statements::fetchItems());
        query.setParam(QStringLiteral("PCoId"), company, platform::ParamType::Text);
        query.open();
        qsizetype characters = 0;
        for (const QSqlRecord& row : query.rows()) {
            for (int field = 0; field < row.count(); ++field)
                characters += row.value(field).toString().size();
        }
        const double elapsed = timer.nsecsElapsed() / 1e6;
        return characters > 0 ? elapsed : -1.0;
    };

    // What the measured load adds is then what its cards cost.
    work.CompanyCode = warmUpCompany;
    loadBoard();
    work.CompanyCode = company;
    const qint64 before = residentBytes();
    loadBoard();
    const qint64 after = residentBytes();
    QList<double> a;
    QList<double> b;
    for (int run = 0; run < 3; ++run) {
        a.append(readStatement());
        b.append(loadBoard());
    }

    QSet<qint64> distinctPictures;
    for (int column = 0; column < boardWidget.model().boardColumnCount(); ++column) {
        for (int row = 0; row < boardWidget.model().cardCount(column); ++row) {
            const QPixmap& picture = boardWidget.model().card(column, row).picture;
            if (!picture.isNull())
                distinctPictures.insert(picture.cacheKey());
        }
    }

    widgets::KanbanColumnView* view = boardWidget.columnView(0);
    QScrollBar* scroll = view->verticalScrollBar();
    double slowestStep = 0;
    for (int step = 1; step <= 20; ++step) {
        QElapsedTimer timer;
        timer.start();
        scroll->setValue(scroll->maximum() * step / 20);
        view->viewport()->repaint();
        slowestStep = std::max(slowestStep, timer.nsecsElapsed() / 1e6);
    }

    std::printf("%f %f %f %lld %f\n", median(a), median(b), double(after - before) / tasks,
                static_cast<long long>(distinctPictures.size()), slowestStep);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc == 3 && QByteArray(argv[1]) == "--one")
        return runOne(QByteArray(argv[2]).toInt());

    std::printf("%10s %10s %10s %7s %12s %9s %16s\n", "cards", "A ms", "B ms", "B / A", "bytes/card",
                "pictures", "scroll step ms");
    for (const int tasks : {1000, 10000, 100000}) {
        QProcess child;
        child.start(QApplication::applicationFilePath(), {QStringLiteral("--one"), QString::number(tasks)});
        if (!child.waitForFinished(600000) || child.exitCode() != 0) {
            std::printf("%10d failed: %s\n", tasks, child.readAllStandardError().constData());
            continue;
        }
        const QList<QByteArray> figures = child.readAllStandardOutput().trimmed().split(' ');
        const double a = figures.value(0).toDouble();
        const double b = figures.value(1).toDouble();
        std::printf("%10d %10.1f %10.1f %7.2f %12.0f %9s %16.1f\n", tasks, a, b, b / a,
                    figures.value(2).toDouble(), figures.value(3).constData(), figures.value(4).toDouble());
    }
    return 0;
}
