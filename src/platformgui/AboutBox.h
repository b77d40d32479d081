#pragma once

#include "platform/Dialogs.h"

#include <QList>
#include <QString>

class QToolButton;
class QWidget;

namespace platform {

// Keys and what they do.
struct KeyboardShortcut
{
    QString keys; // as the keyboard labels them: "Ctrl+Right"
    QString action;
};

// The About box: the program, its release and licence, where it lives and where problems are reported,
// and its keyboard shortcuts.
struct AboutRequest
{
    QString programName; // as the menu names it
    QString summary;
    QString version;
    QString licence;
    QString homepage;
    QString problemReports; // where to report problems
    QList<KeyboardShortcut> shortcuts;
    QWidget* owner = nullptr;
};

// This release's About box for a program: its name, what it does and its shortcuts, with the release's
// version, licence, homepage and address for problems.
AboutRequest aboutThisRelease(const QString& programName, const QString& summary,
                              const QList<KeyboardShortcut>& shortcuts);

// Implemented beside DialogPresenter by a presenter that also shows the About box.
class AboutPresenter
{
public:
    virtual ~AboutPresenter() = default;
    virtual void showAbout(const AboutRequest& request) = 0;
};

// A small button that opens the About box of request, which F1 opens too anywhere in window; the box
// belongs to window.
QToolButton* aboutButton(QWidget* parent, QWidget* window, const AboutRequest& request);

namespace Dialogs {

// Shows the About box until the user closes it; nothing when the presenter that answers now shows none.
void showAbout(const AboutRequest& request);

} // namespace Dialogs

} // namespace platform
