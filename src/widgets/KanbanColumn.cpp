/*
 * Builds one board column, stacking a header bar, a filter box that starts hidden and a
 * KanbanColumnView, all working on the shared KanbanModel by column number. The header takes the
 * model's fill for this column, and its text, icons and focus ring use one ink colour picked to
 * read on that fill. Typing in the filter box sets the model's filter for this column, and each
 * click of sort reverses the order. Collapsing shrinks the column to a narrow strip that paints
 * its header name along its length.
 */
#include "KanbanColumn.h"

#include "FocusMark.h"
#include "KanbanColumnView.h"
#include "KanbanModel.h"
#include "PaintedIcons.h"

#include "platformgui/ReadableColors.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

namespace widgets {

namespace {

// The width of a collapsed column, used as both its minimum and its maximum.
constexpr int collapsedWidth = 34;
// Room beside the header's buttons for the focus ring.
constexpr int ringRoom = FocusMark::gap + FocusMark::ringWidth + 1;
constexpr int headerIndent = 8;

} // namespace

KanbanColumn::KanbanColumn(KanbanModel& model, int column, QWidget* parent)
    : QWidget(parent), m_model(model), m_column(column)
{
    const QString header = model.columnHeader(column);
    setObjectName(QStringLiteral("column ") + header);

    m_header = new QWidget(this);
    m_header->setFixedHeight(headerHeight);
    m_header->setAutoFillBackground(true);
    const QColor headerFill = model.columnHeaderFill(column);
    // The ink is set before any button is made, because headerButton paints the icons in it.
    m_headerInk = platform::readableTextColor(headerFill, Qt::white);
    QPalette headerPalette = m_header->palette();
    headerPalette.setColor(QPalette::Window, headerFill);
    headerPalette.setColor(QPalette::Button, headerFill); // what a button under the pointer is drawn in
    headerPalette.setColor(QPalette::WindowText, m_headerInk);
    headerPalette.setColor(QPalette::ButtonText, m_headerInk);
    m_header->setPalette(headerPalette);

    auto* title = new QLabel(header, m_header);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    // Made in their order on screen, which Tab follows.
    m_filterButton = headerButton(PaintedIcon::Filter, tr("Filter %1").arg(header));
    m_filterButton->setCheckable(true);
    m_sortButton = headerButton(PaintedIcon::Sort, tr("Sort %1").arg(header));
    m_collapseButton = headerButton(PaintedIcon::CollapseLeft, tr("Collapse %1").arg(header));

    auto* headerLayout = new QHBoxLayout(m_header);
    // The right margin leaves room for the focus ring beside the last button.
    headerLayout->setContentsMargins(headerIndent, 0, ringRoom, 0);
    headerLayout->setSpacing(0);
    headerLayout->addWidget(title, 1);
    headerLayout->addWidget(m_filterButton);
    headerLayout->addWidget(m_sortButton);
    headerLayout->addWidget(m_collapseButton);
    // The style's focus frame is lost on the header's fill; the ring takes the header's ink.
    new FocusMark(m_header, m_headerInk);

    m_filter = new QLineEdit(this);
    m_filter->setPlaceholderText(tr("Filter cards"));
    m_filter->setAccessibleName(tr("Filter %1").arg(header));
    m_filter->setClearButtonEnabled(true);
    QPalette filterPalette = m_filter->palette();
    // The placeholder colour is derived from the box's own base and text colours, so the hint
    // reads on the box.
    filterPalette.setColor(QPalette::PlaceholderText,
                           platform::readableHintColor(filterPalette.color(QPalette::Base),
                                                       filterPalette.color(QPalette::Text)));
    m_filter->setPalette(filterPalette);
    m_filter->hide();

    m_view = new KanbanColumnView(model, column, this);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_header);
    layout->addWidget(m_filter);
    layout->addWidget(m_view, 1);

