/*
 * Builds for board tests the demo company's board window over a fresh database in a temporary
 * program folder, and a second user of that same database. BoardWindow's constructor writes the
 * data-link and settings files, connects the requests, then creates the window and hooks the mail
 * composer to a recorder. show() and settle() wait on the requests and the database adapter. The
 * readers go either through the board's model or straight to VL_KANBAN over the test's own
 * connection. Colleague writes through its own TKBDataModule: item operations for add, change and
 * remove, and a conditional write of the row as just read for move and editInPlace. A failure
 * inside a helper fails the running test through QTest::qFail and the helper returns false or
 * empty.
 */
#include "BoardTestSupport.h"

#include "DemoContent.h"
#include "TestFiles.h"

#include "widgets/BarChart.h"
#include "widgets/KanbanBoard.h"
#include "widgets/KanbanDatabaseAdapter.h"
#include "widgets/LookupComboBox.h"
#include "widgets/LookupDropDown.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QTableView>
#include <QTest>
#include <QUuid>

namespace boardtest {

namespace {

// The data module's creation step, as the program runs it; a failure fails the test.
bool createDataModule(TKBDataModule& module)
{
    // Turns an exception from the creation step into a test failure carrying its message, so the
    // caller gets false instead of an escaping exception.
    try {
        module.DataModuleCreate();
        return true;
    } catch (const std::exception& error) {
        QTest::qFail(error.what(), __FILE__, __LINE__);
        return false;
    }
}

} // namespace

QString demoCompany()
{
    return QString::fromLatin1(demodb::kDemoCompany);
}

// Members are built in declaration order: database, then folder, then programFolder, which
// requests receives. The trailing slash lets file names be appended directly. Any failed step
// returns early, leaving ready false and window null.
BoardWindow::BoardWindow(testlib::Backend backend, testlib::Content content, bool withDataLink,
                         const QByteArray& moreSettings)
    : database(backend, content), folder(QDir::tempPath() + QStringLiteral("/kanban board XXXXXX")),
      programFolder(folder.path() + QLatin1Char('/')), requests(programFolder)
{
    if (!database.isValid() || !folder.isValid())
        return;
    // With withDataLink false no data-link file is written. With it true, an empty returned path
    // stops construction.
    if (withDataLink && database.writeDataLinkFile(programFolder).isEmpty())
        return;
    // The settings file selects the demo company, and moreSettings is appended after that line.
    // The gallery file points the gallery home at a gallery/ folder inside the program folder.
    if (!testlib::writeBytes(programFolder + QStringLiteral("IniVelora.ini"),
                             QStringLiteral("[SELCOMPANY]\nCompany=%1\n").arg(demoCompany()).toUtf8() +
                                 moreSettings) ||
        !testlib::writeBytes(
            programFolder + QStringLiteral("ZRVeloraGallery.ini"),
            QStringLiteral("[ZRVELORA GALLERY]\nZRVLGALLERYHOME=%1gallery/\n").arg(programFolder).toUtf8()))
        return;
    // The database is connected before the window is built and its FormCreate runs.
    requests.connectDatabase();
    window = std::make_unique<TfrmKanban>(requests, work, task, programFolder);
    window->FormCreate();
    // Each opening of the composer appends a copy of handover as it is at that moment, so tests
    // can count the openings and check what each was handed.
    window->setMailComposer(handover, [this] { composerOpenings.append(handover); });
    ready = true;
}

bool BoardWindow::show()
{
    window->show();
    // False when the window is never exposed or the board does not settle within qWaitFor's
    // default time.
    return QTest::qWaitForWindowExposed(window.get()) && settle();
}

bool BoardWindow::settle()
{
    const auto* adapter = window->findChild<widgets::KanbanDatabaseAdapter*>();
    // The adapter is looked up once and must exist. The wait ends only when requests are idle and
    // the adapter has no writes under way.
    return QTest::qWaitFor([&] { return !requests.isBusy() && !adapter->hasWritesUnderWay(); });
}

widgets::KanbanBoard& BoardWindow::board() const
{
    // Dereferenced unchecked: the window must hold a board under this object name.
    return *window->findChild<widgets::KanbanBoard*>(QStringLiteral("VLKanBanBoard"));
}

widgets::BarChart& BoardWindow::chart() const
{
    return *window->findChild<widgets::BarChart*>(QStringLiteral("chartKBStats"));
}

QStringList BoardWindow::chartBars() const
{
    QStringList texts;
    for (int i = 0; i < chart().pointCount(); ++i)
        texts.append(chart().pointText(i));
    return texts;
}

// A negative column takes every column in order, and a column past the last gives an empty list.
QStringList BoardWindow::shownKeys(int column) const
{
    const widgets::KanbanModel& model = board().model();
    QStringList keys;
    for (int c = 0; c < model.boardColumnCount(); ++c) {
        if (column >= 0 && c != column)
            continue;
        for (int row = 0; row < model.cardCount(c); ++row)
            keys.append(model.card(c, row).key);
    }
    return keys;
}

QStringList BoardWindow::keysWhere(const QString& condition)
{
    QSqlQuery query(database.direct());
    QStringList keys;
    // condition is pasted into the SQL inside parentheses, so an OR in it still stays within the
    // company filter. A failed query fails the test and returns an empty list.
    if (!query.exec(
            QStringLiteral("SELECT KBGuidKey FROM VL_KANBAN WHERE KBCoId = '%1' AND (%2) ORDER BY KBGuidKey")
                .arg(demoCompany(), condition)))
        QTest::qFail(qPrintable(query.lastQuery()), __FILE__, __LINE__);
    while (query.next())
        keys.append(query.value(0).toString());
    return keys;
}

QStringList BoardWindow::storedChartBars()
{
    // Column numbers 0 to 3 index these labels, and a column with no tasks gets no bar. For
    // example, two tasks in column 1 and none elsewhere give just "Doing: 2".
    const QStringList labels{"To-Do", "Doing", "Waiting", "Completed"};
    QStringList texts;
    for (int column = 0; column < labels.size(); ++column) {
        const int count = keysWhere(QStringLiteral("KBColumnNo = %1").arg(column)).size();
        if (count > 0)
            texts.append(QStringLiteral("%1: %2").arg(labels.at(column)).arg(count));
    }
    return texts;
}

QSqlRecord BoardWindow::taskRow(const QString& key)
{
    QSqlQuery query(database.direct());
    query.prepare(QStringLiteral("SELECT * FROM VL_KANBAN WHERE KBGuidKey = ?"));
    query.addBindValue(key);
    if (!query.exec())
        QTest::qFail(qPrintable(query.lastError().text()), __FILE__, __LINE__);
    // Only the first matching row is returned; no match gives an empty record.
    return query.next() ? query.record() : QSqlRecord();
}

bool BoardWindow::execDirect(const QString& statement)
{
    QSqlQuery query(database.direct());
    if (query.exec(statement))
        return true;
    QTest::qFail(qPrintable(statement + QLatin1Char(' ') + query.lastError().text()), __FILE__, __LINE__);
    return false;
}

namespace {

// Scans columns left to right and rows top down, so the first card with the key wins.
std::pair<int, int> placeOf(const widgets::KanbanBoard& board, const QString& key)
{
    const widgets::KanbanModel& model = board.model();
    for (int column = 0; column < model.boardColumnCount(); ++column) {
        for (int row = 0; row < model.cardCount(column); ++row) {
            if (model.card(column, row).key == key)
                return {column, row};
        }
    }
    return {-1, -1};
}

} // namespace

std::pair<int, int> BoardWindow::cardPlace(const QString& key) const
{
    return placeOf(board(), key);
}

bool BoardWindow::selectCard(const QString& key)
{
    const auto [column, row] = cardPlace(key);
    if (column < 0)
        return false;
    board().selectCard(column, row);
    return true;
}

bool BoardWindow::chooseConsultant(const QString& name)
{
    // Every row whose first cell equals name becomes current in turn, so with duplicate names the
    // last one is chosen.
    auto* lookup = control<widgets::LookupComboBox>("cboKBAgent");
    lookup->showDropDown();
    QTableView* grid = lookup->dropDown()->grid();
    for (int row = 0; row < grid->model()->rowCount(); ++row) {
        if (grid->model()->index(row, 0).data().toString() == name)
            grid->setCurrentIndex(grid->model()->index(row, 0));
    }
    // An empty grid skips the check and still gets Enter. A filled grid whose current row does not
    // show name returns false without pressing Enter.
    if (grid->model()->rowCount() > 0 && grid->currentIndex().data().toString() != name)
        return false;
    QTest::keyClick(grid, Qt::Key_Return);
    return true;
}

// Its own folder and data-link file give its module a connection separate from the board window's.
// work.CompanyCode is set before the module's creation step runs.
Colleague::Colleague(BoardWindow& of)
    : folder(QDir::tempPath() + QStringLiteral("/kanban colleague XXXXXX")),
      programFolder(folder.path() + QLatin1Char('/')), module(work, task, programFolder)
{
    work.CompanyCode = demoCompany();
    if (!of.isReady() || !folder.isValid() || of.database.writeDataLinkFile(programFolder).isEmpty())
        return;
    if (!createDataModule(module))
        return;
    // Done before ready can become true, as writeBack writes through this data set.
    module.ADOKBDataSet.setUpdateTarget(QStringLiteral("VL_KANBAN"),
                                        {QStringLiteral("KBGuidKey"), QStringLiteral("KBCoId")});
    ready = module.DbConnected();
}

bool Colleague::writeBack(const QString& key,
                          const std::function<void(QList<platform::DataSet::FieldValue>&)>& change)
{
    using platform::ParamType;
    // Reads the task's title, text and column as stored at this moment, just before the write.
    platform::Query stored(module.ADOKbConnect);
    stored.setText(
        QStringLiteral("SELECT KBTitle, KBText, KBColumnNo FROM VL_KANBAN WHERE KBGuidKey = :PKey"));
    stored.setParam(QStringLiteral("PKey"), key, ParamType::Text);
    try {
        stored.open();
        // Without a stored row for key nothing is written and the call reports false.
        if (stored.eof())
            return false;
        // Holds the key, the three fields as read and the company, in that order, as the row the
        // write expects to find.
        const QList<platform::DataSet::FieldValue> asRead{
            {QStringLiteral("KBGuidKey"), key, ParamType::Text},
            {QStringLiteral("KBTitle"), stored.fieldByName(QStringLiteral("KBTitle")), ParamType::Text},
            {QStringLiteral("KBText"), stored.fieldByName(QStringLiteral("KBText")), ParamType::Text},
            {QStringLiteral("KBColumnNo"), stored.fieldByName(QStringLiteral("KBColumnNo")),
             ParamType::Integer},
            {QStringLiteral("KBCoId"), demoCompany(), ParamType::Text}};
        // Copies entries 1 to 3, so change sees index 0 as title, 1 as text and 2 as column; move
        // and editInPlace depend on this order.
        QList<platform::DataSet::FieldValue> values(asRead.cbegin() + 1, asRead.cbegin() + 4);
        change(values);
        // The write counts only when it reports exactly one row.
        return module.ADOKBDataSet.writeFieldsIfUnchanged(asRead, values) == 1;
    } catch (const std::exception& error) {
        QTest::qFail(error.what(), __FILE__, __LINE__);
        return false;
    }
}

bool Colleague::move(const QString& key, int column)
{
    return writeBack(key,
                     [column](QList<platform::DataSet::FieldValue>& values) { values[2].value = column; });
}

bool Colleague::editInPlace(const QString& key, const QString& title)
{
    return writeBack(key,
                     [&title](QList<platform::DataSet::FieldValue>& values) { values[0].value = title; });
}

QString Colleague::add(const QString& title)
{
    // Reset to a default CurrentTask first, so no field set by an earlier add or change carries
    // over.
    task = CurrentTask();
    // A new key in braces and upper case, such as {1B4E28BA-2FA1-11D2-883F-0016D3CCA427}, returned
    // when the insert succeeds.
    task.NewGuidKey = QUuid::createUuid().toString(QUuid::WithBraces).toUpper();
    task.Title = title;
    task.TitleBackup = title;
    task.Text = QStringLiteral("Added by a colleague");
    task.TextBGColor = -1;
    task.Priority = QStringLiteral("Med");
    task.PersonType = QStringLiteral("Adhoc");
    task.AdhocName = QStringLiteral("Colleague");
    task.ItemExpanded = true;
    task.ItemExpandable = true;
    task.MarkerSize = 3;
    return module.DoInsertKBItem() ? task.NewGuidKey : QString();
}

bool Colleague::change(const QString& key, const QString& title, const QString& priority)
{
    task = CurrentTask();
    task.SelectedGuidKey = key;
    task.Title = title;
    task.TitleBackup = title;
    task.Text = QStringLiteral("Changed by a colleague");
    task.TextBGColor = -1;
    task.Priority = priority;
    task.PersonType = QStringLiteral("Adhoc");
    task.AdhocName = QStringLiteral("Colleague");
    // An empty optional, or any count other than one, gives false, including zero changed rows.
    const std::optional<int> changed = module.DoUpdateKanbanItem();
    return changed && *changed == 1;
}

bool Colleague::remove(const QString& key)
{
    // Unlike add and change, task is not reset first, so its other fields keep whatever the last
    // operation set.
    task.SelectedGuidKey = key;
    return module.DoDeleteKBItem();
}

} // namespace boardtest
