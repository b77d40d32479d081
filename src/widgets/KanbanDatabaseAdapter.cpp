#include "KanbanDatabaseAdapter.h"

#include "KanbanBoard.h"

#include "platform/DataSet.h"
#include "platform/UncaughtErrors.h"

#include <QScopeGuard>

#include <exception>

namespace widgets {

QVariant KanbanRowFields::value(const QString& name) const
{
    auto found = m_indexes.constFind(name);
    if (found == m_indexes.cend())
        found = m_indexes.insert(name, m_row.indexOf(name));
    return *found < 0 ? QVariant() : m_row.value(*found);
}

KanbanDatabaseAdapter::KanbanDatabaseAdapter(KanbanBoard& board, QObject* parent)
    : QObject(parent), m_board(board)
{
    connect(&board.model(), &KanbanModel::cardMoved, this,
            [this](const KanbanCard& card, int, int toColumn, int fromIndex) {
                writeBack(card, toColumn, fromIndex);
            });
    connect(&board.model(), &KanbanModel::cardEdited, this,
            [this](const KanbanCard& card, int column) { writeBack(card, column, -1); });
}

void KanbanDatabaseAdapter::setItemSource(platform::DataSet* dataSet, const ItemSource& source)
{
    if (m_dataSet != dataSet) {
        if (m_dataSet)
            disconnect(m_dataSet, nullptr, this, nullptr);
        m_dataSet = dataSet;
        if (m_dataSet) {
            connect(m_dataSet, &platform::DataSet::opened, this, &KanbanDatabaseAdapter::load);
            connect(m_dataSet, &platform::DataSet::closed, this, &KanbanDatabaseAdapter::clear);
        }
    }
    m_source = source;
}

void KanbanDatabaseAdapter::setActive(bool active)
{
    m_active = active;
}

void KanbanDatabaseAdapter::clear()
{
    if (m_active)
        m_board.model().clearCards();
}

void KanbanDatabaseAdapter::load()
{
    if (!m_active || !m_dataSet)
        return;
    emit aboutToLoad();
    m_board.beginUpdate();
    const auto resume = qScopeGuard([this] { m_board.endUpdate(); });
    KanbanModel& model = m_board.model();
    model.clearCards();
    QHash<QString, int> indexes;
    for (const QSqlRecord& row : m_dataSet->rows()) {
        const KanbanRowFields fields(row, indexes);
        bool isNumber = false;
        const int column = fields.value(m_source.columnField).toInt(&isNumber);
        if (!isNumber || column < 0 || column >= model.boardColumnCount())
            continue;
        KanbanCard card;
        card.key = fields.value(m_source.keyField).toString();
        card.title = fields.value(m_source.titleField).toString();
        card.text = fields.value(m_source.textField).toString();
        if (m_fieldsToItem)
            m_fieldsToItem(fields, card);
        model.addCard(column, std::move(card));
    }
}

void KanbanDatabaseAdapter::writeBack(const KanbanCard& card, int column, int fromIndex)
{
    if (!m_active || !m_dataSet)
        return;
    const int row = m_dataSet->findRow(m_source.keyField, card.key);
    if (row < 0)
        return;
    using platform::ParamType;
    int changed = 0;
    std::exception_ptr failure;
    try {
        changed = m_dataSet->writeFieldsIfUnchanged(
            row,
            {{m_source.titleField, card.title, ParamType::Text},
             {m_source.textField, card.text, ParamType::Text},
             {m_source.columnField, column, ParamType::Integer}},
            {m_source.titleField, m_source.textField, m_source.columnField});
    } catch (const std::exception&) {
        failure = std::current_exception();
    }
    if (changed > 0)
        return;
    // A card its row did not take goes back as it was read: the board shows only what is stored.
    const QSqlRecord& held = m_dataSet->rows().at(row);
    const KanbanCard refused = card; // card may be the model's own, which putBack replaces
    m_board.model().putBack(card.key, column, held.value(m_source.columnField).toInt(), fromIndex,
                            held.value(m_source.titleField).toString(),
                            held.value(m_source.textField).toString());
    // The failure is told once the board shows the card back as it was.
    if (failure)
        platform::runReportingErrors([&] { std::rethrow_exception(failure); });
    else
        emit rowChangedElsewhere(refused);
}

} // namespace widgets
