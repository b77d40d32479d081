#include "KanbanDatabaseAdapter.h"

#include "KanbanBoard.h"

#include "platform/RowCursor.h"
#include "platform/UncaughtErrors.h"

#include <QScopeGuard>

#include <exception>

namespace widgets {

namespace {

// Text as a value to match or write: a null text stands for NULL.
QVariant textValue(const QString& text)
{
    return text.isNull() ? QVariant() : QVariant(text);
}

} // namespace

KanbanDatabaseAdapter::KanbanDatabaseAdapter(KanbanBoard& board, QObject* parent)
    : QObject(parent), m_board(board)
{
    connect(&board.model(), &KanbanModel::cardMoved, this,
            [this](const KanbanCard& card, int fromColumn, int toColumn, int fromIndex) {
                writeBack(card, toColumn, fromColumn, fromIndex, card.title, card.text);
            });
    connect(
        &board.model(), &KanbanModel::cardEdited, this,
        [this](const KanbanCard& card, int column, const QString& titleBefore, const QString& textBefore) {
            writeBack(card, column, column, -1, titleBefore, textBefore);
        });
}

KanbanDatabaseAdapter::~KanbanDatabaseAdapter()
{
    if (m_dataSet && m_dataSet->rowReader() == this)
        m_dataSet->setRowReader(nullptr);
}

void KanbanDatabaseAdapter::setItemSource(platform::DataSet* dataSet, const ItemSource& source)
{
    if (m_dataSet != dataSet) {
        if (m_dataSet) {
            disconnect(m_dataSet, nullptr, this, nullptr);
            if (m_dataSet->rowReader() == this)
                m_dataSet->setRowReader(nullptr);
        }
        m_dataSet = dataSet;
        if (m_dataSet) {
            m_dataSet->setRowReader(this);
            connect(m_dataSet, &platform::DataSet::closed, this, &KanbanDatabaseAdapter::clear);
        }
    }
    m_source = source;
}

void KanbanDatabaseAdapter::setActive(bool active)
{
    m_active = active;
}

std::optional<std::map<int, int>> KanbanDatabaseAdapter::takeRowsPerColumn()
{
    return std::exchange(m_rowsPerColumn, std::nullopt);
}

void KanbanDatabaseAdapter::clear()
{
    m_rowsPerColumn.reset();
    if (m_active)
        m_board.model().clearCards();
}

void KanbanDatabaseAdapter::readRows(platform::RowCursor& rows)
{
    m_rowsPerColumn.reset();
    if (!m_active)
        return;
    emit aboutToLoad();
    KanbanModel& model = m_board.model();
    std::map<int, int> rowsPerColumn;
    bool complete = false;
    m_board.beginUpdate();
    // A load cut short shows no card rather than some.
    const auto resume = qScopeGuard([&] {
        if (!complete)
            model.clearCards();
        m_board.endUpdate();
    });
    model.clearCards();
    KanbanCardReader reader(rows, m_source, m_dataSet->keyFields(), m_mapping);
    while (rows.next()) {
        const std::optional<int> column = reader.column(rows);
        if (!column)
            continue;
        ++rowsPerColumn[*column];
        if (*column >= 0 && *column < model.boardColumnCount())
            model.addCard(*column, reader.card(rows));
    }
    complete = true;
    m_rowsPerColumn = std::move(rowsPerColumn);
}

void KanbanDatabaseAdapter::writeBack(const KanbanCard& card, int column, int columnBefore, int fromIndex,
                                      const QString& titleBefore, const QString& textBefore)
{
    if (!m_active || !m_dataSet)
        return;
    m_rowsPerColumn.reset();
    using platform::ParamType;
    QList<platform::DataSet::FieldValue> asRead{
        {m_source.keyField, card.key, ParamType::Text},
        {m_source.titleField, textValue(titleBefore), ParamType::Text},
        {m_source.textField, textValue(textBefore), ParamType::Text},
        {m_source.columnField, columnBefore, ParamType::Integer}};
    const QStringList otherKeys = otherKeyFields(m_dataSet->keyFields(), m_source);
    for (qsizetype i = 0; i < otherKeys.size(); ++i)
        asRead.append({otherKeys.at(i), card.otherKeys.value(i), ParamType::Text});
    int changed = 0;
    std::exception_ptr failure;
    try {
        changed = m_dataSet->writeFieldsIfUnchanged(
            asRead, {{m_source.titleField, textValue(card.title), ParamType::Text},
                     {m_source.textField, textValue(card.text), ParamType::Text},
                     {m_source.columnField, column, ParamType::Integer}});
    } catch (const std::exception&) {
        failure = std::current_exception();
    }
    if (changed > 0)
        return;
    // A card its row did not take goes back as it was read: the board shows only what is stored.
    const KanbanCard refused = card; // card may be the model's own, which putBack replaces
    m_board.model().putBack(card.key, column, columnBefore, fromIndex, titleBefore, textBefore);
    // The failure is told once the board shows the card back as it was.
    if (failure)
        platform::runReportingErrors([&] { std::rethrow_exception(failure); });
    else
        emit rowChangedElsewhere(refused);
}

} // namespace widgets
