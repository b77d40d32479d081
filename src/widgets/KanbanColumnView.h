#pragma once

#include <QListView>

namespace widgets {

class KanbanColumnModel;
class KanbanModel;

// The cards of one column of a kanban board.
// Cards are dragged with their whole selection and dropped on any column; a click on a selected card
// edits its title or text in place; Enter edits the current card.
class KanbanColumnView : public QListView
{
    Q_OBJECT
public:
    KanbanColumnView(KanbanModel& model, int column, QWidget* parent = nullptr);

    int column() const { return m_column; }
    KanbanColumnModel* columnModel() const { return m_columnModel; }
    // Rows of the selected cards, in order.
    QList<int> selectedRows() const;

signals:
    // A card became selected (and current) by mouse or keyboard.
    void cardSelected(int column, int row);
    // Left or Right without modifiers: the neighbouring column should take the focus.
    void neighbourRequested(int column, int step);

protected:
    void startDrag(Qt::DropActions supportedActions) override;
    void keyPressEvent(QKeyEvent* event) override;
    void selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;

private:
    void reportSelected(const QModelIndex& index);

    KanbanColumnModel* m_columnModel;
    QPersistentModelIndex m_reported;
    const int m_column;
};

} // namespace widgets
