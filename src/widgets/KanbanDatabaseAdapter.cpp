#include "KanbanDatabaseAdapter.h"

#include "KanbanBoard.h"

#include "platform/RowCursor.h"
#include "platform/UncaughtErrors.h"

#include <QScopeGuard>

#include <algorithm>
#include <exception>
#include <utility>
#include <vector>

namespace widgets {

namespace {

// Text as a value to match or write: a null text stands for NULL.
QVariant textValue(const QString& text)
{
    return text.isNull() ? QVariant() : QVariant(text);
}

bool sameText(const QString& a, const QString& b)
{
    return a.isNull() == b.isNull() && a == b;
}

// Whether two cards look alike and would be written back alike. Whether the text shows is the user's.
bool sameCard(const KanbanCard& a, const KanbanCard& b)
{
    return a.key == b.key && sameText(a.title, b.title) && sameText(a.text, b.text) && a.color == b.color &&
           a.defaultLook == b.defaultLook && a.expandable == b.expandable && a.pictureName == b.pictureName &&
           a.titleColor == b.titleColor && a.markerSize == b.markerSize && a.markerColor == b.markerColor &&
           a.picture.cacheKey() == b.picture.cacheKey() && a.otherKeys == b.otherKeys;
}

// What one row read again does to the board. fromColumn -1: a new card; toColumn -1: the card leaves.
struct CardChange
{
    QString key;
    int fromColumn = -1;
    int fromIndex = -1;
    int toColumn = -1;
    KanbanCard card;
};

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
    connect(&board, &KanbanBoard::inPlaceEditEnded, this, &KanbanDatabaseAdapter::releaseHeldBack);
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
    m_heldBack.clear();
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

void KanbanDatabaseAdapter::readChangedRows(platform::RowCursor& rows, const std::optional<QStringList>& keys)
{
    if (!m_active || !m_dataSet)
        return;
    KanbanModel& model = m_board.model();
    KanbanCardReader reader(rows, m_source, m_dataSet->keyFields(), m_mapping);
    std::vector<std::pair<std::optional<int>, KanbanCard>> readFirst;
    QSet<QString> concerned;
    if (keys) {
        // A few rows: read first, so that one pass over the board finds all their cards.
        concerned = QSet<QString>(keys->cbegin(), keys->cend());
        while (rows.next()) {
            readFirst.emplace_back(reader.column(rows), reader.card(rows));
            concerned.insert(readFirst.back().second.key);
        }
    }
    QHash<QString, std::pair<int, int>> shown;
    if (keys) {
        shown = model.placesOf(concerned);
    } else {
        for (int column = 0; column < model.boardColumnCount(); ++column) {
            const std::vector<KanbanCard>& cards = model.columnCards(column);
            for (int index = 0; index < int(cards.size()); ++index)
                shown.insert(cards[index].key, {column, index});
        }
    }

    // Nothing changes on the board until every row was read, so that a read cut short changes nothing.
    const QSet<QString> editing = m_board.keysInEditing();
    std::vector<CardChange> changes;
    const auto decide = [&](std::optional<int> column, KanbanCard card) {
        const bool onBoard = column && *column >= 0 && *column < model.boardColumnCount();
        const auto found = shown.constFind(card.key);
        if (found == shown.cend()) {
            if (onBoard)
                changes.push_back({card.key, -1, -1, *column, std::move(card)});
            return;
        }
        const auto [atColumn, atIndex] = *found;
        shown.erase(found);
        const KanbanCard& current = model.columnCards(atColumn)[atIndex];
        card.expanded = current.expanded;
        if (onBoard && *column == atColumn && sameCard(current, card))
            return;
        if (editing.contains(card.key))
            m_heldBack.insert(card.key);
        else
            changes.push_back({card.key, atColumn, atIndex, onBoard ? *column : -1, std::move(card)});
    };
    for (auto& [column, card] : readFirst)
        decide(column, std::move(card));
    while (!keys && rows.next())
        decide(reader.column(rows), reader.card(rows));
    // Cards of no row read are gone from the set.
    for (auto left = shown.cbegin(); left != shown.cend(); ++left) {
        if (editing.contains(left.key()))
            m_heldBack.insert(left.key());
        else
            changes.push_back({left.key(), left->first, left->second, -1, {}});
    }
    if (changes.empty())
        return;

    m_rowsPerColumn.reset();
    m_board.keepPlaces([&] {
        // Changes in place first, then the cards that leave a column, from each column's end, so that
        // the places found stay true; then the cards that arrive.
        for (CardChange& change : changes) {
            if (change.fromColumn >= 0 && change.toColumn == change.fromColumn)
                model.replaceCard(change.fromColumn, change.fromIndex, std::move(change.card));
        }
        std::vector<const CardChange*> leaving;
        for (const CardChange& change : changes) {
            if (change.fromColumn >= 0 && change.toColumn != change.fromColumn)
                leaving.push_back(&change);
        }
        std::sort(leaving.begin(), leaving.end(), [](const CardChange* a, const CardChange* b) {
            return std::pair(a->fromColumn, a->fromIndex) > std::pair(b->fromColumn, b->fromIndex);
        });
        for (const CardChange* change : leaving)
            model.removeCard(change->fromColumn, change->fromIndex);
        for (CardChange& change : changes) {
            if (change.toColumn >= 0 && change.toColumn != change.fromColumn)
                model.addArrivingCard(change.toColumn, std::move(change.card));
        }
    });
    QStringList changed;
    QStringList gone;
    for (const CardChange& change : changes)
        (change.toColumn < 0 ? gone : changed).append(change.key);
    emit changedElsewhere(changed, gone);
}

void KanbanDatabaseAdapter::releaseHeldBack()
{
    const QSet<QString> editing = m_board.keysInEditing();
    QStringList due;
    for (auto key = m_heldBack.begin(); key != m_heldBack.end();) {
        if (editing.contains(*key)) {
            ++key;
        } else {
            due.append(*key);
            key = m_heldBack.erase(key);
        }
    }
    if (!due.isEmpty())
        emit heldBackRowsDue(due);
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
