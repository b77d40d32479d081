#pragma once

#include <QListView>
#include <QPointer>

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
    ~KanbanColumnView() override;

    using QListView::edit; // the slot that opens the editor of an index
    int column() const { return m_column; }
    KanbanColumnModel* columnModel() const { return m_columnModel; }
    // Rows of the selected cards, in order.
    QList<int> selectedRows() const;

    // The key of the card whose title or text is being edited in place; empty when none is.
    QString editedKey() const;

    // The card at the top of the view and how far it stands from the top, to find it again after cards
    // elsewhere in the column came or went.
    struct Place
    {
        QPersistentModelIndex top;
        int offset = 0;
    };
    Place place() const;
    // Scrolls so that place's card stands where it stood; nothing when that card is gone.
    void restorePlace(const Place& place);

signals:
    // A card became selected (and current) by mouse or keyboard.
    void cardSelected(int column, int row);
    // Left or Right without modifiers: the neighbouring column should take the focus.
    void neighbourRequested(int column, int step);
    // An editor of a card's title or text closed, once its input was written back or dropped.
    void inPlaceEditEnded();

protected:
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
    void startDrag(Qt::DropActions supportedActions) override;
    void keyPressEvent(QKeyEvent* event) override;
    void selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;

private:
    void reportSelected(const QModelIndex& index);

    KanbanColumnModel* m_columnModel;
    QPersistentModelIndex m_reported;
    QPointer<QWidget> m_editor; // the open in-place editor
    QPersistentModelIndex m_edited;
    const int m_column;
};

} // namespace widgets
