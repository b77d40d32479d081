/*
 * A fixed-size calendar dialog: a month calendar group fills the window above a bottom panel that
 * holds only a Close button. Each show that is not a restore from the task bar runs FormShow,
 * which reads today once from m_today, sets the group to that day, month and year, and centres the
 * window on its owner's window, or else on the screen.
 */
#include "FrmCalendar.h"

#include "widgets/MonthCalendarGroup.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QVBoxLayout>

namespace {

// setFixedSize keeps the window at this size; the layout does not resize it.
constexpr QSize clientSize(682, 573);

QFrame* makeBottomPanel(QWidget* parent)
{
    auto* panel = new QFrame(parent);
    panel->setObjectName(QStringLiteral("pnlSuppBottom"));
    panel->setFixedHeight(32);
    // The style sheet is scoped by object name so it does not spill onto the Close button inside
    // the panel.
    panel->setStyleSheet(
        QStringLiteral("QFrame#pnlSuppBottom { border: 1px solid #C8CDD2; background: "
                       "qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #FFFFFF, stop:1 #E0E5ED); }"));
    return panel;
}

} // namespace

TfrmCalendar::TfrmCalendar(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmCalendar"));
    setWindowTitle(QStringLiteral("Velora - Calendar"));
    setFont(QFont(QStringLiteral("Tahoma"), 8));
    setFixedSize(clientSize);

    auto* bottom = makeBottomPanel(this);
    auto* btnCloseCalendar = new QPushButton(QStringLiteral("&Close"), bottom);
    btnCloseCalendar->setObjectName(QStringLiteral("btnCloseCalendar"));
    // Enter on a date must not close the window; Esc closes it through the dialog's own reject.
    btnCloseCalendar->setAutoDefault(false);
    connect(btnCloseCalendar, &QPushButton::clicked, this, &TfrmCalendar::btnCloseCalendarClick);
    auto* bottomLayout = new QHBoxLayout(bottom);
    bottomLayout->setContentsMargins(4, 3, 8, 3);
    bottomLayout->addStretch();
    bottomLayout->addWidget(btnCloseCalendar);

    m_calendars = new widgets::MonthCalendarGroup(this);
    m_calendars->setObjectName(QStringLiteral("AdvSmoothCalendarGroup1"));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Stretch 1 gives the calendars all the height left by the panel's fixed 32 pixels.
    layout->addWidget(m_calendars, 1);
    layout->addWidget(bottom);
}

void TfrmCalendar::showAndRaise()
{
    // show on a window already visible sends no new show event, so FormShow does not run again and
    // the paged months stay.
    show();
    raise();
    activateWindow();
}

void TfrmCalendar::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A window restored from the task bar was never hidden: only a real show starts over.
    if (!event->spontaneous())
        FormShow();
}

void TfrmCalendar::FormShow()
{
    // Today is read once so the day, month and year agree even across midnight.
    const QDate today = m_today();
    m_calendars->setToday(today);
    m_calendars->setMonth(today.month());
    m_calendars->setYear(today.year());
    m_calendars->setFocus();

    const QWidget* owner = parentWidget();
    // owner->window() is the top-level window around the parent; with no parent the screen's free
    // area is used, and with no screen the rect is invalid and the window stays where the system
    // put it.
    const QRect around =
        owner ? owner->window()->frameGeometry() : (screen() ? screen()->availableGeometry() : QRect());
    if (around.isValid()) {
        QRect frame = frameGeometry();
        // Centring the frame geometry, not the client area, counts the title bar in.
        frame.moveCenter(around.center());
        move(frame.topLeft());
    }
}

void TfrmCalendar::btnCloseCalendarClick()
{
    close();
}
