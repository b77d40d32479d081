#include "FrmKanban.h"

#include "shell/LiveUpdateSettingsFile.h"
#include "widgets/ElidedLabel.h"
#include "widgets/KanbanBoard.h"
#include "widgets/KanbanDatabaseAdapter.h"

#include <QLabel>

void TfrmKanban::connectLive()
{
    connect(&m_requests, &store::BoardRequests::liveStatusChanged, this,
            [this](const QString& text) { m_statusPanels[2]->setText(text); });
    // The chart follows what others changed: from the cards, or quietly through the statistics statement.
    connect(&m_requests, &store::BoardRequests::tasksChangedElsewhere, this,
            [this] { countTasks(true, [this](const std::map<int, int>& counts) { drawCounts(counts); }); });
    connect(KBDBAdapter, &widgets::KanbanDatabaseAdapter::changedElsewhere, this,
            &TfrmKanban::followChangedCards);
    connect(KBDBAdapter, &widgets::KanbanDatabaseAdapter::heldBackRowsDue, &m_requests,
            &store::BoardRequests::readAgain);
}

// Called once the window knows its company, before the first load: what is in the database from then on
// is watched, so that nothing a colleague changes while the cards are read is missed.
void TfrmKanban::startLiveUpdates()
{
    m_requests.startLiveUpdates(shell::ReadLiveUpdateSettings(m_programFolder));
}

void TfrmKanban::showStoredTask(const QString& key)
{
    if (!key.isEmpty())
        m_requests.readAgain({key});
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
