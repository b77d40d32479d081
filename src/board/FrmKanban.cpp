/*
 * The board's main window: it builds its widgets, binds the card board to the task rows through a
 * database adapter, and sends every database request to BoardRequests, whose signals answer later.
 * Loads are numbered: load() keeps the search and hands the number that BoardRequests gives it to
 * the adapter, which is passed that same number with each batch of rows and with the finish;
 * ReloadBoard repeats the last search. Start-up runs the constructor, then FormCreate to check the
 * connection and the company, then the first show, which loads every task or, without an active
 * company, ends the program. Closing waits while the requests or the adapter have writes under
 * way, and showWork keeps the fourth status panel on whatever the window is waiting for.
 */
#include "FrmKanban.h"

#include "BoardColumns.h"

#include "platform/Dialogs.h"
#include "platform/RowCursor.h"
#include "platform/UncaughtErrors.h"
#include "shell/CompanySettings.h"
#include "widgets/ElidedLabel.h"
#include "widgets/KanbanBoard.h"
#include "widgets/KanbanDatabaseAdapter.h"
#include "widgets/LookupComboBox.h"

#include <QAbstractButton>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// A card takes its key, title, text and column from these task fields; a row is identified by
// KBGuidKey together with KBCoId.
const widgets::KanbanDatabaseAdapter::ItemSource taskItemSource{
    QStringLiteral("KBGuidKey"), QStringLiteral("KBTitle"), QStringLiteral("KBText"),
    QStringLiteral("KBColumnNo")};
const QStringList taskKeyFields{QStringLiteral("KBGuidKey"), QStringLiteral("KBCoId")};

} // namespace

TfrmKanban::TfrmKanban(store::BoardRequests& requests, WorkContext& workContext, CurrentTask& currentTask,
                       QString programFolder, QWidget* parent)
    : QMainWindow(parent), m_requests(requests), m_workContext(workContext), m_currentTask(currentTask),
      m_programFolder(std::move(programFolder)), m_cardPictures(m_programFolder)
{
    setObjectName(QStringLiteral("frmKanban"));
    setWindowTitle(QStringLiteral("VL-KANBAN"));

    auto* client = new QWidget(this);
    auto* clientLayout = new QVBoxLayout(client);
    clientLayout->setContentsMargins(0, 0, 0, 0);
    clientLayout->setSpacing(0);
    clientLayout->addWidget(createTopBar());
    auto* body = new QHBoxLayout;
    body->setSpacing(0);
    body->addWidget(createLeftPanel());
    body->addWidget(createBoard(), 1);
    clientLayout->addLayout(body, 1);
    setCentralWidget(client);
    createStatusBar();

    resize(1117, 667);
    // Centred on the primary screen's free area; with no screen the window keeps its default
    // place.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());

    KBDBAdapter = new widgets::KanbanDatabaseAdapter(*VLKanBanBoard, this);
    KBDBAdapter->setItemSource(taskItemSource, taskKeyFields);
    // Called once per read: the field indexes are looked up from that read's rows and captured in
    // the returned function, which then runs once per row.
    KBDBAdapter->setItemMapping([this](const platform::RowCursor& rows) -> widgets::KanbanFieldsToItem {
        return [this, at = board::TaskCardFields(rows)](const platform::RowCursor& AFields,
                                                        widgets::KanbanCard& AItem) {
            board::KBDBAdapterFieldsToItem(AFields, at, AItem, m_cardPictures, GalleryHome);
        };
    });
    // Clearing the cache before each load lets pictures changed on disk show on the next load.
    connect(KBDBAdapter, &widgets::KanbanDatabaseAdapter::aboutToLoad, this,
            [this] { m_cardPictures.clear(); });
    m_requests.setBoxOwner(this);
    // Must come after the adapter is created, since some of these connections use KBDBAdapter as
    // sender or receiver.
    connectDatabase();

    // Each handler reports what escapes it and leaves the window as it is.
    const auto onClick = [this](QAbstractButton* button, void (TfrmKanban::*handler)()) {
        // The member function pointer is captured, so this one helper serves every button.
        connect(button, &QAbstractButton::clicked, this,
                [this, handler] { platform::runReportingErrors([this, handler] { (this->*handler)(); }); });
    };
    onClick(btnKBSearch, &TfrmKanban::btnKBSearchClick);
    onClick(btnKBRefresh, &TfrmKanban::btnKBRefreshClick);
    onClick(btnKBUndo, &TfrmKanban::btnKBUndoClick);
    onClick(btnKBRedo, &TfrmKanban::btnKBRedoClick);
    onClick(btnShowStats, &TfrmKanban::btnShowStatsClick);
    onClick(btnCloseKanban, &TfrmKanban::btnCloseKanbanClick);
    onClick(btnPrintKanban, &TfrmKanban::btnPrintKanbanClick);
    onClick(btnKanbanNotification, &TfrmKanban::btnKanbanNotificationClick);
    onClick(btnKBAddTask, &TfrmKanban::btnKBAddTaskClick);
    onClick(btnKBClear, &TfrmKanban::btnKBClearClick);
    onClick(btnKBEditTask, &TfrmKanban::btnKBEditTaskClick);
    onClick(btnKbDeleteTask, &TfrmKanban::btnKbDeleteTaskClick);
    onClick(btnTitleColor, &TfrmKanban::btnTitleColorClick);
    onClick(btnKBBGTaskColor, &TfrmKanban::btnKBBGTaskColorClick);
    onClick(btnKBCalendar, &TfrmKanban::btnKBCalendarClick);
    connectEditor();
    connectMoves();
    connectLive();
    connectUndo();
}

