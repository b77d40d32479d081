#include "FrmKanban.h"
#include "StatisticsBars.h"

#include "platform/Dialogs.h"
#include "platform/TextTrim.h"
#include "store/KBDataModule.h"
#include "widgets/BarChart.h"

#include <QComboBox>
#include <QLineEdit>
#include <QScopeGuard>

#include <algorithm>

namespace {

const QString adHocSearch = QStringLiteral("Ad-Hoc Tasks");
const QString consultantSearch = QStringLiteral("Consultant Tasks");
const QString prioritySearch = QStringLiteral("Priority");
const QString enterPriorityText = QStringLiteral("Please enter a priority: High, Med, Low.");

const board::StatisticsBar* barLabelled(const QString& label)
{
    const auto found = std::find_if(board::statisticsBars.cbegin(), board::statisticsBars.cend(),
                                    [&](const board::StatisticsBar& bar) { return bar.label == label; });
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
    chartKBStats->beginUpdate();
    const auto resume = qScopeGuard([this] { chartKBStats->endUpdate(); });
    chartKBStats->setValueFormat(QStringLiteral("%g"));
    chartKBStats->setValueShift(-2);
    chartKBStats->setRangeMargin(40);
    chartKBStats->setPointRange(0, 3);

    m_dataModule.GetTaskStatistics();
    platform::Query& statistics = m_dataModule.VLQuery;
    statistics.open();
    QString label;
    for (int i = 0; !statistics.eof(); ++i, statistics.next()) {
        const int count = statistics.fieldByName(QStringLiteral("TaskCount")).toInt();
        const int columnNo = statistics.fieldByName(QStringLiteral("KbColumnNo")).toInt();
        // A column outside the table keeps the label of the row before.
        for (const board::StatisticsBar& bar : board::statisticsBars) {
            if (bar.columnNo == columnNo)
                label = bar.label;
        }
        chartKBStats->addPoint(label, count);
        if (const board::StatisticsBar* colours = barLabelled(label))
            chartKBStats->setPointColors(i, colours->color, colours->secondColor);
    }
    statistics.close();
}
