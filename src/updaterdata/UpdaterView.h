#pragma once

#include <QString>

class QWidget;

namespace updater {

// What the data module needs of the window it reports into, so that it links no GUI library.
class UpdaterView
{
public:
    // The identifier of this update, bound to PVerID.
    virtual const QString& VersionId() const = 0;
    // Shows the connection outcome in the status bar.
    virtual void showConnectionStatus(const QString& text) = 0;
    // Puts back the ordinary pointer once an upgrade or its undo has ended.
    virtual void restoreCursor() = 0;
    // Owns the boxes the data module shows.
    virtual QWidget* boxOwner() = 0;

protected:
    ~UpdaterView() = default;
};

} // namespace updater
