#pragma once

#include "KanbanCard.h"
#include "KanbanModel.h"

#include <QMargins>
#include <QSet>
#include <QWidget>

#include <functional>
#include <vector>

class QHBoxLayout;

namespace widgets {

class KanbanColumn;
class KanbanColumnView;

// A kanban board: columns side by side, each with its cards. One model holds every card; each
// column paints its cards through one delegate, so a board of any size holds no widget per card.
class KanbanBoard : public QWidget
{
    Q_OBJECT
public:
    explicit KanbanBoard(QWidget* parent = nullptr);

    KanbanModel& model() { return m_model; }
    const KanbanModel& model() const { return m_model; }

    int addColumn(const QString& header, const QColor& headerFill);
    int columnCount() const { return m_model.boardColumnCount(); }
    KanbanColumn* column(int column) const { return m_columns.at(column); }
    KanbanColumnView* columnView(int column) const;
    // Space around each column; the top margin leaves room for a title above the columns.
    void setColumnMargins(const QMargins& margins);

    // Repaint stays suspended between the two, and the cards' changes reach the views as one.
    void beginUpdate();
    void endUpdate();

    // The entries through which every drop and every in-place edit passes.
    bool dropCards(int fromColumn, const QList<int>& rows, int toColumn, int toRow);
    bool editCard(int column, int row, const QString& title, const QString& text);

    // Makes the card current and the only one selected, as a click would.
    void selectCard(int column, int row);

    // Keys of the cards being edited in place.
    QSet<QString> keysInEditing() const;
    // Runs change, then scrolls each column so that the card at its top stands where it stood.
    void keepPlaces(const std::function<void()>& change);

signals:
    void itemSelected(int column, const widgets::KanbanCard& card);
    void beforeDropItem(widgets::KanbanDropEvent* event);
    // An in-place editor of a card closed.
    void inPlaceEditEnded();

private:
    void onCardSelected(int column, int row);
    void focusNeighbour(int column, int step);

    KanbanModel m_model;
    QHBoxLayout* m_layout = nullptr;
    std::vector<KanbanColumn*> m_columns;
    QMargins m_columnMargins{10, 50, 10, 10};
    int m_updateDepth = 0;
};

} // namespace widgets
