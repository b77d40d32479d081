/*
 * Holds a kanban board as a two-level item model: the root's rows are columns, and each card index
 * carries its column number as internal id, while column indexes carry columnId. Each column
 * stores all its cards, and while a filter is set, shown lists the ascending storage indexes of
 * those it shows; rows count shown cards, and storageIndex maps a row back. Drops and put-backs
 * use takeCard and insertCard, which announce only the row touched, while beginUpdate/endUpdate
 * and replaceAllCards announce one reset and advance m_generation. Drags carry keys and that
 * generation; dropMimeData turns them into rows for dropCards, which emits cardMoved and
 * dropCompleted, and editCard emits cardEdited.
 */
#include "KanbanModel.h"

#include <QDataStream>
#include <QIODevice>
#include <QMimeData>

#include <algorithm>
#include <utility>

namespace widgets {

namespace {

// Internal id of a column index; a card index carries its non-negative column number, which stays
// below this value.
constexpr quintptr columnId = ~quintptr(0);
const QString cardsMimeType = QStringLiteral("application/x-velora-kanban-cards");

// A column's order by title, without regard to case.
bool sortsBefore(const KanbanCard& a, const KanbanCard& b, Qt::SortOrder order)
{
    // Equal titles sort neither way, so stable_sort keeps them in order and addArrivingCard places
    // a newcomer after them.
    const int compared = a.title.compare(b.title, Qt::CaseInsensitive);
    return order == Qt::AscendingOrder ? compared < 0 : compared > 0;
}

// What a card's height depends on, as KanbanCardDelegate lays it out.
bool sameHeight(const KanbanCard& a, const KanbanCard& b)
{
    // Expansion counts only with non-empty text, so expanding a card without text does not change
    // its height.
    return (a.expanded && !a.text.isEmpty()) == (b.expanded && !b.text.isEmpty()) &&
           a.picture.isNull() == b.picture.isNull() && a.markerSize == b.markerSize &&
           a.expandable == b.expandable;
}

} // namespace

KanbanModel::KanbanModel(QObject* parent) : QAbstractItemModel(parent) {}

quint32 KanbanModel::hashOfKey(const QString& key)
{
    // Cut to 32 bits; placesOf compares these first and the full key only on a hash match.
    return quint32(qHash(key));
}

int KanbanModel::addColumn(const QString& header, const QColor& headerFill)
{
    const int column = int(m_columns.size());
    beginInsertRows(QModelIndex(), column, column);
    m_columns.push_back(Column{header, headerFill, {}, {}, {}, {}});
    endInsertRows();
    return column;
}

QModelIndex KanbanModel::columnIndex(int column) const
{
    return index(column, 0);
}

QModelIndex KanbanModel::cardIndex(int column, int row) const
{
    return index(row, 0, columnIndex(column));
}

void KanbanModel::beginUpdate()
{
    // Only the outermost beginUpdate starts the reset; nested pairs just count depth.
    if (m_updateDepth++ == 0)
        beginResetModel();
}

void KanbanModel::endUpdate()
{
    // An unmatched endUpdate is ignored, and inner ones only lower the depth.
    if (m_updateDepth == 0 || --m_updateDepth > 0)
        return;
    // addCard leaves shown alone inside a batch, so every filter is applied here before views hear
    // of the reset.
    for (Column& column : m_columns)
        rebuildShown(column);
    // A new generation makes dropMimeData refuse any drag begun before this batch.
    ++m_generation;
    endResetModel();
}

void KanbanModel::clearCards()
{
    beginUpdate();
    for (Column& column : m_columns) {
        column.cards.clear();
        column.shown.clear();
        // Filters stay, but the sort order is forgotten, so arriving cards go last again.
        column.sortedBy.reset();
    }
    endUpdate();
}

void KanbanModel::addCard(int column, KanbanCard card)
{
    if (column < 0 || column >= boardColumnCount())
        return;
    // keyHash and saving are set here whatever the caller passed.
    card.keyHash = hashOfKey(card.key);
    card.saving = m_savingKeys.contains(card.key);
    if (m_updateDepth > 0) {
        m_columns[column].cards.push_back(std::move(card));
        return;
    }
    Column& c = m_columns[column];
    const int index = int(c.cards.size());
    // A card the filter hides is stored with no row announced.
    if (!c.filter.isEmpty() && !matchesFilter(c, card)) {
        c.cards.push_back(std::move(card));
        return;
    }
    // The card goes last, so its row is the shown count before it, and appending its index keeps
    // shown ascending.
    const int row = cardCount(column);
    beginInsertRows(columnIndex(column), row, row);
    c.cards.push_back(std::move(card));
    if (!c.filter.isEmpty())
        c.shown.push_back(index);
    endInsertRows();
}

std::vector<std::vector<KanbanCard>>
KanbanModel::replaceAllCards(std::vector<std::vector<KanbanCard>> columns)
{
    // Extra entries are dropped and missing ones become empty, so the result has one entry per
    // board column.
    columns.resize(m_columns.size());
    beginUpdate();
    for (std::size_t column = 0; column < m_columns.size(); ++column) {
        Column& c = m_columns[column];
        // Swapped in, not copied; keyHash must already be set, since placesOf searches by it.
        std::swap(c.cards, columns[column]);
        c.sortedBy.reset();
    }
    // The few cards being saved keep their mark; no other card is touched.
    for (const auto& [column, index] : placesOf(m_savingKeys))
        m_columns[column].cards[index].saving = true;
    endUpdate();
    return columns;
}

void KanbanModel::setSavingKeys(const QSet<QString>& keys)
{
    if (keys == m_savingKeys)
        return;
    // Old and new keys are both visited, so cards losing the mark update as well as those gaining
    // it.
    QSet<QString> touched = keys;
    touched.unite(m_savingKeys);
    m_savingKeys = keys;
    const QHash<QString, std::pair<int, int>> places = placesOf(touched);
    for (auto place = places.cbegin(); place != places.cend(); ++place) {
        Column& c = m_columns[place->first];
        c.cards[place->second].saving = keys.contains(place.key());
        // shown is ascending, so a binary search finds the row; a hidden card gets no dataChanged.
        const auto shownAt = std::lower_bound(c.shown.cbegin(), c.shown.cend(), place->second);
        if (!c.filter.isEmpty() && (shownAt == c.shown.cend() || *shownAt != place->second))
            continue;
        const int row = int(c.filter.isEmpty() ? place->second : shownAt - c.shown.cbegin());
        const QModelIndex changed = cardIndex(place->first, row);
        emit dataChanged(changed, changed);
    }
}

int KanbanModel::cardCount(int column) const
{
    const Column& c = m_columns.at(column);
    // With no filter, shown stays empty and every stored card is a row.
    return int(c.filter.isEmpty() ? c.cards.size() : c.shown.size());
}

int KanbanModel::storageIndex(int column, int row) const
{
    const Column& c = m_columns.at(column);
    return c.filter.isEmpty() ? row : c.shown.at(row);
}

const KanbanCard& KanbanModel::card(int column, int row) const
{
    return m_columns.at(column).cards.at(storageIndex(column, row));
}

const KanbanCard* KanbanModel::card(const QModelIndex& index) const
{
    // Rejects invalid, column and other models' indexes; a card index's internal id is its column.
    if (!index.isValid() || isColumnIndex(index) || index.model() != this)
        return nullptr;
    return &card(int(index.internalId()), index.row());
}

int KanbanModel::totalCardCount() const
{
    int total = 0;
    for (const Column& column : m_columns)
        total += int(column.cards.size());
    return total;
}

bool KanbanModel::matchesFilter(const Column& column, const KanbanCard& card) const
{
    return card.title.contains(column.filter, Qt::CaseInsensitive) ||
           card.text.contains(column.filter, Qt::CaseInsensitive);
}

void KanbanModel::rebuildShown(Column& column)
{
    // Rebuilt in storage order, which keeps shown ascending for the binary searches elsewhere.
    column.shown.clear();
    if (column.filter.isEmpty())
        return;
    for (int i = 0; i < int(column.cards.size()); ++i) {
        if (matchesFilter(column, column.cards[i]))
            column.shown.push_back(i);
    }
}

template <typename Change> void KanbanModel::changeColumn(int column, Change&& change)
{
    const QModelIndex parent = columnIndex(column);
    Column& c = m_columns[column];
    // Counted with the old filter, before the change.
    const int before = cardCount(column);
    if (before > 0)
        beginRemoveRows(parent, 0, before - 1);
    // Between endRemoveRows and beginInsertRows the column holds no cards, matching the zero rows
    // views were told of.
    std::vector<KanbanCard> cards = std::move(c.cards);
    c.cards.clear();
    c.shown.clear();
    if (before > 0)
        endRemoveRows();

    // change works on the moved-out vector and may rewrite c.filter itself.
    change(cards, c.filter);
    Column changed{c.header, c.headerFill, std::move(cards), c.filter, {}, c.sortedBy};
    rebuildShown(changed);
    // Inserted rows follow the new filter: 10 cards unfiltered, 3 matching a new filter, remove 10
    // rows and insert 3.
    const int after = int(changed.filter.isEmpty() ? changed.cards.size() : changed.shown.size());
    if (after > 0)
        beginInsertRows(parent, 0, after - 1);
    c = std::move(changed);
    if (after > 0)
        endInsertRows();
}

void KanbanModel::setFilter(int column, const QString& text)
{
    if (column < 0 || column >= boardColumnCount() || m_columns[column].filter == text)
        return;
    changeColumn(column, [&](std::vector<KanbanCard>&, QString& filter) { filter = text; });
}

void KanbanModel::sortColumn(int column, Qt::SortOrder order)
{
    if (column < 0 || column >= boardColumnCount())
        return;
    changeColumn(column, [order](std::vector<KanbanCard>& cards, QString&) {
        std::stable_sort(cards.begin(), cards.end(), [order](const KanbanCard& a, const KanbanCard& b) {
            return sortsBefore(a, b, order);
        });
    });
    // Recorded after sorting, so addArrivingCard follows this order until clearCards or
    // replaceAllCards resets it.
    m_columns[column].sortedBy = order;
}

QHash<QString, std::pair<int, int>> KanbanModel::placesOf(const QSet<QString>& keys) const
{
    if (keys.isEmpty())
        return {};
    // Sorting the hashes once lets each card cost one binary search; a hash match is then
    // confirmed against the key set. A key found twice keeps its last place.
    std::vector<quint32> hashes;
    for (const QString& key : keys)
        hashes.push_back(hashOfKey(key));
    std::sort(hashes.begin(), hashes.end());
    QHash<QString, std::pair<int, int>> places;
    for (int column = 0; column < boardColumnCount(); ++column) {
        const std::vector<KanbanCard>& cards = m_columns[column].cards;
        for (int index = 0; index < int(cards.size()); ++index) {
            if (std::binary_search(hashes.cbegin(), hashes.cend(), cards[index].keyHash) &&
                keys.contains(cards[index].key))
                places.insert(cards[index].key, {column, index});
        }
    }
    return places;
}

int KanbanModel::indexOfKey(int column, const QString& key) const
{
    // Searches all stored cards, hidden ones included.
    const std::vector<KanbanCard>& cards = m_columns.at(column).cards;
    const auto found =
        std::find_if(cards.cbegin(), cards.cend(), [&](const KanbanCard& card) { return card.key == key; });
    return found == cards.cend() ? -1 : int(found - cards.cbegin());
}

void KanbanModel::replaceCard(int column, int index, KanbanCard card)
{
    card.keyHash = hashOfKey(card.key);
    card.saving = m_savingKeys.contains(card.key);
    Column& c = m_columns[column];
    // row is the card's row when shown, otherwise where it would be inserted among the shown rows.
    const auto shownAt = std::lower_bound(c.shown.cbegin(), c.shown.cend(), index);
    const int row = int(c.filter.isEmpty() ? index : shownAt - c.shown.cbegin());
    // Four cases: still shown updates in place, no longer shown removes the row, newly shown
    // inserts it, and hidden both times announces nothing.
    const bool wasShown = c.filter.isEmpty() || (shownAt != c.shown.cend() && *shownAt == index);
    const bool nowShown = c.filter.isEmpty() || matchesFilter(c, card);
    const QModelIndex parent = columnIndex(column);
    if (wasShown && nowShown) {
        // Tested against the old card before it is replaced; a new height also lays the column out
        // again.
        const bool resized = !sameHeight(c.cards[index], card);
        c.cards[index] = std::move(card);
        const QModelIndex changed = cardIndex(column, row);
        emit dataChanged(changed, changed);
        if (resized) {
            emit layoutAboutToBeChanged({parent}, QAbstractItemModel::VerticalSortHint);
            emit layoutChanged({parent}, QAbstractItemModel::VerticalSortHint);
        }
    } else if (wasShown) {
        beginRemoveRows(parent, row, row);
        c.cards[index] = std::move(card);
        // Rebuilt inside the remove pair, so views read the new state when it ends.
        rebuildShown(c);
        endRemoveRows();
    } else if (nowShown) {
        beginInsertRows(parent, row, row);
        c.cards[index] = std::move(card);
        rebuildShown(c);
        endInsertRows();
    } else {
        c.cards[index] = std::move(card);
    }
}

void KanbanModel::removeCard(int column, int index)
{
    takeCard(column, index);
}

void KanbanModel::addArrivingCard(int column, KanbanCard card)
{
    card.keyHash = hashOfKey(card.key);
    card.saving = m_savingKeys.contains(card.key);
    const Column& c = m_columns[column];
    // Unsorted columns take the card last.
    auto place = c.cards.cend();
    if (c.sortedBy) {
        const Qt::SortOrder order = *c.sortedBy;
        // The card goes before the first card it sorts before, so after equal titles. Example,
        // ascending a, c with b arriving: it stops at c, index 1.
        place = std::find_if(c.cards.cbegin(), c.cards.cend(),
                             [&](const KanbanCard& other) { return sortsBefore(card, other, order); });
    }
    insertCard(column, int(place - c.cards.cbegin()), std::move(card));
}

bool KanbanModel::dropCards(int fromColumn, QList<int> rows, int toColumn, int toRow)
{
    if (fromColumn < 0 || fromColumn >= boardColumnCount() || toColumn < 0 || toColumn >= boardColumnCount())
        return false;
    const int fromCount = cardCount(fromColumn);
    // Rows are shown rows; any outside them refuses the drop, and duplicates count once.
    if (std::any_of(rows.cbegin(), rows.cend(), [&](int row) { return row < 0 || row >= fromCount; }))
        return false;
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    if (rows.isEmpty())
        return false;

    // A toRow outside the target's rows means the end of the column.
    const bool toEnd = toRow < 0 || toRow >= cardCount(toColumn);
    KanbanDropEvent event{fromColumn,
                          toColumn,
                          columnHeader(fromColumn),
                          columnHeader(toColumn),
                          &card(fromColumn, rows.first()),
                          toEnd ? nullptr : &card(toColumn, toRow)};
    emit beforeDropItem(&event);
    if (!event.canDrop)
        return false;

    // From here on, places are storage indexes among all cards, hidden ones included.
    int insertAt = toEnd ? int(m_columns[toColumn].cards.size()) : storageIndex(toColumn, toRow);
    std::vector<KanbanCard> moving;
    std::vector<int> origins; // each card's place among the cards that stay
    // Taking rows from the last up leaves each earlier row's storage index unchanged.
    for (auto row = rows.crbegin(); row != rows.crend(); ++row) {
        const int stored = storageIndex(fromColumn, *row);
        // Subtracting the selected rows above gives the place among cards that stay: rows 1 and 3
        // of cards 0-4 give origins 1 and 2, since 0, 2 and 4 stay.
        origins.insert(origins.begin(), stored - int(rows.crend() - row - 1));
        moving.insert(moving.begin(), takeCard(fromColumn, stored));
        // In one column each removed card above the target moves the insertion point up: rows 1
        // and 3 dropped before card 4 leave insertAt 2, giving 0, 2, 1, 3, 4.
        if (fromColumn == toColumn && stored < insertAt)
            --insertAt;
    }

    // Handlers may change the board again, so they hear of the move once it is complete.
    std::vector<KanbanCard> moved;
    for (KanbanCard& card : moving) {
        insertCard(toColumn, insertAt, std::move(card));
        // Copies, so handlers that change the board cannot alter what later signals carry.
        moved.push_back(m_columns[toColumn].cards[insertAt]);
        ++insertAt;
    }
    // Last first: a card put back at its place then lands before those put back earlier.
    for (auto i = moved.size(); i-- > 0;)
        emit cardMoved(moved[i], fromColumn, toColumn, origins[i]);
    emit dropCompleted();
    return true;
}

KanbanCard KanbanModel::takeCard(int column, int index)
{
    Column& from = m_columns[column];
    // A card the filter hides is removed with no row announced.
    const auto shownAt = std::find(from.shown.cbegin(), from.shown.cend(), index);
    const bool shown = from.filter.isEmpty() || shownAt != from.shown.cend();
    const int row = int(from.filter.isEmpty() ? index : shownAt - from.shown.cbegin());
    if (shown)
        beginRemoveRows(columnIndex(column), row, row);
    KanbanCard taken = std::move(from.cards[index]);
    from.cards.erase(from.cards.begin() + index);
    // Rebuilt before endRemoveRows, so later shown rows shift as views are told.
    rebuildShown(from);
    if (shown)
        endRemoveRows();
    return taken;
}

void KanbanModel::insertCard(int column, int index, KanbanCard card)
{
    Column& to = m_columns[column];
    // An index past the end appends, and a negative one puts the card first.
    index = std::clamp(index, 0, int(to.cards.size()));
    const bool shown = to.filter.isEmpty() || matchesFilter(to, card);
    // Counted before the insert: the number of shown cards stored before index.
    const int row = int(to.filter.isEmpty() ? index
                                            : std::lower_bound(to.shown.cbegin(), to.shown.cend(), index) -
                                                  to.shown.cbegin());
    if (shown)
        beginInsertRows(columnIndex(column), row, row);
    to.cards.insert(to.cards.begin() + index, std::move(card));
    rebuildShown(to);
    if (shown)
        endInsertRows();
}

bool KanbanModel::putBack(const QString& key, int column, int toColumn, int toIndex, const QString& title,
                          const QString& text)
{
    if (column < 0 || column >= boardColumnCount() || toColumn < 0 || toColumn >= boardColumnCount())
        return false;
    // Searches all the column's cards, so a card the filter hides is put back too.
    const std::vector<KanbanCard>& cards = m_columns[column].cards;
    const auto found =
        std::find_if(cards.cbegin(), cards.cend(), [&](const KanbanCard& card) { return card.key == key; });
    if (found == cards.cend())
        return false;
    const int index = int(found - cards.cbegin());
    KanbanCard card = takeCard(column, index);
    // Title and text are restored for a move as for an edit; no cardMoved or cardEdited is emitted
    // here.
    card.title = title;
    card.text = text;
    // An edit stays where it stands; a move, within its column too, goes back to where it was.
    insertCard(toColumn, column == toColumn && toIndex < 0 ? index : toIndex, std::move(card));
    return true;
}

bool KanbanModel::editCard(int column, int row, const QString& title, const QString& text)
{
    if (column < 0 || column >= boardColumnCount() || row < 0 || row >= cardCount(column))
        return false;
    KanbanCard& edited = m_columns[column].cards[storageIndex(column, row)];
    // The old title and text travel with cardEdited so the edit can be taken back.
    const QString titleBefore = std::exchange(edited.title, title);
    const QString textBefore = std::exchange(edited.text, text);
    const QModelIndex changed = cardIndex(column, row);
    emit dataChanged(changed, changed);
    emit cardEdited(edited, column, titleBefore, textBefore);
    return true;
}

void KanbanModel::setExpanded(int column, int row, bool expanded)
{
    if (column < 0 || column >= boardColumnCount() || row < 0 || row >= cardCount(column))
        return;
    KanbanCard& changed = m_columns[column].cards[storageIndex(column, row)];
    // Cards that cannot expand, or already stand so, announce nothing.
    if (changed.expanded == expanded || !changed.expandable)
        return;
    changed.expanded = expanded;
    // A new height: the views lay the column out again.
    emit layoutAboutToBeChanged({columnIndex(column)}, QAbstractItemModel::VerticalSortHint);
    emit layoutChanged({columnIndex(column)}, QAbstractItemModel::VerticalSortHint);
}

bool KanbanModel::isColumnIndex(const QModelIndex& index) const
{
    return index.internalId() == columnId;
}

QModelIndex KanbanModel::index(int row, int column, const QModelIndex& parent) const
{
    // One view column only; any other column or a negative row is invalid.
    if (column != 0 || row < 0)
        return {};
    if (!parent.isValid())
        return row < boardColumnCount() ? createIndex(row, 0, columnId) : QModelIndex();
    // Cards have no children, and card rows stop at the shown count.
    if (!isColumnIndex(parent) || row >= cardCount(parent.row()))
        return {};
    return createIndex(row, 0, quintptr(parent.row()));
}

QModelIndex KanbanModel::parent(const QModelIndex& child) const
{
    if (!child.isValid() || isColumnIndex(child))
        return {};
    // A card's parent is the column row named by its internal id.
    return createIndex(int(child.internalId()), 0, columnId);
}

int KanbanModel::rowCount(const QModelIndex& parent) const
{
    if (!parent.isValid())
        return boardColumnCount();
    return isColumnIndex(parent) ? cardCount(parent.row()) : 0;
}

int KanbanModel::columnCount(const QModelIndex& parent) const
{
    // Root and columns have one column, cards none.
    return parent.isValid() && !isColumnIndex(parent) ? 0 : 1;
}

QVariant KanbanModel::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid))
        return {};
    if (isColumnIndex(index)) {
        const Column& column = m_columns.at(index.row());
        if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
            return column.header;
        if (role == Qt::BackgroundRole)
            return column.headerFill;
        return {};
    }
    const KanbanCard& shown = card(int(index.internalId()), index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return shown.title;
    case Qt::ToolTipRole:
        return shown.text;
    case Qt::AccessibleDescriptionRole:
        // The saving mark reaches only the description assistive tools read.
        return shown.saving ? shown.text + QStringLiteral(" (being saved)") : shown.text;
    case Qt::EditRole:
        // The same two-entry list setData takes back.
        return QStringList{shown.title, shown.text};
    case KeyRole:
        return shown.key;
    default:
        return {};
    }
}

