/*
 * Builds the About box's content and the button and F1 key that show it, handing the box to
 * whichever presenter is installed when it is asked for.
 */
#include "AboutBox.h"

#include <QShortcut>
#include <QToolButton>

namespace platform {

AboutRequest aboutThisRelease(const QString& programName, const QString& summary,
                              const QList<KeyboardShortcut>& shortcuts)
{
    AboutRequest request;
    request.programName = programName;
    request.summary = summary;
    // Version, homepage and problem address come from macros fixed when the program is built.
    request.version = QStringLiteral(VELORA_VERSION);
    request.licence =
        QStringLiteral("Free software under the GNU General Public License, version 3 or (at "
                       "your option) any later version (GPL-3.0-or-later). There is no warranty.");
    request.homepage = QStringLiteral(VELORA_HOMEPAGE);
    request.problemReports = QStringLiteral(VELORA_BUG_TRACKER);
    request.shortcuts = shortcuts;
    return request;
}

QToolButton* aboutButton(QWidget* parent, QWidget* window, const AboutRequest& request)
{
    const QString name = QStringLiteral("About %1").arg(request.programName);
    auto* button = new QToolButton(parent);
    button->setObjectName(QStringLiteral("btnAbout"));
    button->setText(QStringLiteral("?"));
    button->setToolTip(name + QStringLiteral(" (F1)"));
    button->setAccessibleName(name);
    // F1 is its key: it stays out of the window's Tab order.
    button->setFocusPolicy(Qt::NoFocus);
    // The lambda keeps its own copy, with owner set to window, so request may go away once this
    // returns and the box opens over window.
    AboutRequest owned = request;
    owned.owner = window;
    const auto show = [owned] { Dialogs::showAbout(owned); };
    QObject::connect(button, &QToolButton::clicked, button, show);
    // The shortcut belongs to window, but both connections use button as context, so destroying
    // the button also ends F1.
    auto* key = new QShortcut(QKeySequence(Qt::Key_F1), window);
    QObject::connect(key, &QShortcut::activated, button, show);
    return button;
}

namespace Dialogs {

void showAbout(const AboutRequest& request)
{
    if (auto* about = dynamic_cast<AboutPresenter*>(&presenter()))
        about->showAbout(request);
}

} // namespace Dialogs

} // namespace platform
