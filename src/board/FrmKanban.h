#pragma once

#include "BoardPrinting.h"
#include "CardMapping.h"
#include "TaskMail.h"
#include "UndoHistory.h"

#include "store/BoardRequests.h"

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
struct CurrentTask;
struct WorkContext;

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
// the task editor and the statistics on the left, search above. It keeps no task data of its own: the
// cards are the rows the board's database side reads, and everything it asks of the database goes there
// and is answered later, so the window never waits.
class TfrmKanban : public QMainWindow
{
    Q_OBJECT
public:
    TfrmKanban(store::BoardRequests& requests, WorkContext& workContext, CurrentTask& currentTask,
               QString programFolder, QWidget* parent = nullptr);

    // Creation: binds the board to the tasks when connected, shows the connection outcome and checks
    // the active company, which may end the program.
    void FormCreate();
    QString statusPanelText(int panel) const;

    // What the calendar button opens; the window itself knows no calendar.
    void setCalendarOpener(std::function<void()> open) { m_openCalendar = std::move(open); }

    // Board: the last load asked for (every task, or a search) runs again.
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

    // The user's own changes: the last one taken back, or the last one taken back made again. Each waits for
    // the writes under way, and writes only while its tasks stand as it left them.
    void btnKBUndoClick();
    void btnKBRedoClick();

    // Whether the editor waits for an answer of the database (a read or a save).
    bool editorBusy() const { return m_editorRequests > 0; }

    // The window's own values.
    QString GalleryHome;
    QString EditMode;
    QString LastSelectedKey;
    int FromColumnNo = 0;

protected:
    void showEvent(QShowEvent* event) override;
    // Waits for the writes under way, never for a read: nothing the user changed is lost by closing.
    void closeEvent(QCloseEvent* event) override;

private:
    void FormShow();
    void connectDatabase();
    void connectEditor();
    void connectMoves();
    void load(store::TaskSearch search, const QString& criterion = QString());
    // The fourth status panel: what the window waits for, if anything.
    void showWork();
    // Runs then once the editor's reads were answered, so that a save takes what they found.
    void afterEditorReads(std::function<void()> then);
    void editorRequestAnswered();
    // The answer to the cards written as ticket.
    void writesAnswered(quint64 ticket, const std::optional<store::DropGuard>& guard,
                        const store::MoveOutcome& outcome);

    // Task editor
    void SetupConsultantList();
    void ResetEditor();
    void ClearEditorFields();
    void ClearPersonValues();
    bool ValidateTask();
    void FillNewTask();
    void FillChangedTask();
    void LoadTaskForEdit();
    void ShowTaskForEdit(const store::TaskForEdit& found);
    void FetchAgentDetails();
    void takeAgentDetails(const platform::RowBatch& agent);
    void setSaving(bool saving);
    // The title box's font colour and the description box's background, as stored colour values.
    void setTitleColor(int value);
    void setDescriptionBackground(int value);
    // Tells the user once, however many cards of one move were refused.
    void reportRowChangedElsewhere();
    // The tasks per column number, from the cards while they are every task of the company as stored,
    // else as the statistics statement counts them (quietly: without a box); nothing when that failed.
    void countTasks(bool quietly, std::function<void(const std::optional<std::map<int, int>>&)> counted);
    void drawCounts(const std::map<int, int>& counts);
    // The chart follows the cards the user changed, while they are every task of the company.
    void chartFollowsCards();
    // What the editor holds, to tell whether the user changed it while a save was under way.
    QStringList editorInput() const;
    void taskSaved(const QStringList& inputSaved);

    // Undo and redo
    void connectUndo();
    void recordStep(std::optional<board::UndoStep> step);
    void takeStep(board::UndoDirection direction);
    void stepAnswered(board::UndoDirection direction, const board::UndoStep& step,
                      const QList<store::WriteResult>& results);
    // The buttons' state and names, and the fourth status panel.
    void showHistory();

    // Live updating
    void connectLive();
    void startLiveUpdates();
    // The task's card is read again soon: a move refused because another user changed the task shows
    // their change.
    void showStoredTask(const QString& key);
    void followChangedCards(const QStringList& changed, const QStringList& gone);

    QWidget* createTopBar();
    QWidget* createLeftPanel();
    QWidget* createEditor(QWidget* parent);
    QWidget* createSelectedTask(QWidget* parent);
    QWidget* createStatistics(QWidget* parent);
    QWidget* createBoard();
    void createStatusBar();

    store::BoardRequests& m_requests;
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
    store::TaskSearch m_search = store::TaskSearch::All; // of the last load asked for
    QString m_searchCriterion;
    quint64 m_load = 0;                               // the last load asked for
    std::map<quint64, store::DropGuard> m_dropGuards; // by the ticket of the drop they guard
    int m_editorRequests = 0;
    std::vector<std::function<void()>> m_afterEditorReads;
    bool m_saving = false;
    bool m_writeWaiting = false;
    bool m_closeWhenSaved = false;
    bool m_consultantsAfterChart = false;
    board::UndoHistory m_history;
    bool m_stepUnderWay = false;
    std::optional<board::UndoDirection> m_stepAfterWrites; // asked for while writes were under way
    QString m_historyNote;                                 // what was last undone or redone
    platform::RowBatch m_taskAsRead;                       // the task the editor changes, as read for it

    // Top bar
    QComboBox* cboKBSearch = nullptr;
    QLineEdit* edtKBsearchCrit = nullptr;
    QToolButton* btnKBSearch = nullptr;
    QPushButton* btnKBRefresh = nullptr;
    QPushButton* btnKBUndo = nullptr;
    QPushButton* btnKBRedo = nullptr;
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