bool KanbanModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    const QStringList titleAndText = value.toStringList();
    // Only an EditRole list of exactly title and text on a card is taken; editCard then emits
    // cardEdited.
    if (role != Qt::EditRole || titleAndText.size() != 2 || !card(index))
        return false;
    return editCard(int(index.internalId()), index.row(), titleAndText.at(0), titleAndText.at(1));
}

Qt::ItemFlags KanbanModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    if (isColumnIndex(index))
        return Qt::ItemIsEnabled | Qt::ItemIsDropEnabled;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsDragEnabled |
           Qt::ItemNeverHasChildren;
}

QStringList KanbanModel::mimeTypes() const
{
    return {cardsMimeType};
}

QMimeData* KanbanModel::mimeData(const QModelIndexList& indexes) const
{
    QStringList keys;
    int column = -1;
    // The first card's column is kept; cards of other columns in the selection are left out of the
    // drag.
    for (const QModelIndex& index : indexes) {
        const KanbanCard* dragged = card(index);
        if (!dragged)
            continue;
        if (column >= 0 && int(index.internalId()) != column)
            continue; // a drag carries the cards of one column
        column = int(index.internalId());
        keys.append(dragged->key);
    }
    if (keys.isEmpty())
        return nullptr;
    // By key: cards changed elsewhere during the drag may stand in other rows when it lands.
    QByteArray encoded;
    QDataStream stream(&encoded, QIODevice::WriteOnly);
    // Read back in this order by dropMimeData.
    stream << m_generation << column << keys;
    auto* mime = new QMimeData;
    mime->setData(cardsMimeType, encoded);
    return mime;
}

