/*
 * Lays nine month views in a three-by-three grid under a dark fill and keeps them on consecutive
 * months from m_first. The constructor, setMonth, setYear and page, which serves the arrows and
 * Page Up and Page Down, all change months only through showFrom. showFrom also reapplies the
 * group's selected date to each view. A day chosen in one view becomes the group's selection and
 * clears the selection in every other view.
 */
#include "MonthCalendarGroup.h"

#include "MonthView.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QShortcut>
#include <QTableView>
#include <QToolButton>

namespace widgets {

namespace {

QToolButton* makeArrow(const QString& name, Qt::ArrowType arrow, const QString& accessibleName,
                       QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setArrowType(arrow);
    button->setAutoRaise(true);
    button->setToolTip(accessibleName);
    button->setAccessibleName(accessibleName);
    button->setFixedSize(16, 16);
    QPalette palette = button->palette();
    // White arrows stand out on the group's dark fill.
    palette.setColor(QPalette::ButtonText, Qt::white);
    palette.setColor(QPalette::WindowText, Qt::white);
    button->setPalette(palette);
    return button;
}

} // namespace

MonthCalendarGroup::MonthCalendarGroup(QWidget* parent) : QWidget(parent), m_today(QDate::currentDate())
{
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, QColor(0x25, 0x25, 0x25));
    setPalette(palette);

    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    for (int position = 0; position < int(m_months.size()); ++position) {
        auto* view = new MonthView(this);
        view->setObjectName(QStringLiteral("month%1").arg(position));
        connect(view, &MonthView::daySelected, this, [this, view](QDate date) { selectDate(date, view); });
        // Positions fill row by row: position 5 is row 1, column 2.
        grid->addWidget(view, position / Columns, position % Columns);
        m_months[position] = view;
    }

    auto* previous = makeArrow(QStringLiteral("previousMonth"), Qt::LeftArrow, tr("Previous month"), this);
    auto* next = makeArrow(QStringLiteral("nextMonth"), Qt::RightArrow, tr("Next month"), this);
    // The arrows sit at the far ends of the top row: previous at the start of the first view's
    // header, next at the end of the top-right view's header.
    m_months.front()->header()->insertWidget(0, previous);
    m_months[Columns - 1]->header()->addWidget(next);
    connect(previous, &QToolButton::clicked, this, [this] { page(-1); });
    connect(next, &QToolButton::clicked, this, [this] { page(1); });

    for (const auto& [key, months] :
         {std::pair{QKeySequence::MoveToPreviousPage, -1}, std::pair{QKeySequence::MoveToNextPage, 1}}) {
        auto* shortcut = new QShortcut(key, this);
        // The keys work while the focus is anywhere inside the group.
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        connect(shortcut, &QShortcut::activated, this, [this, months] { page(months); });
    }

    setFocusProxy(m_months.front()->days());
    // The group opens with today's month first.
    showFrom(QDate(m_today.year(), m_today.month(), 1));
}

void MonthCalendarGroup::setToday(QDate today)
{
    m_today = today;
    for (MonthView* view : m_months)
        view->setToday(today);
}

void MonthCalendarGroup::setMonth(int month)
{
    // The range is checked only in debug builds.
    Q_ASSERT(month >= 1 && month <= 12);
    showFrom(QDate(m_first.year(), month, 1));
}

void MonthCalendarGroup::setYear(int year)
{
    showFrom(QDate(year, m_first.month(), 1));
}

void MonthCalendarGroup::page(int months)
{
    // Moves across years: from a December, 1 moves to January of the next year.
    showFrom(m_first.addMonths(months));
}

QDate MonthCalendarGroup::shownMonth(int position) const
{
    return m_months.at(position)->month();
}

void MonthCalendarGroup::showFrom(QDate first)
{
    m_first = first;
    for (int position = 0; position < int(m_months.size()); ++position) {
        m_months[position]->setMonth(first.addMonths(position));
        // The selection is reapplied after every move, so it is shown again whenever its month
        // comes back into view.
        m_months[position]->selectDayInMonth(m_selected);
    }
}

void MonthCalendarGroup::selectDate(QDate date, const MonthView* selectedIn)
{
    // The chosen view keeps its own selection; the others are cleared so the date is not shown
    // twice.
    m_selected = date;
    for (MonthView* view : m_months) {
        if (view != selectedIn)
            view->clearSelection();
    }
}

} // namespace widgets
