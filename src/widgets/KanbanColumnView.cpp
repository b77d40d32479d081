/*
 * A list view of one column's cards, backed by its own KanbanColumnModel over the shared board
 * model. It turns selection and current-index changes into a single cardSelected per card, plain
 * Left or Right into neighbourRequested, and Enter into an in-place edit. It also tracks the open
 * editor so that editedKey and inPlaceEditEnded know when editing ends. Drags carry the model's
 * mime data with a picture of the lead card, and place and restorePlace keep the top card steady
 * while cards elsewhere change.
 */
#include "KanbanColumnView.h"

#include "KanbanCardDelegate.h"
#include "KanbanColumnModel.h"
#include "KanbanModel.h"

#include <QDrag>
#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>
#include <QScrollBar>

namespace widgets {

KanbanColumnView::KanbanColumnView(KanbanModel& model, int column, QWidget* parent)
    : QListView(parent), m_columnModel(new KanbanColumnModel(model, column, this)), m_column(column)
{
    setModel(m_columnModel);
    setItemDelegate(new KanbanCardDelegate(this));

    setSelectionMode(ExtendedSelection);
    setEditTriggers(SelectedClicked | EditKeyPressed);
    // Before the drag-and-drop settings: a static movement turns dragging and dropping off.
    setMovement(Static);
    setDragDropMode(DragDrop);
    setDefaultDropAction(Qt::MoveAction);
    setDropIndicatorShown(true);
    setVerticalScrollMode(ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSpacing(3);
    setMouseTracking(false);
    setAccessibleName(model.columnHeader(column));
}

KanbanColumnView::~KanbanColumnView()
{
    // An editor still open is deleted with the view's children, after this view's members are gone.
    if (m_editor)
        disconnect(m_editor, nullptr, this, nullptr);
}

QList<int> KanbanColumnView::selectedRows() const
{
    QList<int> rows;
    for (const QModelIndex& index : selectionModel()->selectedIndexes())
        rows.append(index.row());
    // selectedIndexes comes in no set order, so picking row 4 and then row 1 gives {1, 4} only
    // after this sort.
    std::sort(rows.begin(), rows.end());
    return rows;
}

QString KanbanColumnView::editedKey() const
{
    return m_editor ? m_edited.data(KanbanModel::KeyRole).toString() : QString();
}

bool KanbanColumnView::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event)
{
    if (!QListView::edit(index, trigger, event))
        return false;
    // Only an editor newly opened here is tracked; asking again for an index whose editor is
    // already open yields the same widget and changes nothing.
    QWidget* editor = indexWidget(index);
    if (editor && editor != m_editor) {
        m_editor = editor;
        m_edited = index;
        // The view deletes an editor once it closed, after its input was written back.
        connect(editor, &QObject::destroyed, this, [this, editor] {
            // A later editor may already stand in its place.
            if (!m_editor || m_editor == editor) {
                m_editor = nullptr;
                m_edited = QPersistentModelIndex();
            }
            emit inPlaceEditEnded();
        });
    }
    return true;
}

KanbanColumnView::Place KanbanColumnView::place() const
{
    // Between two cards lies a gap of the view's spacing.
    const int x = viewport()->width() / 2;
    // With spacing 3 this probes y = 0..7, so when the top pixels show the gap above a card, a
    // lower y still reaches that card.
    for (int y = 0; y <= 2 * spacing() + 1; ++y) {
        const QModelIndex top = indexAt(QPoint(x, y));
        if (top.isValid())
            return {top, visualRect(top).top()};
    }
    return {};
}

void KanbanColumnView::restorePlace(const Place& place)
{
    if (!place.top.isValid())
        return;
    // After rows came or went the layout is still pending, and visualRect would report the old
    // position without this call.
    executeDelayedItemsLayout();
    // Example: a card saved at offset 10 that now lies at 130 because cards were added above it
    // makes the view scroll down by 120, which puts it back at 10.
    const int moved = visualRect(place.top).top() - place.offset;
    if (moved != 0)
        verticalScrollBar()->setValue(verticalScrollBar()->value() + moved);
}

void KanbanColumnView::startDrag(Qt::DropActions)
{
    const QModelIndexList dragged = selectedIndexes();
    QMimeData* data = m_columnModel->mimeData(dragged);
    if (!data)
        return;
    auto* drag = new QDrag(this);
    drag->setMimeData(data);
    const QModelIndex lead = currentIndex().isValid() ? currentIndex() : dragged.first();
    const QRect leadRect = visualRect(lead);
    // The pixmap is sized in device pixels and tagged with the ratio so it stays sharp on
    // high-density screens; the transparent fill leaves whatever the delegate does not paint
    // see-through.
    QPixmap picture(leadRect.size() * devicePixelRatioF());
    picture.setDevicePixelRatio(devicePixelRatioF());
    picture.fill(Qt::transparent);
    {
        QPainter painter(&picture);
        QStyleOptionViewItem option;
        initViewItemOption(&option);
        option.rect = QRect(QPoint(0, 0), leadRect.size());
        itemDelegate()->paint(&painter, option, lead);
    }
    drag->setPixmap(picture);
    // The hot spot is the cursor's offset inside the lead card, so the picture stays under the
    // cursor where it was grabbed.
    drag->setHotSpot(mapFromGlobal(QCursor::pos()) - leadRect.topLeft());
    // The model moves the cards itself when they land, so nothing is removed here afterwards.
    drag->exec(Qt::MoveAction, Qt::MoveAction);
}

void KanbanColumnView::keyPressEvent(QKeyEvent* event)
{
    // Arrow and Enter keys on a numeric keypad carry KeypadModifier, so they count as plain too.
    const bool plain = event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::KeypadModifier;
    if (plain && (event->key() == Qt::Key_Left || event->key() == Qt::Key_Right)) {
        emit neighbourRequested(m_column, event->key() == Qt::Key_Left ? -1 : 1);
        return;
    }
    // Skipped while an editor is open, so Enter never asks for a second edit; in that state the
    // key falls through to the base view.
    if (plain && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        state() != EditingState && currentIndex().isValid()) {
        edit(currentIndex(), EditKeyPressed, event);
        return;
    }
    if ((event->modifiers() & Qt::ControlModifier) &&
        (event->key() == Qt::Key_Left || event->key() == Qt::Key_Right)) {
        event->ignore(); // left to the window's own shortcuts
        return;
    }
    QListView::keyPressEvent(event);
}

void KanbanColumnView::selectionChanged(const QItemSelection& selected, const QItemSelection& deselected)
{
    QListView::selectionChanged(selected, deselected);
    // Forgetting a deselected card lets a later reselection of it be reported again.
    if (deselected.contains(m_reported))
        m_reported = QPersistentModelIndex();
    // Only the current card is reported, so selecting a whole range with Shift reports the single
    // card the cursor lands on.
    if (currentIndex().isValid() && selected.contains(currentIndex()))
        reportSelected(currentIndex());
}

void KanbanColumnView::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    QListView::currentChanged(current, previous);
    // Moving the current index onto a card that is already selected reports it; a card not yet
    // selected waits for selectionChanged.
    if (current.isValid() && selectionModel()->isSelected(current))
        reportSelected(current);
}

// The current index changes before the selection does, so both handlers may see the same card.
void KanbanColumnView::reportSelected(const QModelIndex& index)
{
    if (index == m_reported)
        return;
    m_reported = index;
    emit cardSelected(m_column, index.row());
}

} // namespace widgets
