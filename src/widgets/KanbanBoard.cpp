/*
 * Holds a row of column widgets that all share one card model and joins their views into one
 * board. Each column view reports selections, requests to move to a neighbour and ended edits to
 * the board. The board keeps the selection to one column at a time and moves focus across columns,
 * while changes to cards go to the model.
 */
#include "KanbanBoard.h"

#include "KanbanColumn.h"
#include "KanbanColumnView.h"

#include <QHBoxLayout>

namespace widgets {

KanbanBoard::KanbanBoard(QWidget* parent) : QWidget(parent), m_model(this)
{
    m_layout = new QHBoxLayout(this);
    m_layout->setSpacing(0);
    // Applies the default margins to the new layout.
    setColumnMargins(m_columnMargins);
    connect(&m_model, &KanbanModel::beforeDropItem, this, &KanbanBoard::beforeDropItem);
}

int KanbanBoard::addColumn(const QString& header, const QColor& headerFill)
{
    // The model gets the column first, so the widget is built on a valid index.
    const int index = m_model.addColumn(header, headerFill);
    auto* added = new KanbanColumn(m_model, index, this);
    m_columns.push_back(added);
    // Stretch 1 gives every column an equal share of the width.
    m_layout->addWidget(added, 1);
    setColumnMargins(m_columnMargins);
    connect(added->view(), &KanbanColumnView::cardSelected, this, &KanbanBoard::onCardSelected);
    connect(added->view(), &KanbanColumnView::neighbourRequested, this, &KanbanBoard::focusNeighbour);
    connect(added->view(), &KanbanColumnView::inPlaceEditEnded, this, &KanbanBoard::inPlaceEditEnded);
    return index;
}

KanbanColumnView* KanbanBoard::columnView(int column) const
{
    return m_columns.at(column)->view();
}

void KanbanBoard::setColumnMargins(const QMargins& margins)
{
    m_columnMargins = margins;
    // Neighbouring columns share the gap their side margins make together.
    m_layout->setContentsMargins(margins);
    // E.g. margins of 5 left and 5 right leave 5 pixels at the board's edges and 10 between
    // columns.
    m_layout->setSpacing(margins.left() + margins.right());
}

void KanbanBoard::beginUpdate()
{
    if (m_updateDepth++ == 0)
        setUpdatesEnabled(false);
    // Every begin reaches the model, whatever the nesting.
    m_model.beginUpdate();
}

void KanbanBoard::endUpdate()
{
    // An end without a begin is ignored before it reaches the model.
    if (m_updateDepth == 0)
        return;
    m_model.endUpdate();
    if (--m_updateDepth == 0)
        setUpdatesEnabled(true);
}

bool KanbanBoard::dropCards(int fromColumn, const QList<int>& rows, int toColumn, int toRow)
{
    return m_model.dropCards(fromColumn, rows, toColumn, toRow);
}

bool KanbanBoard::editCard(int column, int row, const QString& title, const QString& text)
{
    return m_model.editCard(column, row, title, text);
}

void KanbanBoard::selectCard(int column, int row)
{
    KanbanColumnView* view = columnView(column);
    view->setFocus();
    // ClearAndSelect replaces the column's selection with that one card; the row is not checked
    // here.
    view->selectionModel()->setCurrentIndex(view->model()->index(row, 0),
                                            QItemSelectionModel::ClearAndSelect);
}

QSet<QString> KanbanBoard::keysInEditing() const
{
    QSet<QString> keys;
    for (const KanbanColumn* column : m_columns) {
        const QString key = column->view()->editedKey();
        // Columns not editing report an empty key; two columns editing the same key give one
        // entry.
        if (!key.isEmpty())
            keys.insert(key);
    }
    return keys;
}

void KanbanBoard::keepPlaces(const std::function<void()>& change)
{
    std::vector<KanbanColumnView::Place> places;
    for (const KanbanColumn* column : m_columns)
        places.push_back(column->view()->place());
    // change must not add or remove columns, since the places are restored by position.
    change();
    for (std::size_t i = 0; i < m_columns.size(); ++i)
        m_columns[i]->view()->restorePlace(places[i]);
}

void KanbanBoard::onCardSelected(int column, int row)
{
    // A selection lives in one column at a time, so a drag never mixes columns.
    for (KanbanColumn* other : m_columns) {
        if (other->view()->column() != column)
            other->view()->clearSelection();
    }
    // A row out of range only clears the other columns and emits nothing.
    if (row >= 0 && row < m_model.cardCount(column))
        emit itemSelected(column, m_model.card(column, row));
}

void KanbanBoard::focusNeighbour(int column, int step)
{
    // Walks left for a negative step and right for a positive one, skipping hidden or empty
    // columns; with no such column the focus stays where it is.
    for (int next = column + step; next >= 0 && next < columnCount(); next += step) {
        KanbanColumnView* view = columnView(next);
        if (!view->isVisible() || m_model.cardCount(next) == 0)
            continue;
        const QModelIndex current = columnView(column)->currentIndex();
        // Keeps the current row where the target has it: row 5 moved into a column of 3 cards
        // selects row 2, and no current row selects row 0.
        const int row = qBound(0, current.isValid() ? current.row() : 0, m_model.cardCount(next) - 1);
        selectCard(next, row);
        return;
    }
}

} // namespace widgets
