/*
 * Builds the read-only letter grid over a given model, with a white-and-blue banded palette and
 * fixed header sizes. Its vertical header is replaced by a marker column that draws a small
 * triangle at the current row. The marker column repaints whenever the selection model reports a
 * new current row. Double clicks on cells and on either header, and Enter on a valid current cell,
 * all become one dblClickCell signal. That signal uses one-based grid coordinates, with 0 for the
 * header row or the indicator column.
 */
#include "LetterGrid.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>

namespace mail {

namespace {

const QColor bandBlue(0xC7, 0xDA, 0xF0);

// The indicator column: no row numbers, a marker at the current row.
class RowIndicator : public QHeaderView
{
public:
    // Keeps the grid so each paint can ask it for the current row; the header is parented to that
    // grid.
    explicit RowIndicator(QTableView* grid) : QHeaderView(Qt::Vertical, grid), m_grid(grid) {}

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override
    {
        QStyleOptionHeader option;
        initStyleOption(&option);
        option.rect = rect;
        option.section = logicalIndex;
        style()->drawControl(QStyle::CE_Header, &option, painter, this);
        // Only the current row's section gets the marker; every other section shows just the
        // styled header background.
        if (m_grid->currentIndex().row() != logicalIndex)
            return;
        const QPointF middle = QRectF(rect).center();
        // A right-pointing triangle around the section centre: the back corners sit 2 pixels left
        // and 4 up or down, and the tip 3 pixels right, so it fits the 12-pixel column.
        const QPointF marker[] = {middle + QPointF(-2, -4), middle + QPointF(3, 0), middle + QPointF(-2, 4)};
        painter->save();
        // The style leaves the painter clipped to its label.
        painter->setClipRect(rect);
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setBrush(palette().color(QPalette::ButtonText));
        painter->setPen(Qt::NoPen);
        painter->drawPolygon(marker, 3);
        painter->restore();
    }

private:
    QTableView* m_grid;
};

} // namespace

LetterGrid::LetterGrid(QAbstractItemModel* model, QWidget* parent) : QTableView(parent)
{
    setVerticalHeader(new RowIndicator(this));
    setModel(model);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setWordWrap(false);
    setAlternatingRowColors(true);
    // White and blue bands, as on the white tile the grid stands on, and text that reads on both.
    QPalette bands = palette();
    bands.setColor(QPalette::Base, Qt::white);
    bands.setColor(QPalette::AlternateBase, bandBlue);
    bands.setColor(QPalette::Text, Qt::black);
    setPalette(bands);

    horizontalHeader()->setFixedHeight(22);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    verticalHeader()->setFixedWidth(12);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Row height is the font's line height plus 6 pixels; a 16-pixel font gives 22-pixel rows.
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    // Connected after setModel, because setModel installs a new selection model and a connection
    // made earlier would watch the old one.
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, verticalHeader()->viewport(),
            qOverload<>(&QWidget::update));

    connect(this, &QTableView::doubleClicked, this,
            [this](const QModelIndex& cell) { emit dblClickCell(cell.row() + 1, cell.column() + 1); });
    connect(horizontalHeader(), &QHeaderView::sectionDoubleClicked, this,
            [this](int section) { emit dblClickCell(0, section + 1); });
    connect(verticalHeader(), &QHeaderView::sectionDoubleClicked, this,
            [this](int section) { emit dblClickCell(section + 1, 0); });
}

void LetterGrid::keyPressEvent(QKeyEvent* event)
{
    const QModelIndex cell = currentIndex();
    // Enter with no current cell falls through to the base class, as every other key does.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && cell.isValid()) {
        emit dblClickCell(cell.row() + 1, cell.column() + 1);
        return;
    }
    QTableView::keyPressEvent(event);
}

} // namespace mail
