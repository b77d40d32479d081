#include "FrmKanban.h"

#include "BoardColumns.h"

#include "platform/DatabaseWait.h"
#include "platform/Dialogs.h"
#include "platform/RowCursor.h"
#include "platform/UncaughtErrors.h"
#include "shell/CompanySettings.h"
#include "store/KBDataModule.h"
#include "widgets/ElidedLabel.h"
#include "widgets/KanbanBoard.h"
#include "widgets/KanbanDatabaseAdapter.h"
#include "widgets/LookupComboBox.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const widgets::KanbanDatabaseAdapter::ItemSource taskItemSource{
    QStringLiteral("KBGuidKey"), QStringLiteral("KBTitle"), QStringLiteral("KBText"),
    QStringLiteral("KBColumnNo")};

} // namespace

TfrmKanban::TfrmKanban(TKBDataModule& dataModule, WorkContext& workContext, CurrentTask& currentTask,
                       QString programFolder, QWidget* parent)
    : QMainWindow(parent), m_dataModule(dataModule), m_workContext(workContext), m_currentTask(currentTask),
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
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());

    KBDBAdapter = new widgets::KanbanDatabaseAdapter(*VLKanBanBoard, this);
    KBDBAdapter->setItemMapping([this](const platform::RowCursor& rows) -> widgets::KanbanFieldsToItem {
        return [this, at = board::TaskCardFields(rows)](const platform::RowCursor& AFields,
                                                        widgets::KanbanCard& AItem) {
            board::KBDBAdapterFieldsToItem(AFields, at, AItem, m_cardPictures, GalleryHome);
        };
    });
    connect(KBDBAdapter, &widgets::KanbanDatabaseAdapter::aboutToLoad, this,
            [this] { m_cardPictures.clear(); });
    connect(&m_dataModule, &TKBDataModule::itemSourceReset, this,
            [this] { KBDBAdapter->setItemSource(&m_dataModule.ADOKBDataSet, taskItemSource); });
    connect(&m_dataModule, &TKBDataModule::consultantSourceReset, this,
            [this] { cboKBAgent->setListSource(&m_dataModule.ADOAgentsInternDataSet); });
    connect(&m_dataModule, &TKBDataModule::statusTextChanged, this, [this] {
        if (m_dataModule.DbConnected())
            m_statusPanels[0]->setText(m_dataModule.StatusText());
    });
    connect(&m_dataModule, &TKBDataModule::statisticsRefreshRequested, this,
            [this] { platform::runReportingErrors([this] { btnShowStatsClick(); }); });

    // Each handler reports what escapes it and leaves the window as it is.
    const auto onClick = [this](QAbstractButton* button, void (TfrmKanban::*handler)()) {
        connect(button, &QAbstractButton::clicked, this,
                [this, handler] { platform::runReportingErrors([this, handler] { (this->*handler)(); }); });
    };
    onClick(btnKBSearch, &TfrmKanban::btnKBSearchClick);
    onClick(btnKBRefresh, &TfrmKanban::btnKBRefreshClick);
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
}

void TfrmKanban::FormCreate()
{
    if (m_dataModule.DbConnected()) {
        KBDBAdapter->setActive(true);
        KBDBAdapter->setItemSource(&m_dataModule.ADOKBDataSet, taskItemSource);
        m_statusPanels[0]->setText(m_dataModule.StatusText());
    }

    shell::ReadCompanySettings(m_programFolder, m_workContext);
    if (!shell::hasActiveCompany(m_workContext)) {
        platform::Dialogs::information(shell::noActiveCompanyText, this);
        // The window is still shown once; showing it asks the program to quit.
        m_closesAtStart = true;
        return;
    }
    m_statusPanels[1]->setText(m_workContext.CompanyCode);
}

QString TfrmKanban::statusPanelText(int panel) const
{
    return m_statusPanels.at(panel)->text();
}

void TfrmKanban::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    if (!m_shown) {
        m_shown = true;
        platform::runReportingErrors([this] { FormShow(); });
        // Asked only now: a box shown before the message loop runs a loop of its own, and a quit
        // that reaches such a loop is lost, which left the board open.
        if (m_closesAtStart)
            QMetaObject::invokeMethod(QCoreApplication::instance(), &QCoreApplication::quit,
                                      Qt::QueuedConnection);
    }
}

void TfrmKanban::FormShow()
{
    GalleryHome = shell::ReadGallerySettings(m_programFolder);
    // A board that closes at once loads nothing: without a company there is nothing to show, and
    // without a connection each load would only repeat the connection's error.
    if (m_closesAtStart)
        return;
    startLiveUpdates();
    m_dataModule.FetchItems();
    btnShowStatsClick();
    SetupConsultantList();
    ResetEditor();
    ClearEditorFields();
    ClearPersonValues();
    EditMode = QStringLiteral("KBNew");
}

void TfrmKanban::ReloadBoard()
{
    const platform::DatabaseWait wait;
    m_dataModule.ADOKBDataSet.reopen();
}

void TfrmKanban::btnPrintKanbanClick()
{
    m_printing.PrintTasks();
}

void TfrmKanban::setMailComposer(mail::MailHandover& handover, std::function<void()> OpenMailComposer)
{
    m_taskMail = std::make_unique<board::TaskMail>(m_currentTask, handover, std::move(OpenMailComposer));
}

void TfrmKanban::btnKanbanNotificationClick()
{
    if (m_taskMail)
        m_taskMail->btnKanbanNotificationClick(
            cboKBAgent->text(), lblKBTaskName->text(), [this] { cboKBAgent->showDropDown(); }, this);
}

void TfrmKanban::btnCloseKanbanClick()
{
    close();
}
