/*
 * Runs task searches and draws the task statistics chart. btnKBSearchClick validates the input,
 * maps the combo box text to a TaskSearch kind and loads; a priority search also needs one of the
 * accepted criteria. Counts reach drawCounts in one of two ways: from the board's own cards, when
 * they hold every task and the adapter holds back no changes, or otherwise from a database request
 * through m_requests.taskCounts. drawCounts gives each counted column its StatisticsBar label and
 * colours.
 */
#include "FrmKanban.h"
#include "StatisticsBars.h"

#include "platform/Dialogs.h"
#include "platform/TextTrim.h"
#include "widgets/BarChart.h"
#include "widgets/KanbanBoard.h"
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

// Linear search of the bar table. The result is nullptr when no bar has that column number.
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
    // Only a priority search needs a criterion. Ad-hoc and consultant searches also run with an
    // empty one.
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
    // Options are compared by exact text, so any other combo box text loads nothing.
    if (option == adHocSearch) {
        load(store::TaskSearch::AdHoc, criterion);
    } else if (option == consultantSearch) {
        load(store::TaskSearch::Consultant, criterion);
    } else if (option == prioritySearch) {
        const auto& accepted = board::acceptedPriorityCriteria;
        // The trimmed criterion must exactly match one of the accepted texts. " high " and "Med"
        // pass, while "MED" gets the same error as an empty entry.
        if (std::find(accepted.cbegin(), accepted.cend(), criterion) != accepted.cend())
            load(store::TaskSearch::Priority, criterion);
        else
            platform::Dialogs::error(enterPriorityText, this);
    }
}

void TfrmKanban::btnKBRefreshClick()
{
    // The chart follows once the tasks are read.
    load(store::TaskSearch::All);
}

void TfrmKanban::btnShowStatsClick()
{
    // The old bars disappear at once, while the new counts may still be coming from the database.
    chartKBStats->beginUpdate();
    chartKBStats->clear();
    chartKBStats->endUpdate();
    DrawStatistics();
}

void TfrmKanban::DrawStatistics()
{
    countTasks(false, [this](const std::map<int, int>& counts) { drawCounts(counts); });
}

void TfrmKanban::drawCounts(const std::map<int, int>& counts)
{
    chartKBStats->beginUpdate();
    // The guard ends the update even when a step below throws.
    const auto resume = qScopeGuard([this] { chartKBStats->endUpdate(); });
    chartKBStats->clear();
    chartKBStats->setValueFormat(QStringLiteral("%g"));
    chartKBStats->setValueShift(-2);
    chartKBStats->setRangeMargin(40);
    chartKBStats->setPointRange(0, 3);

    // point counts only the bars actually added, so colours follow their points. For example,
    // counts {0:5, 3:1, 7:2}: column 7 has no bar, so column 0 is point 0 and column 3 is point 1.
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

void TfrmKanban::countTasks(bool quietly, std::function<void(const std::map<int, int>&)> counted)
{
    // Cards that are the company's every task as stored count what the statistics statement would.
    if (m_requests.holdsAllTasks() && !KBDBAdapter->holdsBackChanges()) {
        // Counts kept by the adapter are used first. Without them, the cards on the board are
        // counted.
        if (std::optional<std::map<int, int>> loaded = KBDBAdapter->takeRowsPerColumn()) {
            counted(*loaded);
            return;
        }
        std::map<int, int> counts;
        const widgets::KanbanModel& model = VLKanBanBoard->model();
        // A model column index is used as the column number, and columns with no cards are left
        // out of the map, so they get no bar.
        for (int column = 0; column < model.boardColumnCount(); ++column) {
            if (const int cards = int(model.columnCards(column).size()); cards > 0)
                counts[column] = cards;
        }
        counted(counts);
        return;
    }
    // If the request yields no counts, the chart is left as it is.
    m_requests.taskCounts(quietly, [counted = std::move(counted)](std::optional<std::map<int, int>> counts) {
        if (counts)
            counted(*counts);
    });
}
