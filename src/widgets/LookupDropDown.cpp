/*
 * Implements the lookup's pop-up: a framed, read-only grid that selects single rows, with a size
 * grip, placed at its anchor and focused when opened. Keys reaching the grid and clicks on its
 * viewport are filtered here to hide the pop-up or to choose a row. Choosing hides the pop-up
 * first and then emits rowChosen, so the owner's handler runs with it closed. Each show and hide
 * tells screen readers that the owner's expanded state changed.
 */
#include "LookupDropDown.h"

#include <QAccessible>
#include <QHeaderView>
#include <QKeyEvent>
#include <QScreen>
#include <QSizeGrip>
#include <QTableView>
#include <QVBoxLayout>

namespace widgets {

LookupDropDown::LookupDropDown(QAbstractItemModel* model, QWidget* owner) : QFrame(owner, Qt::Popup)
{
    setObjectName(QStringLiteral("dropDown"));
    setFrameShape(QFrame::Box);
    // A click outside only closes the drop-down: the owner's button must not open it again.
    setAttribute(Qt::WA_NoMouseReplay);

    m_grid = new QTableView(this);
    m_grid->setObjectName(QStringLiteral("grid"));
    m_grid->setModel(model);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setTabKeyNavigation(false);
    m_grid->verticalHeader()->hide();
    m_grid->horizontalHeader()->setSectionsClickable(false);
    m_grid->horizontalHeader()->setHighlightSections(false);
    // The grid is filtered for keys and its viewport for mouse releases; clicks on rows arrive
    // through clicked.
    m_grid->installEventFilter(this);
    m_grid->viewport()->installEventFilter(this);
    connect(m_grid, &QTableView::clicked, this, [this](const QModelIndex& index) { choose(index.row()); });

    auto* grip = new QSizeGrip(this);
    grip->setAccessibleName(tr("Resize the list"));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->setSpacing(0);
    layout->addWidget(m_grid, 1);
    layout->addWidget(grip, 0, Qt::AlignRight);
}

void LookupDropDown::popUp(const QWidget* anchor, int row)
{
    // The default place is just below the anchor, in global coordinates.
    QPoint place = anchor->mapToGlobal(QPoint(0, anchor->height()));
    if (const QScreen* screen = anchor->screen()) {
        const QRect available = screen->availableGeometry();
        // When the pop-up would pass the screen's bottom, it goes above the anchor instead, with
        // its bottom at the anchor's top.
        if (place.y() + height() > available.bottom())
            place.setY(anchor->mapToGlobal(QPoint(0, 0)).y() - height());
        // The upper bound never falls below the left edge, because std::clamp needs low ≤ high: on
        // a screen from 0 to 1919, a pop-up 2000 wide gets max(0, -81) = 0, so x = 0.
        place.setX(
            std::clamp(place.x(), available.left(), std::max(available.left(), available.right() - width())));
    }
    move(place);
    // With row -1 the grid keeps the current index it had.
    if (row >= 0) {
        const QModelIndex current = m_grid->model()->index(row, 0);
        m_grid->setCurrentIndex(current);
        m_grid->scrollTo(current);
    }
    show();
    // Focus moves after show, so the filtered keys reach the grid.
    m_grid->setFocus(Qt::PopupFocusReason);
}

bool LookupDropDown::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_grid && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        switch (key->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            choose(m_grid->currentIndex().row());
            return true;
        case Qt::Key_Escape:
        case Qt::Key_F4:
            hide();
            return true;
        case Qt::Key_Up:
        case Qt::Key_Down:
            // Only Alt with an arrow closes the pop-up; plain arrows go on to the grid and move
            // the current row.
            if (key->modifiers().testFlag(Qt::AltModifier)) {
                hide();
                return true;
            }
            break;
        default:
            break;
        }
    }
    // A click in a grid without rows is a choice of no row, which the owner reports.
    if (watched == m_grid->viewport() && event->type() == QEvent::MouseButtonRelease &&
        m_grid->model()->rowCount() == 0) {
        choose(-1);
        return true;
    }
    return QFrame::eventFilter(watched, event);
}

void LookupDropDown::showEvent(QShowEvent* event)
{
    QFrame::showEvent(event);
    reportOwnerExpansion();
}

void LookupDropDown::hideEvent(QHideEvent* event)
{
    QFrame::hideEvent(event);
    reportOwnerExpansion();
}

void LookupDropDown::reportOwnerExpansion()
{
    QAccessible::State changed;
    changed.expanded = true;
    changed.collapsed = true;
    // Both flags are marked as changed; a screen reader then reads their values from the owner's
    // interface.
    QAccessibleStateChangeEvent event(parentWidget(), changed);
    QAccessible::updateAccessibility(&event);
}

void LookupDropDown::choose(int row)
{
    hide();
    emit rowChosen(row);
}

} // namespace widgets
