/*
 * Builds the modal dialog where the user picks a report destination: a printer from the offered
 * list, the preview, or a file in one of the offered formats. The constructor builds the
 * destination group and the file rows, then checks an initial radio button. updateControls works
 * out every enabled state again after each radio toggle and each file-name edit. browse fills in
 * the name and format from a save dialog, and choice reads the widgets once the dialog is
 * accepted.
 */
#include "QtPresenterOutputOptions.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace platform {

namespace {

// Qt file-dialog filter text: name "Adobe Acrobat (PDF)" with pattern "*.pdf" gives "Adobe Acrobat
// (PDF) (*.pdf)". The format combo and browse's filter list use the same strings, so browse can
// map the chosen filter back to a combo index.
QString filterOf(const OutputFormat& format)
{
    return QStringLiteral("%1 (%2)").arg(format.name, format.pattern);
}

} // namespace

OutputOptionsDialog::OutputOptionsDialog(const OutputRequest& request)
    : QDialog(request.owner), m_request(request)
{
    setObjectName(QStringLiteral("OutputOptions"));
    setWindowTitle(request.title);

    // The button box exists before the rows are built because updateControls, which runs from the
    // radio toggles and at the end, reaches its Ok button.
    m_buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(m_buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(m_buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(createDestinations());
    layout->addWidget(createFileRows());
    layout->addWidget(m_buttons);

    (m_request.printers.isEmpty() ? m_toPreview : m_toPrinter)->setChecked(true);
    // Brings every enabled state in line with the initial destination, including the file radio,
    // which depends on whether any formats are offered.
    updateControls();
}

QWidget* OutputOptionsDialog::createDestinations()
{
    auto* group = new QGroupBox(tr("Report Destination"), this);
    m_toPrinter = new QRadioButton(tr("&Printer"), group);
    m_toPreview = new QRadioButton(tr("Pre&view"), group);
    m_toFile = new QRadioButton(tr("&File"), group);
    m_printers = new QComboBox(group);
    m_toPrinter->setObjectName(QStringLiteral("radPrinter"));
    m_toPreview->setObjectName(QStringLiteral("radPreview"));
    m_toFile->setObjectName(QStringLiteral("radFile"));
    m_printers->setObjectName(QStringLiteral("cboPrinter"));
    m_printers->setAccessibleName(tr("Printer"));
    m_printers->addItems(m_request.printers);
    // With no printers the printer radio cannot be picked, so the constructor starts on preview.
    m_toPrinter->setEnabled(!m_request.printers.isEmpty());

    auto* printerRow = new QHBoxLayout;
    printerRow->addWidget(m_toPrinter);
    printerRow->addWidget(m_printers, 1);
    auto* layout = new QVBoxLayout(group);
    layout->addLayout(printerRow);
    layout->addWidget(m_toPreview);
    layout->addWidget(m_toFile);

    // A radio change emits toggled from both the radio turned on and the one turned off.
    // updateControls works everything out from the current state, so running it twice gives the
    // same result.
    for (auto* radio : {m_toPrinter, m_toPreview, m_toFile})
        connect(radio, &QRadioButton::toggled, this, &OutputOptionsDialog::updateControls);
    return group;
}

QWidget* OutputOptionsDialog::createFileRows()
{
    auto* rows = new QWidget(this);
    m_formats = new QComboBox(rows);
    m_formats->setObjectName(QStringLiteral("cboFileFormat"));
    m_formats->setAccessibleName(tr("File format"));
    // Combo indices follow the order of m_request.formats; choice reports the index, and the
    // caller uses it to find the matching writer.
    for (const auto& format : m_request.formats)
        m_formats->addItem(filterOf(format));
    m_fileName = new QLineEdit(rows);
    m_fileName->setObjectName(QStringLiteral("edtFileName"));
    m_fileName->setAccessibleName(tr("File name"));
    m_browse = new QPushButton(tr("&Browse..."), rows);
    m_browse->setObjectName(QStringLiteral("btnBrowse"));
    // The Ok button depends on the file name, so each edit checks it again.
    connect(m_fileName, &QLineEdit::textChanged, this, &OutputOptionsDialog::updateControls);
    connect(m_browse, &QPushButton::clicked, this, &OutputOptionsDialog::browse);

    auto* nameLabel = new QLabel(tr("File &name:"), rows);
    nameLabel->setBuddy(m_fileName);
    auto* nameRow = new QHBoxLayout;
    nameRow->addWidget(m_fileName, 1);
    nameRow->addWidget(m_browse);
    auto* layout = new QFormLayout(rows);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addRow(tr("File f&ormat:"), m_formats);
    layout->addRow(nameLabel, nameRow);
    return rows;
}

void OutputOptionsDialog::updateControls()
{
    const bool toFile = m_toFile->isChecked();
    m_printers->setEnabled(m_toPrinter->isChecked());
    // The file radio is disabled when no formats are offered.
    m_toFile->setEnabled(!m_request.formats.isEmpty());
    m_formats->setEnabled(toFile);
    m_fileName->setEnabled(toFile);
    m_browse->setEnabled(toFile);
    // Ok stays enabled unless File is chosen with a name that is blank after trimming. For
    // example, a name of "  " keeps Ok disabled.
    m_buttons->button(QDialogButtonBox::Ok)->setEnabled(!toFile || !m_fileName->text().trimmed().isEmpty());
}

void OutputOptionsDialog::browse()
{
    QStringList filters;
    for (const auto& format : m_request.formats)
        filters.append(filterOf(format));
    // The current combo text preselects that filter in the save dialog, and the variable receives
    // the filter the user ends on.
    QString selected = m_formats->currentText();
    const QString name = QFileDialog::getSaveFileName(this, m_request.title, m_fileName->text(),
                                                      filters.join(QStringLiteral(";;")), &selected);
    // An empty name means the save dialog was cancelled, and both fields keep their values.
    if (name.isEmpty())
        return;
    m_fileName->setText(name);
    // indexOf returns -1 when the returned filter matches none of ours; std::max turns that into
    // the first format.
    m_formats->setCurrentIndex(std::max(0, int(filters.indexOf(selected))));
}

OutputChoice OutputOptionsDialog::choice() const
{
    OutputChoice choice;
    // When neither printer nor file is checked, the destination keeps OutputChoice's default.
    if (m_toPrinter->isChecked())
        choice.destination = OutputDestination::Printer;
    else if (m_toFile->isChecked())
        choice.destination = OutputDestination::File;
    // Every field is filled whatever the destination; ReportSystem::Execute reads only the fields
    // its destination needs.
    choice.printer = m_printers->currentText();
    choice.format = m_formats->currentIndex();
    // Trimmed in the same way as the check that enabled Ok.
    choice.fileName = m_fileName->text().trimmed();
    return choice;
}

} // namespace platform
