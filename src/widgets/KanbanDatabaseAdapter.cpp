/*
 * Keeps the board's cards in step with rows read on another thread. A load's rows pile up per
 * column in m_incoming and replace every card at once in finishLoad, while rows read again go
 * through applyChanges, which works out each card change before touching the board. Keys being
 * edited in place or with a write pending are spared; their differing rows are recorded in
 * m_heldBack, and releaseHeldBack asks for them again once they are free. Cards that a replace
 * removed are freed a slice per event-loop turn.
 */
#include "KanbanDatabaseAdapter.h"

#include "KanbanBoard.h"

#include "platform/UncaughtErrors.h"

#include <QTimer>

#include <algorithm>
#include <exception>
#include <utility>

namespace widgets {

namespace {

bool sameText(const QString& a, const QString& b)
{
    // QString's == treats a null string as equal to an empty one; the isNull test tells them
    // apart, so a field going from null to empty counts as a change.
    return a.isNull() == b.isNull() && a == b;
}

// Whether two cards look alike and would be written back alike. Whether the text shows is the user's.
bool sameCard(const KanbanCard& a, const KanbanCard& b)
{
    // The picture is compared by cacheKey, so two separately made images with the same pixels
    // still differ. The expanded and saving fields are not compared.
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
    connect(&board.model(), &KanbanModel::cardMoved, this, &KanbanDatabaseAdapter::onCardMoved);
    connect(&board.model(), &KanbanModel::cardEdited, this, &KanbanDatabaseAdapter::onCardEdited);
    connect(&board.model(), &KanbanModel::dropCompleted, this, &KanbanDatabaseAdapter::onDropCompleted);
    connect(&board, &KanbanBoard::inPlaceEditEnded, this, &KanbanDatabaseAdapter::releaseHeldBack);
}

KanbanDatabaseAdapter::~KanbanDatabaseAdapter() = default;

void KanbanDatabaseAdapter::setItemSource(const ItemSource& source, const QStringList& keyFields)
{
    m_source = source;
    m_keyFields = keyFields;
}

void KanbanDatabaseAdapter::setActive(bool active)
{
    m_active = active;
}

std::optional<std::map<int, int>> KanbanDatabaseAdapter::takeRowsPerColumn()
{
    // The counts are handed out once; a second call gets nullopt until the next load finishes.
    return std::exchange(m_rowsPerColumn, std::nullopt);
}

void KanbanDatabaseAdapter::clear()
{
    m_rowsPerColumn.reset();
    letGo(m_board.model().replaceAllCards({}));
}

void KanbanDatabaseAdapter::beginLoad(quint64 load)
{
    m_incomingLoad = load;
    m_incomingFailed = false;
    m_rowsLoaded = 0;
    // One empty vector per board column as the load begins; rows naming any other column number
    // are only counted.
    m_incoming.assign(std::size_t(m_board.model().boardColumnCount()), {});
    m_incomingPerColumn.clear();
    if (m_active)
        emit aboutToLoad();
}

void KanbanDatabaseAdapter::addLoadedRows(quint64 load, const platform::RowBatch& rows)
{
    if (!m_active || load != m_incomingLoad || m_incomingFailed)
        return;
    m_rowsLoaded += int(rows.rows.size());
    platform::RowBatchCursor cursor(rows);
    const bool made = platform::runReportingErrors([&] {
        KanbanCardReader reader(cursor, m_source, m_keyFields, m_mapping);
        while (cursor.next()) {
            // A row with no column is skipped and counted nowhere. A row whose column lies off the
            // board, for example 7 on a five-column board, is counted but makes no card.
            const std::optional<int> column = reader.column(cursor);
            if (!column)
                continue;
            ++m_incomingPerColumn[*column];
            if (*column >= 0 && *column < int(m_incoming.size())) {
                KanbanCard card = reader.card(cursor);
                card.keyHash = KanbanModel::hashOfKey(card.key);
                m_incoming[std::size_t(*column)].push_back(std::move(card));
            }
        }
    });
    // A card that cannot be made fails the load: it shows no card rather than some.
    if (!made) {
        // From now on the load's later batches are ignored, and finishLoad empties the board.
        m_incomingFailed = true;
        m_incoming.clear();
    }
}

void KanbanDatabaseAdapter::finishLoad(quint64 load, bool ok)
{
    if (!m_active || load != m_incomingLoad)
        return;
    // Set on failure too, so rows read again for a failed load still apply, to the empty board.
    m_shownLoad = load;
    m_heldBack.clear();
    KanbanModel& model = m_board.model();
    if (!ok || m_incomingFailed) {
        m_incoming.clear();
        clear();
        markPending();
        return;
    }
    // A card whose write is under way keeps what the user made of it, whatever the load read: its row is
    // read again once the write was answered.
    const QHash<QString, std::pair<int, int>> pending = model.placesOf(m_pendingKeys);
    for (auto place = pending.cbegin(); place != pending.cend(); ++place) {
        KanbanCard shown = model.columnCards(place->first)[place->second];
        int at = -1;
        for (std::vector<KanbanCard>& cards : m_incoming) {
            const auto found = std::find_if(cards.begin(), cards.end(),
                                            [&](const KanbanCard& card) { return card.key == place.key(); });
            if (found != cards.end()) {
                // The loaded row's position is kept only if it lies in the column the card is
                // shown in. Example: key K shown in column 2 and read at index 5 of column 2 goes
                // back at 5. K read in column 0 is dropped there, and the shown card is appended
                // to column 2, just as when the load lacks K.
                if (&cards == &m_incoming[std::size_t(place->first)])
                    at = int(found - cards.begin());
                cards.erase(found);
                break;
            }
        }
        std::vector<KanbanCard>& column = m_incoming[std::size_t(place->first)];
        column.insert(at < 0 ? column.end() : column.begin() + at, std::move(shown));
        m_heldBack.insert(place.key());
    }
    // std::exchange leaves m_incoming empty, and the board's previous cards come back to be freed
    // gradually.
    letGo(model.replaceAllCards(std::exchange(m_incoming, {})));
    m_rowsPerColumn = std::exchange(m_incomingPerColumn, {});
    markPending();
}

void KanbanDatabaseAdapter::letGo(std::vector<std::vector<KanbanCard>> cards)
{
    for (std::vector<KanbanCard>& column : cards) {
        if (!column.empty())
            m_replaced.push_back(std::move(column));
    }
    if (!m_replaced.empty())
        QTimer::singleShot(0, this, &KanbanDatabaseAdapter::freeSomeReplaced);
}

void KanbanDatabaseAdapter::freeSomeReplaced()
{
    // Freeing a hundred thousand cards at once would hold the window up: a slice a turn.
    constexpr std::size_t slice = 5000;
    if (m_replaced.empty())
        return;
    std::vector<KanbanCard>& cards = m_replaced.front();
    // Shrinks from the back: 12000 cards become 7000, then 2000, then 0, and only then is the
    // vector popped.
    cards.resize(cards.size() > slice ? cards.size() - slice : 0);
    if (cards.empty())
        m_replaced.pop_front();
    if (!m_replaced.empty())
        QTimer::singleShot(0, this, &KanbanDatabaseAdapter::freeSomeReplaced);
}

void KanbanDatabaseAdapter::applyChangedRows(quint64 load, const platform::RowBatch& changed,
                                             const QStringList& gone)
{
    if (!m_active || load != m_shownLoad)
        return;
    // Spared keys are those of cards open in an in-place editor and of cards waiting for their
    // write's answer.
    QSet<QString> spared = m_board.keysInEditing();
    spared.unite(m_pendingKeys);
    applyChanges(changed, gone, spared);
}

void KanbanDatabaseAdapter::applyChanges(const platform::RowBatch& changed, const QStringList& gone,
                                         const QSet<QString>& spared)
{
    KanbanModel& model = m_board.model();
    platform::RowBatchCursor rows(changed);
    std::vector<std::pair<std::optional<int>, KanbanCard>> read;
    QSet<QString> concerned(gone.cbegin(), gone.cend());
    const bool made = platform::runReportingErrors([&] {
        KanbanCardReader reader(rows, m_source, m_keyFields, m_mapping);
        while (rows.next()) {
            read.emplace_back(reader.column(rows), reader.card(rows));
            concerned.insert(read.back().second.key);
        }
    });
    // A row that cannot be read discards the whole batch, so the board never shows part of it.
    if (!made)
        return;
    // The current places of every read or gone key. Entries are erased as read rows claim them, so
    // what is left afterwards are the cards to remove.
    QHash<QString, std::pair<int, int>> shown = model.placesOf(concerned);

    // Nothing changes on the board until every row was looked at.
    std::vector<CardChange> changes;
    const auto decide = [&](std::optional<int> column, KanbanCard card) {
        // Off the board covers both a row with no column and a column number outside the board; a
        // card already on the board then leaves it.
        const bool onBoard = column && *column >= 0 && *column < model.boardColumnCount();
        const auto found = shown.constFind(card.key);
        if (found == shown.cend()) {
            // A spared key that is not on the board is neither added nor held back.
            if (onBoard && !spared.contains(card.key))
                changes.push_back({card.key, -1, -1, *column, std::move(card)});
            return;
        }
        const auto [atColumn, atIndex] = *found;
        shown.erase(found);
        const KanbanCard& current = model.columnCards(atColumn)[atIndex];
        // Expanded and saving belong to the board's card; they are copied so that they survive the
        // replacement and never count as a difference.
        card.expanded = current.expanded;
        card.saving = current.saving;
        if (onBoard && *column == atColumn && sameCard(current, card))
            return;
        if (spared.contains(card.key))
            m_heldBack.insert(card.key);
        else
            changes.push_back({card.key, atColumn, atIndex, onBoard ? *column : -1, std::move(card)});
    };
    for (auto& [column, card] : read)
        decide(column, std::move(card));
    // Cards of gone keys leave the set.
    for (auto left = shown.cbegin(); left != shown.cend(); ++left) {
        // A spared gone key stays on the board until its edit or write ends.
        if (spared.contains(left.key()))
            m_heldBack.insert(left.key());
        else
            changes.push_back({left.key(), left->first, left->second, -1, {}});
    }
    if (changes.empty())
        return;

    // Once a card changes, the counts from the last load no longer describe the board.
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
        // Sorted by descending (column, index). In one column, removing index 5 before 2 keeps 2
        // valid, whereas removing 2 first would shift the card at 5 to 4.
        std::sort(leaving.begin(), leaving.end(), [](const CardChange* a, const CardChange* b) {
            return std::pair(a->fromColumn, a->fromIndex) > std::pair(b->fromColumn, b->fromIndex);
        });
        for (const CardChange* change : leaving)
            model.removeCard(change->fromColumn, change->fromIndex);
        for (CardChange& change : changes) {
            // Arrivals are new cards and cards moving to another column; addArrivingCard decides
            // where they go in it.
            if (change.toColumn >= 0 && change.toColumn != change.fromColumn)
                model.addArrivingCard(change.toColumn, std::move(change.card));
        }
    });
    QStringList changedKeys;
    QStringList goneKeys;
    for (const CardChange& change : changes)
        (change.toColumn < 0 ? goneKeys : changedKeys).append(change.key);
    emit changedElsewhere(changedKeys, goneKeys);
}

void KanbanDatabaseAdapter::releaseHeldBack()
{
    QSet<QString> busy = m_board.keysInEditing();
    busy.unite(m_pendingKeys);
    QStringList due;
    for (auto key = m_heldBack.begin(); key != m_heldBack.end();) {
        // A key still being edited or pending stays held back; any other key is removed and
        // reported so its row is read again.
        if (busy.contains(*key)) {
            ++key;
        } else {
            due.append(*key);
            key = m_heldBack.erase(key);
        }
    }
    if (!due.isEmpty())
        emit heldBackRowsDue(due);
}

} // namespace widgets
