#pragma once

#include "Dialogs.h"

namespace platform {

// Shows each box as a modal QMessageBox, and each output choice as a modal OutputOptionsDialog.
class QtDialogPresenter : public DialogPresenter
{
public:
    BoxButton showBox(const BoxRequest& request) override;
    // A modal QColorDialog.
    std::optional<QColor> chooseColor(const ColorRequest& request) override;
    std::optional<OutputChoice> chooseOutput(const OutputRequest& request) override;
};

} // namespace platform
