#pragma once

#include "Dialogs.h"

namespace platform {

// Shows each box as a modal QMessageBox, each file request as a modal QFileDialog.
class QtDialogPresenter : public DialogPresenter
{
public:
    BoxButton showBox(const BoxRequest& request) override;
    QString openFile(const OpenFileRequest& request) override;
};

} // namespace platform
