/*
 * Remembers a top-level window's normal position and size, and whether it was maximised, in an INI
 * file under a group named after the window's objectName. The keeper is parented to the window, so
 * it lives as long as the window. Its constructor restores the stored place and then filters the
 * window's events. Moves and resizes update the remembered normal rectangle unless the window is
 * maximised, minimised or full screen, and each close writes that rectangle out.
 */
#include "WindowPlace.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QSettings>
#include <QStandardPaths>
#include <QWidget>

namespace platform {

namespace {

const QString positionKey = QStringLiteral("Position");
const QString sizeKey = QStringLiteral("Size");
const QString maximisedKey = QStringLiteral("Maximized");

bool maximisedOrMinimised(const QWidget* window)
{
    return window->windowState() & (Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen);
}

} // namespace

WindowPlaceKeeper::WindowPlaceKeeper(QWidget* window, QString placeFile)
    : QObject(window), m_window(window), m_placeFile(std::move(placeFile))
{
    restore();
    // Taken after restore so that a window with no usable stored place still has a normal place to
    // store on close.
    m_normalPlace = QRect(m_window->pos(), m_window->size());
    m_window->installEventFilter(this);
}

QString WindowPlaceKeeper::placeFileOfThisProgram()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation) +
           QStringLiteral("/window.ini");
}

void WindowPlaceKeeper::restore()
{
    QSettings settings(m_placeFile, QSettings::IniFormat);
    // Windows that share an objectName share one entry.
    settings.beginGroup(m_window->objectName());
    // Where the frame stands and how large the inside is, as X11 window managers place a window best.
    const QRect place(settings.value(positionKey).toPoint(), settings.value(sizeKey).toSize());
    // When nothing is stored, the size reads back invalid, so the rectangle is invalid and the
    // window is left as it is.
    if (!place.isValid() || !reachableOnSomeScreen(place))
        return;
    // Size and position are applied before the maximised flag, so the window has its normal
    // geometry to return to when the user un-maximises it.
    m_window->resize(place.size());
    m_window->move(place.topLeft());
    if (settings.value(maximisedKey).toBool())
        m_window->setWindowState(m_window->windowState() | Qt::WindowMaximized);
}

void WindowPlaceKeeper::store() const
{
    QSettings settings(m_placeFile, QSettings::IniFormat);
    settings.beginGroup(m_window->objectName());
    settings.setValue(positionKey, m_normalPlace.topLeft());
    settings.setValue(sizeKey, m_normalPlace.size());
    // The maximised state is stored separately because m_normalPlace always holds the un-maximised
    // geometry.
    settings.setValue(maximisedKey, m_window->isMaximized());
}

bool WindowPlaceKeeper::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_window) {
        switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
            // While maximised, minimised or full screen, the geometry belongs to the window state
            // rather than to the user's chosen place, so it is not recorded.
            if (!maximisedOrMinimised(m_window))
                m_normalPlace = QRect(m_window->pos(), m_window->size());
            break;
        case QEvent::Close:
            store();
            break;
        default:
            break;
        }
    }
    // Events always pass through; the keeper only watches them.
    return QObject::eventFilter(watched, event);
}

bool reachableOnSomeScreen(const QRect& place)
{
    // A 40 by 20 window must lie wholly on one screen's available area, while an 800 by 600 window
    // needs only a 64 by 32 piece of itself there.
    const QSize handle(qMin(64, place.width()), qMin(32, place.height()));
    for (const QScreen* screen : QGuiApplication::screens()) {
        const QRect shared = screen->availableGeometry().intersected(place);
        if (shared.width() >= handle.width() && shared.height() >= handle.height())
            return true;
    }
    return false;
}

} // namespace platform
