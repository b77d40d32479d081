#pragma once

#include "BoardPrinting.h"
#include "CardMapping.h"
#include "TaskMail.h"

#include <QMainWindow>

#include <array>
#include <functional>
#include <map>
#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QToolButton;
class TKBDataModule;
struct CurrentTask;
struct WorkContext;

namespace store {
class TaskWatch;
}

namespace widgets {
class BarChart;
class ElidedLabel;
class KanbanBoard;
class KanbanDatabaseAdapter;
class LookupComboBox;
struct GridRowLook;
struct KanbanCard;
struct KanbanDropEvent;
} // namespace widgets

// The board program's main window, titled "VL-KANBAN": the company's tasks as cards in four columns,
// the task editor and the statistics on the left, search above. It keeps no task data of its own:
// the cards are the rows of the data module's ADOKBDataSet.
class TfrmKanban : public QMainWindow
{
    Q_OBJECT
public:
    TfrmKanban(TKBDataModule& dataModule, WorkContext& workContext, CurrentTask& currentTask,
               QString programFolder, QWidget* parent = nullptr);

    // Creation: binds the board to the tasks when connected, shows the connection outcome and checks
    // the active company, which may end the program.
    void FormCreate();
    QString statusPanelText(int panel) const;

    // What the calendar button opens; the window itself knows no calendar.
    void setCalendarOpener(std::function<void()> open) { m_openCalendar = std::move(open); }

    // Board
    void ReloadBoard();
    void btnCloseKanbanClick();

    // Printing and notification
    void btnPrintKanbanClick();
    void btnKanbanNotificationClick();
    // The composer is made after the board window: it is handed over once it exists.
    void setMailComposer(mail::MailHandover& handover, std::function<void()> OpenMailComposer);

    // Task editor
    void btnKBAddTaskClick();
    void btnKBClearClick();
    void btnKBEditTaskClick();
    void btnKbDeleteTaskClick();
    void radConsultClick();
    void radAdhocClick();
    void cboKBAgentGridSelectedCell(const QVariant& key);
    void cboKBAgentDrawProp(widgets::GridRowLook& look);
    void btnTitleColorClick();
    void btnKBBGTaskColorClick();
    void btnKBCalendarClick();

    // Moving cards
    void VLKanBanBoardSelectItem(int AColumn, const widgets::KanbanCard& AItem);
    void VLKanBanBoardBeforeDropItem(widgets::KanbanDropEvent* event);
    // The selected cards of the focused column go one column left (step -1) or right (+1), as a drop.
    void MoveSelectedCards(int step);

    // Search and statistics
    bool ValidateSearch();
    void btnKBSearchClick();
    void btnKBRefreshClick();
    void btnShowStatsClick();
    void DrawStatistics();

    // Live updating: what others change shows on the board as it happens; null without a connection.
    store::TaskWatch* taskWatch() const { return m_taskWatch; }

    // The window's own values.
    QString GalleryHome;
    QString EditMode;
    QString LastSelectedKey;
    int FromColumnNo = 0;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormShow();
    void connectEditor();
    void connectMoves();

    // Task editor
    void SetupConsultantList();
    void ResetEditor();
    void ClearEditorFields();
    void ClearPersonValues();
    bool ValidateTask();
    void FillNewTask();
    void FillChangedTask();
    void LoadTaskForEdit();
    void FetchAgentDetails();
    // The title box's font colour and the description box's background, as stored colour values.
    void setTitleColor(int value);
    void setDescriptionBackground(int value);
    // Tells the user once, however many cards of one move were refused.
    void reportRowChangedElsewhere();
    // Tasks per column number, as the statistics statement counts them.
    std::map<int, int> taskCountsPerColumn();
    void drawCounts(const std::map<int, int>& counts);

    // Live updating
    void startLiveUpdates();
    // The task's card is read again soon: a move refused because another user changed the task shows
    // their change.
    void showStoredTask(const QString& key);
    // The chart and the selected task after cards changed elsewhere.
    void followChangesElsewhere();
    void followChangedCards(const QStringList& changed, const QStringList& gone);

    QWidget* createTopBar();
    QWidget* createLeftPanel();
    QWidget* createEditor(QWidget* parent);
    QWidget* createSelectedTask(QWidget* parent);
    QWidget* createStatistics(QWidget* parent);
    QWidget* createBoard();
    void createStatusBar();

    TKBDataModule& m_dataModule;
    WorkContext& m_workContext;
    CurrentTask& m_currentTask;
    const QString m_programFolder;
    board::CardPictures m_cardPictures;
    BoardPrinting m_printing{*this};
    std::unique_ptr<board::TaskMail> m_taskMail;
    bool m_shown = false;
    bool m_closesAtStart = false; // no active company: the program ends once the window was shown
    std::function<void()> m_openCalendar;
    int m_titleColor = 0;
    int m_descriptionBackground = 0;
    int m_descriptionLimit = 0; // characters the description box takes by typing
    bool m_rowChangedReportPending = false;
    store::TaskWatch* m_taskWatch = nullptr;

    // Top bar
    QComboBox* cboKBSearch = nullptr;
    QLineEdit* edtKBsearchCrit = nullptr;
    QToolButton* btnKBSearch = nullptr;
    QPushButton* btnKBRefresh = nullptr;
    QPushButton* btnPrintKanban = nullptr;
    QPushButton* btnCloseKanban = nullptr;

    // Task editor
    QRadioButton* radConsult = nullptr;
    QRadioButton* radAdhoc = nullptr;
    widgets::LookupComboBox* cboKBAgent = nullptr;
    QToolButton* btnKanbanNotification = nullptr;
    QLineEdit* edtKBAdhocName = nullptr;
    QLineEdit* edtKBTaskTitle = nullptr;
    QToolButton* btnTitleColor = nullptr;
    QPlainTextEdit* memKBTaskDesc = nullptr;
    QRadioButton* radLow = nullptr;
    QRadioButton* radMedium = nullptr;
    QRadioButton* radHigh = nullptr;
    QToolButton* btnKBCalendar = nullptr;
    QToolButton* btnKBBGTaskColor = nullptr;
    QPushButton* btnKBClear = nullptr;
    QPushButton* btnKBAddTask = nullptr;
    QLabel* lblGuidKey = nullptr;
    widgets::ElidedLabel* lblKBTaskName = nullptr;
    QToolButton* btnKbDeleteTask = nullptr;
    QPushButton* btnKBEditTask = nullptr;

    // Statistics
    widgets::BarChart* chartKBStats = nullptr;
    QPushButton* btnShowStats = nullptr;

    // Board
    widgets::KanbanBoard* VLKanBanBoard = nullptr;
    widgets::KanbanDatabaseAdapter* KBDBAdapter = nullptr;

    std::array<QLabel*, 4> m_statusPanels{};
};
