#pragma once

#include "KanbanCard.h"

#include <QAbstractListModel>

namespace widgets {

class KanbanModel;

// One column's cards of a board's model as a flat list: the view of one column (and the screen
// reader that reads it) sees rows of cards only. Every change goes to the board's model.
class KanbanColumnModel : public QAbstractListModel
{
    Q_OBJECT
public:
    KanbanColumnModel(KanbanModel& board, int column, QObject* parent = nullptr);

    KanbanModel& board() const { return m_board; }
    int column() const { return m_column; }
    const KanbanCard* card(const QModelIndex& index) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    bool dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                      const QModelIndex& parent) override;
    Qt::DropActions supportedDropActions() const override { return Qt::MoveAction; }
    Qt::DropActions supportedDragActions() const override { return Qt::MoveAction; }

private:
    bool isMine(const QModelIndex& boardParent) const;

    KanbanModel& m_board;
    const int m_column;
};

} // namespace widgets
