#pragma once

#include "AboutBox.h"

#include <QDialog>

namespace platform {

// The About box as the Qt presenter shows it: the program's name and release, what it does, its licence,
// its homepage and where problems are reported (both open in the browser), and its keyboard shortcuts.
class AboutDialog : public QDialog
{
    Q_OBJECT
public:
    explicit AboutDialog(const AboutRequest& request);
};

} // namespace platform
