#pragma once

#include "BoardPrinting.h"
#include "CardMapping.h"
#include "TaskMail.h"

#include <QMainWindow>

#include <array>
#include <functional>
#include <memory>

class QButtonGroup;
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

namespace widgets {
class BarChart;
class DataSetTableModel;
class KanbanBoard;
class KanbanDatabaseAdapter;
struct KanbanCard;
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

    // Board
    void ReloadBoard();
    void btnCloseKanbanClick();

    // Printing and notification
    void btnPrintKanbanClick();
    void btnKanbanNotificationClick();
    // The composer is made after the board window: it is handed over once it exists.
    void setMailComposer(mail::MailHandover& handover, std::function<void()> OpenMailComposer);

    // Search and statistics
    bool ValidateSearch();
    void btnKBSearchClick();
    void btnKBRefreshClick();
    void btnShowStatsClick();
    void DrawStatistics();

    // The window's own values.
    QString GalleryHome;
    QString EditMode;
    QString LastSelectedKey;
    int FromColumnNo = 0;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormShow();
    void SetupConsultantList();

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
    QComboBox* cboKBAgent = nullptr;
    widgets::DataSetTableModel* m_consultants = nullptr;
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
    QLabel* lblKBTaskName = nullptr;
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