bool KanbanModel::dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int,
                               const QModelIndex& parent)
{
    // Only moves in this model's format onto a column or a card are taken.
    if (!data || action != Qt::MoveAction || !data->hasFormat(cardsMimeType) || !parent.isValid())
        return false;
    QDataStream stream(data->data(cardsMimeType));
    quint64 generation = 0;
    int fromColumn = -1;
    QStringList keys;
    stream >> generation >> fromColumn >> keys;
    // A broken payload or a drag begun before the last batch is refused without dropOutdated.
    if (stream.status() != QDataStream::Ok || generation != m_generation || fromColumn < 0 ||
        fromColumn >= boardColumnCount())
        return false;
    QList<int> rows;
    for (const QString& key : std::as_const(keys)) {
        // Each key is sought among the column's shown rows; a card removed, moved or filtered out
        // since the drag began ends it with dropOutdated.
        int row = 0;
        while (row < cardCount(fromColumn) && card(fromColumn, row).key != key)
            ++row;
        if (row == cardCount(fromColumn)) {
            emit dropOutdated();
            return false;
        }
        rows.append(row);
    }
    // Onto a card, the cards go before it in its column; onto a column, before row, where -1
    // reaches dropCards as the end.
    const bool ontoCard = !isColumnIndex(parent);
    const int toColumn = ontoCard ? int(parent.internalId()) : parent.row();
    return dropCards(fromColumn, rows, toColumn, ontoCard ? parent.row() : row);
}

} // namespace widgets