void TfrmKanban::connectDatabase()
{
    const auto showConnection = [this] {
        // Only a live connection changes the first panel; a failed one leaves it as it was.
        if (m_requests.dbConnected())
            m_statusPanels[0]->setText(m_requests.statusText());
    };
    connect(&m_requests, &store::BoardRequests::connected, this, [this, showConnection] {
        KBDBAdapter->setActive(m_requests.dbConnected());
        showConnection();
    });
    connect(&m_requests, &store::BoardRequests::connectionStatusChanged, this, showConnection);
    connect(&m_requests, &store::BoardRequests::rowsLoaded, this,
            [this](quint64 load, const platform::RowBatch& rows) {
                KBDBAdapter->addLoadedRows(load, rows);
                showWork();
            });
    connect(&m_requests, &store::BoardRequests::loadFinished, this,
            [this](quint64 load, const store::LoadOutcome& outcome) {
                KBDBAdapter->finishLoad(load, outcome.ok);
                showWork();
                // The chart counts the company's every task: a search leaves it as it is.
                if (m_search == store::TaskSearch::All)
                    platform::runReportingErrors([this] { btnShowStatsClick(); });
            });
    connect(&m_requests, &store::BoardRequests::rowsChanged, KBDBAdapter,
            &widgets::KanbanDatabaseAdapter::applyChangedRows);
    connect(&m_requests, &store::BoardRequests::writeWaiting, this, [this](bool waiting) {
        m_writeWaiting = waiting;
        showWork();
    });
    connect(&m_requests, &store::BoardRequests::statisticsOutdated, this,
            [this] { platform::runReportingErrors([this] { btnShowStatsClick(); }); });
    // Whatever waited to close the window was saved, or reported.
    const auto closeIfSaved = [this] {
        // Both the requests and the adapter must have no writes left; close() then gets through
        // closeEvent, and otherwise the next settled signal tries again.
        if (m_closeWhenSaved && m_requests.writesUnderWay() == 0 && !KBDBAdapter->hasWritesUnderWay())
            close();
        showWork();
    };
    connect(&m_requests, &store::BoardRequests::writesSettled, this, closeIfSaved);
    connect(KBDBAdapter, &widgets::KanbanDatabaseAdapter::writesSettled, this, closeIfSaved);
}

void TfrmKanban::FormCreate()
{
    // The connection may already be made before this call; if it is not, the connected signal does
    // the same work later.
    if (m_requests.dbConnected()) {
        KBDBAdapter->setActive(true);
        m_statusPanels[0]->setText(m_requests.statusText());
    }

    shell::ReadCompanySettings(m_programFolder, m_workContext);
    if (!shell::hasActiveCompany(m_workContext)) {
        platform::Dialogs::information(shell::noActiveCompanyText, this);
        // The window is still shown once; showing it asks the program to quit.
        m_closesAtStart = true;
        return;
    }
    // The requests are given the company only when one is active.
    m_requests.setWorkContext(m_workContext);
    m_statusPanels[1]->setText(m_workContext.CompanyCode);
}

