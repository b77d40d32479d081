#pragma once

#include "PaintedIcons.h"

#include <QWidget>

class QLineEdit;
class QToolButton;

namespace widgets {

class KanbanColumnView;
class KanbanModel;

// One column of a kanban board: a header in the column's fill with text that reads on it, buttons that
// collapse it, filter it and sort it, an optional filter box, and its cards.
class KanbanColumn : public QWidget
{
    Q_OBJECT
public:
    static constexpr int headerHeight = 30;

    KanbanColumn(KanbanModel& model, int column, QWidget* parent = nullptr);

    KanbanColumnView* view() const { return m_view; }
    bool isCollapsed() const { return m_collapsed; }
    void setCollapsed(bool collapsed);
    // Sorts by title; each call turns the order round, starting ascending.
    void sortCards();
    QLineEdit* filterBox() const { return m_filter; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QToolButton* headerButton(PaintedIcon icon, const QString& name);

    KanbanModel& m_model;
    const int m_column;
    QWidget* m_header = nullptr;
    QColor m_headerInk; // the header's text, pictures and focus ring
    QToolButton* m_collapseButton = nullptr;
    QToolButton* m_filterButton = nullptr;
    QToolButton* m_sortButton = nullptr;
    QLineEdit* m_filter = nullptr;
    KanbanColumnView* m_view = nullptr;
    bool m_collapsed = false;
    Qt::SortOrder m_nextSort = Qt::AscendingOrder;
};

} // namespace widgets
