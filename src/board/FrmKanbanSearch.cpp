#include "FrmKanban.h"
#include "StatisticsBars.h"

#include "platform/Dialogs.h"
#include "platform/TextTrim.h"
#include "store/KBDataModule.h"
#include "store/TaskCounts.h"
#include "widgets/BarChart.h"
#include "widgets/KanbanDatabaseAdapter.h"

#include <QComboBox>
#include <QLineEdit>
#include <QScopeGuard>

#include <algorithm>

namespace {

const QString adHocSearch = QStringLiteral("Ad-Hoc Tasks");
const QString consultantSearch = QStringLiteral("Consultant Tasks");
const QString prioritySearch = QStringLiteral("Priority");
const QString enterPriorityText = QStringLiteral("Please enter a priority: High, Med, Low.");

const board::StatisticsBar* barOfColumn(int columnNo)
{
    const auto found =
        std::find_if(board::statisticsBars.cbegin(), board::statisticsBars.cend(),
                     [&](const board::StatisticsBar& bar) { return bar.columnNo == columnNo; });
    return found == board::statisticsBars.cend() ? nullptr : &*found;
}

} // namespace

bool TfrmKanban::ValidateSearch()
{
    if (cboKBSearch->currentText() == prioritySearch &&
        platform::trimmed(edtKBsearchCrit->text()).isEmpty()) {
        platform::Dialogs::error(enterPriorityText, this);
        edtKBsearchCrit->setFocus();
        return false;
    }
    return true;
}

void TfrmKanban::btnKBSearchClick()
{
    if (!ValidateSearch())
        return;
    const QString option = cboKBSearch->currentText();
    const QString criterion = platform::trimmed(edtKBsearchCrit->text());
    if (option == adHocSearch) {
        m_dataModule.SearchCriterion = criterion;
        m_dataModule.DoKBAdHocQuery();
    } else if (option == consultantSearch) {
        m_dataModule.SearchCriterion = criterion;
        m_dataModule.DoKBConsultantQuery();
    } else if (option == prioritySearch) {
        m_dataModule.SearchCriterion = criterion;
        const auto& accepted = board::acceptedPriorityCriteria;
        if (std::find(accepted.cbegin(), accepted.cend(), criterion) != accepted.cend())
            m_dataModule.DoKBPriorityQuery();
        else
            platform::Dialogs::error(enterPriorityText, this);
    }
}

void TfrmKanban::btnKBRefreshClick()
{
    m_dataModule.FetchItems();
    btnShowStatsClick();
}

void TfrmKanban::btnShowStatsClick()
{
    chartKBStats->beginUpdate();
    chartKBStats->clear();
    chartKBStats->endUpdate();
    DrawStatistics();
}

void TfrmKanban::DrawStatistics()
{
    drawCounts(taskCountsPerColumn());
}

void TfrmKanban::drawCounts(const std::map<int, int>& counts)
{
    chartKBStats->beginUpdate();
    const auto resume = qScopeGuard([this] { chartKBStats->endUpdate(); });
    chartKBStats->setValueFormat(QStringLiteral("%g"));
    chartKBStats->setValueShift(-2);
    chartKBStats->setRangeMargin(40);
    chartKBStats->setPointRange(0, 3);

    int point = 0;
    for (const auto& [columnNo, count] : counts) {
        // Each count stands at its column's bar; a column outside the table has none.
        const board::StatisticsBar* bar = barOfColumn(columnNo);
        if (!bar)
            continue;
        chartKBStats->addPoint(bar->label, count);
        chartKBStats->setPointColors(point++, bar->color, bar->secondColor);
    }
}

std::map<int, int> TfrmKanban::taskCountsPerColumn()
{
    // Rows just loaded that are the company's whole set answer the statistics statement exactly.
    if (m_dataModule.HoldsAllTasks()) {
        if (std::optional<std::map<int, int>> counted = KBDBAdapter->takeRowsPerColumn())
            return *std::move(counted);
    }
    m_dataModule.GetTaskStatistics();
    platform::Query& statistics = m_dataModule.VLQuery;
    statistics.open();
    std::map<int, int> counts = store::readTaskCounts(statistics);
    statistics.close();
    return counts;
}