QString TfrmKanban::statusPanelText(int panel) const
{
    // at() throws std::out_of_range for a panel outside 0 to 3.
    return m_statusPanels.at(panel)->text();
}

void TfrmKanban::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // FormShow and the start-up quit run for the first show only, not when the window is shown
    // again.
    if (!m_shown) {
        m_shown = true;
        platform::runReportingErrors([this] { FormShow(); });
        // Asked only now: a box shown before the message loop runs a loop of its own, and a quit
        // that reaches such a loop is lost, which left the board open. A connection still being made
        // says first how it went.
        if (m_closesAtStart && m_requests.isBusy())
            connect(&m_requests, &store::BoardRequests::connected, QCoreApplication::instance(),
                    &QCoreApplication::quit, Qt::QueuedConnection);
        else if (m_closesAtStart)
            QMetaObject::invokeMethod(QCoreApplication::instance(), &QCoreApplication::quit,
                                      Qt::QueuedConnection);
    }
}

void TfrmKanban::closeEvent(QCloseEvent* event)
{
    // The close is refused and remembered; closeIfSaved closes the window once the writes settle.
    if (m_requests.writesUnderWay() > 0 || KBDBAdapter->hasWritesUnderWay()) {
        m_closeWhenSaved = true;
        event->ignore();
        showWork();
        return;
    }
    QMainWindow::closeEvent(event);
}

void TfrmKanban::FormShow()
{
    GalleryHome = shell::ReadGallerySettings(m_programFolder);
    // A board that closes at once loads nothing: without a company there is nothing to show, and
    // without a connection each load would only repeat the connection's error.
    if (m_closesAtStart)
        return;
    startLiveUpdates();
    m_consultantsAfterChart = true;
    load(store::TaskSearch::All);
    ResetEditor();
    ClearEditorFields();
    ClearPersonValues();
    EditMode = QStringLiteral("KBNew");
}

void TfrmKanban::load(store::TaskSearch search, const QString& criterion)
{
    m_search = search;
    m_searchCriterion = criterion;
    // Remembered as the last load asked for, and given to the adapter at once, before any of this
    // load's rows are handled.
    m_load = m_requests.load(search, criterion);
    KBDBAdapter->beginLoad(m_load);
    showWork();
}

void TfrmKanban::ReloadBoard()
{
    load(m_search, m_searchCriterion);
}

void TfrmKanban::showWork()
{
    QString work;
    // The first match wins: closing, then a write waiting on another user, then loading; when none
    // applies, the note on the last undo or redo shows. Example: 1234 rows read show as "Reading
    // tasks: 1,234" in an English locale.
    if (m_closeWhenSaved)
        work = QStringLiteral("Saving your changes before the board closes");
    else if (m_writeWaiting)
        work = QStringLiteral("Saving: waiting for another user to release the task");
    else if (m_requests.isLoading())
        work = QStringLiteral("Reading tasks: %1").arg(QLocale().toString(KBDBAdapter->rowsLoaded()));
    m_statusPanels[3]->setText(work.isEmpty() ? m_historyNote : work);
}

void TfrmKanban::btnPrintKanbanClick()
{
    // Errors thrown by printing reach runReportingErrors through the click handler, which reports
    // them.
    m_printing.PrintTasks();
}

void TfrmKanban::setMailComposer(mail::MailHandover& handover, std::function<void()> OpenMailComposer)
{
    // Replaces any composer handed over before.
    m_taskMail = std::make_unique<board::TaskMail>(m_currentTask, handover, std::move(OpenMailComposer));
}

void TfrmKanban::btnKanbanNotificationClick()
{
    // The button does nothing before setMailComposer is called; the callback it passes drops down
    // the consultant list.
    if (m_taskMail)
        m_taskMail->btnKanbanNotificationClick(
            cboKBAgent->text(), lblKBTaskName->text(), [this] { cboKBAgent->showDropDown(); }, this);
}

void TfrmKanban::btnCloseKanbanClick()
{
    // Goes through closeEvent, so writes under way keep the window open until they settle.
    close();
}