    connect(m_collapseButton, &QToolButton::clicked, this, [this] { setCollapsed(!m_collapsed); });
    connect(m_sortButton, &QToolButton::clicked, this, &KanbanColumn::sortCards);
    // Unchecking clears the box, whose textChanged then clears this column's filter in the model,
    // and focus returns to the cards.
    connect(m_filterButton, &QToolButton::toggled, this, [this](bool on) {
        m_filter->setVisible(on);
        if (on) {
            m_filter->setFocus();
        } else {
            m_filter->clear();
            m_view->setFocus();
        }
    });
    // The model is refiltered on every change of the text.
    connect(m_filter, &QLineEdit::textChanged, this,
            [this](const QString& text) { m_model.setFilter(m_column, text); });
}

// Each button is 24 px square inside the 30 px header. Tab focus only means a click on a button
// leaves the keyboard focus where it was.
QToolButton* KanbanColumn::headerButton(PaintedIcon icon, const QString& name)
{
    auto* button = new QToolButton(m_header);
    button->setIcon(paintedIcon(icon, m_headerInk));
    button->setToolTip(name);
    button->setAccessibleName(name);
    button->setAutoRaise(true);
    button->setFixedSize(24, 24);
    button->setFocusPolicy(Qt::TabFocus);
    return button;
}

void KanbanColumn::sortCards()
{
    m_model.sortColumn(m_column, m_nextSort);
    // The order is flipped after sorting, so successive clicks sort ascending, then descending,
    // then ascending.
    m_nextSort = m_nextSort == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
}

void KanbanColumn::setCollapsed(bool collapsed)
{
    // A call with the current state returns at once.
    if (m_collapsed == collapsed)
        return;
    m_collapsed = collapsed;
    const QString header = m_model.columnHeader(m_column);
    m_collapseButton->setIcon(
        paintedIcon(collapsed ? PaintedIcon::ExpandRight : PaintedIcon::CollapseLeft, m_headerInk));
    const QString name = (collapsed ? tr("Expand %1") : tr("Collapse %1")).arg(header);
    m_collapseButton->setToolTip(name);
    m_collapseButton->setAccessibleName(name);
    // Collapsing hides everything but the collapse button. The filter text is kept, so its filter
    // stays in force, and the box shows again on expanding only while the filter button is
    // checked.
    m_view->setVisible(!collapsed);
    m_filterButton->setVisible(!collapsed);
    m_sortButton->setVisible(!collapsed);
    m_filter->setVisible(!collapsed && m_filterButton->isChecked());
    m_header->findChild<QLabel*>()->setVisible(!collapsed);
    // A collapsed header holds its one button, with room for the ring on both sides.
    m_header->layout()->setContentsMargins(collapsed ? ringRoom : headerIndent, 0, ringRoom, 0);
    // While collapsed, the minimum and maximum both pin the width at 34 px; expanding lifts both
    // limits.
    setMaximumWidth(collapsed ? collapsedWidth : QWIDGETSIZE_MAX);
    setMinimumWidth(collapsed ? collapsedWidth : 0);
    update();
}

void KanbanColumn::paintEvent(QPaintEvent*)
{
    // An expanded column leaves all painting to its children.
    if (!m_collapsed)
        return;
    // A collapsed column still names itself, written along its length.
    QPainter painter(this);
    // The strip below the header is filled with the header's fill made lighter by lighter(170),
    // which is 70 % brighter.
    painter.fillRect(rect().adjusted(0, headerHeight, 0, 0), m_model.columnHeaderFill(m_column).lighter(170));
    painter.setPen(Qt::black);
    QFont bold = font();
    bold.setBold(true);
    painter.setFont(bold);
    // After the quarter turn the header's name reads down the column, starting 8 px below the
    // header.
    painter.translate(width() / 2 + painter.fontMetrics().ascent() / 2 - 2, headerHeight + 8);
    painter.rotate(90);
    painter.drawText(0, 0, m_model.columnHeader(m_column));
}

} // namespace widgets
