#include "FrmKanban.h"

#include "shell/LiveUpdateSettingsFile.h"
#include "store/KBDataModule.h"
#include "store/TaskWatch.h"
#include "widgets/BarChart.h"
#include "widgets/ElidedLabel.h"
#include "widgets/KanbanBoard.h"
#include "widgets/KanbanDatabaseAdapter.h"

#include <QLabel>

// Called once the window knows its company, before the first load: what is in the database from then on
// is watched, so that nothing a colleague changes while the cards are read is missed.
void TfrmKanban::startLiveUpdates()
{
    if (!m_dataModule.DbConnected() || m_taskWatch)
        return;
    m_taskWatch = new store::TaskWatch(m_dataModule, m_workContext,
                                       shell::ReadLiveUpdateSettings(m_programFolder), this);
    connect(m_taskWatch, &store::TaskWatch::statusTextChanged, this,
            [this] { m_statusPanels[2]->setText(m_taskWatch->statusText()); });
    connect(m_taskWatch, &store::TaskWatch::tasksChanged, this, &TfrmKanban::followChangesElsewhere);
    connect(KBDBAdapter, &widgets::KanbanDatabaseAdapter::changedElsewhere, this,
            &TfrmKanban::followChangedCards);
    connect(KBDBAdapter, &widgets::KanbanDatabaseAdapter::heldBackRowsDue, m_taskWatch,
            &store::TaskWatch::readAgain);
    m_taskWatch->start();
}

void TfrmKanban::showStoredTask(const QString& key)
{
    if (m_taskWatch && !key.isEmpty())
        m_taskWatch->readAgain({key});
}

void TfrmKanban::followChangesElsewhere()
{
    // While the board holds the company's every task as stored, its cards count what the statistics
    // statement would; a search, or a change that waits for an in-place edit, needs the statement.
    std::optional<std::map<int, int>> counts;
    if (m_dataModule.HoldsAllTasks() && !KBDBAdapter->holdsBackChanges()) {
        counts.emplace();
        const widgets::KanbanModel& model = VLKanBanBoard->model();
        for (int column = 0; column < model.boardColumnCount(); ++column) {
            if (const int cards = int(model.columnCards(column).size()); cards > 0)
                (*counts)[column] = cards;
        }
    } else {
        counts = m_taskWatch->taskCounts();
    }
    if (!counts)
        return;
    chartKBStats->beginUpdate();
    chartKBStats->clear();
    chartKBStats->endUpdate();
    drawCounts(*counts);
}

void TfrmKanban::followChangedCards(const QStringList& changed, const QStringList& gone)
{
    if (LastSelectedKey.isEmpty())
        return;
    if (gone.contains(LastSelectedKey)) {
        // The selected task left the board: nothing is selected any more.
        LastSelectedKey.clear();
        lblGuidKey->clear();
        lblKBTaskName->setFullText(QString());
        m_currentTask.Text.clear();
        return;
    }
    if (!changed.contains(LastSelectedKey))
        return;
    const widgets::KanbanModel& model = VLKanBanBoard->model();
    for (int column = 0; column < model.boardColumnCount(); ++column) {
        const int index = model.indexOfKey(column, LastSelectedKey);
        if (index >= 0) {
            const widgets::KanbanCard& card = model.columnCards(column)[index];
            lblKBTaskName->setFullText(card.title);
            m_currentTask.Text = card.text;
            return;
        }
    }
}
