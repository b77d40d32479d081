/*
 * Shows one column of the board model as a flat list model: the board's top-level row m_column is
 * the column, and its children are the cards, so list row n is card n of that column. The
 * constructor relays the board's structural and data signals, filtered through isMine, with row
 * numbers unchanged. Reads, edits, flags, drag data and drops are mapped to board indexes with
 * cardIndex or columnIndex and answered by the board, which holds the cards.
 */
#include "KanbanColumnModel.h"

#include "KanbanModel.h"

namespace widgets {

KanbanColumnModel::KanbanColumnModel(KanbanModel& board, int column, QObject* parent)
    : QAbstractListModel(parent), m_board(board), m_column(column)
{
    // Resets are relayed whatever the column, because a board reset invalidates every card index
    // here too.
    connect(&board, &QAbstractItemModel::modelAboutToBeReset, this, &KanbanColumnModel::beginResetModel);
    connect(&board, &QAbstractItemModel::modelReset, this, &KanbanColumnModel::endResetModel);
    // Begin and end go through the same parent test, so each relayed beginInsertRows gets its
    // endInsertRows; first and last stay as they are because a list row equals the card's index in
    // its column.
    connect(&board, &QAbstractItemModel::rowsAboutToBeInserted, this,
            [this](const QModelIndex& parent, int first, int last) {
                if (isMine(parent))
                    beginInsertRows(QModelIndex(), first, last);
            });
    connect(&board, &QAbstractItemModel::rowsInserted, this, [this](const QModelIndex& parent) {
        if (isMine(parent))
            endInsertRows();
    });
    connect(&board, &QAbstractItemModel::rowsAboutToBeRemoved, this,
            [this](const QModelIndex& parent, int first, int last) {
                if (isMine(parent))
                    beginRemoveRows(QModelIndex(), first, last);
            });
    connect(&board, &QAbstractItemModel::rowsRemoved, this, [this](const QModelIndex& parent) {
        if (isMine(parent))
            endRemoveRows();
    });
    connect(&board, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex& topLeft, const QModelIndex& bottomRight, const QList<int>& roles) {
                // Both corners are cards under this column, so board cards 2..4 of it become list
                // rows 2..4.
                if (isMine(topLeft.parent()))
                    emit dataChanged(index(topLeft.row()), index(bottomRight.row()), roles);
            });
    connect(&board, &QAbstractItemModel::layoutAboutToBeChanged, this,
            [this](const QList<QPersistentModelIndex>& parents) {
                // An empty list means the whole board's layout changes, which includes this
                // column; otherwise only a list naming this column's index concerns it.
                if (parents.isEmpty() || parents.contains(m_board.columnIndex(m_column)))
                    emit layoutAboutToBeChanged();
            });
    connect(&board, &QAbstractItemModel::layoutChanged, this,
            [this](const QList<QPersistentModelIndex>& parents) {
                if (parents.isEmpty() || parents.contains(m_board.columnIndex(m_column)))
                    emit layoutChanged();
            });
}

bool KanbanColumnModel::isMine(const QModelIndex& boardParent) const
{
    // Accepts a top-level board index only, that is a column rather than a card, and only this
    // column.
    return boardParent.isValid() && !boardParent.parent().isValid() && boardParent.row() == m_column;
}

const KanbanCard* KanbanColumnModel::card(const QModelIndex& index) const
{
    // Null for an index of another model or a row past the cards, so no reference into the board
    // is taken for a card the column lacks.
    if (!index.isValid() || index.model() != this || index.row() >= rowCount())
        return nullptr;
    return &m_board.card(m_column, index.row());
}

int KanbanColumnModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_board.cardCount(m_column);
}

QVariant KanbanColumnModel::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid))
        return {};
    return m_board.data(m_board.cardIndex(m_column, index.row()), role);
}

bool KanbanColumnModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid))
        return false;
    return m_board.setData(m_board.cardIndex(m_column, index.row()), value, role);
}

Qt::ItemFlags KanbanColumnModel::flags(const QModelIndex& index) const
{
    // The list's empty area takes drops, so a card can land below the last card or in an empty
    // column.
    if (!index.isValid())
        return Qt::ItemIsDropEnabled;
    return m_board.flags(m_board.cardIndex(m_column, index.row()));
}

QStringList KanbanColumnModel::mimeTypes() const
{
    return m_board.mimeTypes();
}

QMimeData* KanbanColumnModel::mimeData(const QModelIndexList& indexes) const
{
    QModelIndexList onBoard;
    for (const QModelIndex& index : indexes)
        onBoard.append(m_board.cardIndex(m_column, index.row()));
    return m_board.mimeData(onBoard);
}

bool KanbanColumnModel::dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int,
                                     const QModelIndex& parent)
{
    // A drop onto a card targets that card on the board; a drop between cards or on empty space
    // targets the column, with row passed on unchanged. The column argument is unused because a
    // list has only one.
    const QModelIndex target =
        parent.isValid() ? m_board.cardIndex(m_column, parent.row()) : m_board.columnIndex(m_column);
    return m_board.dropMimeData(data, action, row, 0, target);
}

} // namespace widgets
