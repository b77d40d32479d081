#pragma once

#include "platform/Dialogs.h"

#include <QDialog>

class QComboBox;
class QDialogButtonBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace platform {

// Lets the user send a report to a printer, the preview or a file in one of the offered formats.
class OutputOptionsDialog : public QDialog
{
    Q_OBJECT
public:
    explicit OutputOptionsDialog(const OutputRequest& request);

    OutputChoice choice() const;

private:
    QWidget* createDestinations();
    QWidget* createFileRows();
    void updateControls();
    void browse();

    OutputRequest m_request;
    QRadioButton* m_toPrinter = nullptr;
    QRadioButton* m_toPreview = nullptr;
    QRadioButton* m_toFile = nullptr;
    QComboBox* m_printers = nullptr;
    QComboBox* m_formats = nullptr;
    QLineEdit* m_fileName = nullptr;
    QPushButton* m_browse = nullptr;
    QDialogButtonBox* m_buttons = nullptr;
};

} // namespace platform
