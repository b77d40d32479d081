#pragma once

#include "AboutBox.h"
#include "ColorDialog.h"

#include "platform/Dialogs.h"

namespace platform {

// Shows each box as a modal QMessageBox, each output choice as a modal OutputOptionsDialog, each file
// request as a modal QFileDialog.
class QtDialogPresenter : public DialogPresenter, public ColorPresenter, public AboutPresenter
{
public:
    BoxButton showBox(const BoxRequest& request) override;
    // A modal QColorDialog.
    std::optional<QColor> chooseColor(const ColorRequest& request) override;
    std::optional<OutputChoice> chooseOutput(const OutputRequest& request) override;
    QString openFile(const OpenFileRequest& request) override;
    // A modal AboutDialog.
    void showAbout(const AboutRequest& request) override;
};

} // namespace platform
