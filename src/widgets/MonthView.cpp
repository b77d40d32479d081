/*
 * Builds the calendar widget for one month: a fixed-height header panel with a bold, centred title
 * above a QTableView that shows a MonthModel. The constructor makes the model first, styles the
 * table through makeDaysView, and turns user selections into daySelected. It ends with setMonth so
 * the title matches the model's starting month. setMonth and setToday pass through to the model,
 * while selectDayInMonth and clearSelection change the selection with this widget's signals
 * blocked, so only the user's own choices reach daySelected.
 */
#include "MonthView.h"

#include "MonthModel.h"

#include "platformgui/ReadableColors.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>

namespace widgets {

namespace {

const QColor groupFill(0x25, 0x25, 0x25);
const QColor headerFill(0x38, 0x38, 0x38);
const QColor weekNumberInk(0x00, 0xCE, 0xCE);
const QColor selectedFill(0x42, 0x42, 0x42);
// Computed by readableTint from selectedFill, so it relies on selectedFill being defined above it
// in this file, where static initialization runs in order.
const QColor selectedInk = platform::readableTint(selectedFill, Qt::red);
const QColor hoverFill(0x00, 0x67, 0xB0);

// The day under the mouse is drawn white on blue unless it is the selected one.
class HoverDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        // The base call runs first so the model's own look roles fill the option; the hover
        // colours then override them, and a selected cell keeps the palette's highlight colours.
        QStyledItemDelegate::initStyleOption(option, index);
        if (option->state.testFlag(QStyle::State_MouseOver) &&
            !option->state.testFlag(QStyle::State_Selected)) {
            option->backgroundBrush = hoverFill;
            option->palette.setColor(QPalette::Text, Qt::white);
        }
    }
};

QTableView* makeDaysView(MonthModel* model, QWidget* parent)
{
    auto* view = new QTableView(parent);
    view->setObjectName(QStringLiteral("days"));
    view->setModel(model);
    view->setItemDelegate(new HoverDelegate(view));
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setTabKeyNavigation(false);
    view->setShowGrid(false);
    view->setFrameShape(QFrame::NoFrame);
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // State_MouseOver reaches HoverDelegate only while mouse tracking and hover are on for the
    // viewport.
    view->setMouseTracking(true);
    view->viewport()->setAttribute(Qt::WA_Hover);
    for (QHeaderView* header : {view->horizontalHeader(), view->verticalHeader()}) {
        header->setSectionResizeMode(QHeaderView::Stretch);
        header->setSectionsClickable(false);
        header->setHighlightSections(false);
        // With Stretch and a minimum of one pixel, the rows and columns share whatever space the
        // widget gets, however small.
        header->setMinimumSectionSize(1);
        header->setDefaultAlignment(Qt::AlignCenter);
    }
    // Both headers and the corner use the group fill; the vertical header, which carries the week
    // numbers, gets its own ink.
    view->setStyleSheet(QStringLiteral("QHeaderView { background: %1; }"
                                       "QHeaderView::section { background: %1; border: none; color: white; }"
                                       "QHeaderView::section:vertical { color: %2; }"
                                       "QTableCornerButton::section { background: %1; border: none; }")
                            .arg(groupFill.name(), weekNumberInk.name()));

    QPalette palette = view->palette();
    palette.setColor(QPalette::Base, groupFill);
    palette.setColor(QPalette::Text, Qt::white);
    // Highlight and HighlightedText are the colours of the selected day.
    palette.setColor(QPalette::Highlight, selectedFill);
    palette.setColor(QPalette::HighlightedText, selectedInk);
    view->setPalette(palette);
    return view;
}

} // namespace

MonthView::MonthView(QWidget* parent) : QWidget(parent), m_model(new MonthModel(this))
{
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, groupFill);
    setPalette(palette);

    auto* headerPanel = new QWidget(this);
    headerPanel->setAutoFillBackground(true);
    headerPanel->setFixedHeight(20);
    QPalette headerPalette = headerPanel->palette();
    headerPalette.setColor(QPalette::Window, headerFill);
    headerPalette.setColor(QPalette::WindowText, Qt::white);
    headerPanel->setPalette(headerPalette);

    m_title = new QLabel(headerPanel);
    m_title->setObjectName(QStringLiteral("title"));
    m_title->setAlignment(Qt::AlignCenter);
    QFont titleFont = m_title->font();
    titleFont.setBold(true);
    m_title->setFont(titleFont);

    m_header = new QHBoxLayout(headerPanel);
    m_header->setContentsMargins(2, 2, 2, 2);
    m_header->addWidget(m_title, 1);

    m_days = makeDaysView(m_model, this);
    // Only a non-empty selection emits; under SingleSelection it holds one cell, whose date may
    // belong to a neighbouring month. Changes made inside a QSignalBlocker on this widget still
    // run this lambda, but the emit is dropped.
    connect(m_days->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this](const QItemSelection& selected) {
                if (!selected.isEmpty())
                    emit daySelected(m_model->dateAt(selected.indexes().constFirst()));
            });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(2);
    layout->addWidget(headerPanel);
    layout->addWidget(m_days, 1);

    // Must follow the creation of m_title, which setMonth writes.
    setMonth(m_model->month());
}

void MonthView::setMonth(QDate dayOfMonth)
{
    m_model->setMonth(dayOfMonth);
    // Reads the month back from the model rather than formatting dayOfMonth, so the title follows
    // the day the model stores for the month.
    const QString title = QLocale().toString(m_model->month(), QStringLiteral("MMMM yyyy"));
    m_title->setText(title);
    m_days->setAccessibleName(title);
}

QDate MonthView::month() const
{
    return m_model->month();
}

void MonthView::setToday(QDate today)
{
    m_model->setToday(today);
}

void MonthView::selectDayInMonth(QDate date)
{
    const QModelIndex cell = m_model->indexOfDayInMonth(date);
    // A date outside this month, neighbouring days shown in the grid included, has no cell here
    // and clears the selection instead.
    if (!cell.isValid()) {
        clearSelection();
        return;
    }
    const QSignalBlocker quiet(this);
    m_days->selectionModel()->setCurrentIndex(cell, QItemSelectionModel::ClearAndSelect);
}

void MonthView::clearSelection()
{
    const QSignalBlocker quiet(this);
    m_days->selectionModel()->clear();
}

} // namespace widgets
