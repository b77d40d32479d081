/*
 * Turns the platform's dialog requests into modal Qt dialogs and turns their answers back into
 * platform values. Message boxes use one shared table to translate between BoxButton and
 * QMessageBox standard buttons: it decides which buttons are added and maps the clicked one back.
 * Colour, file and about requests go to the matching Qt or local dialog, and output choices go to
 * OutputOptionsDialog. Each call blocks until its dialog closes.
 */
#include "QtDialogPresenter.h"

#include "AboutDialog.h"
#include "QtPresenterOutputOptions.h"

#include <QColorDialog>
#include <QFileDialog>
#include <QMessageBox>

namespace platform {

namespace {

// Plain leaves the switch and falls through to NoIcon.
QMessageBox::Icon iconFor(BoxKind kind)
{
    switch (kind) {
    case BoxKind::Error:
        return QMessageBox::Critical;
    case BoxKind::Warning:
        return QMessageBox::Warning;
    case BoxKind::Information:
        return QMessageBox::Information;
    case BoxKind::Plain:
        break;
    }
    return QMessageBox::NoIcon;
}

// This one table drives three things: the buttons showBox adds, toQt and fromQt. A new BoxButton
// pair added here reaches all three.
constexpr std::pair<BoxButton, QMessageBox::StandardButton> buttonPairs[] = {
    {BoxButton::Ok, QMessageBox::Ok},
    {BoxButton::Cancel, QMessageBox::Cancel},
    {BoxButton::Yes, QMessageBox::Yes},
    {BoxButton::No, QMessageBox::No},
};

// Linear lookup; a button missing from the table maps to NoButton.
QMessageBox::StandardButton toQt(BoxButton button)
{
    for (const auto& [ours, qt] : buttonPairs) {
        if (ours == button)
            return qt;
    }
    return QMessageBox::NoButton;
}

// Takes an int because QMessageBox::exec reports the clicked standard button as an int. Any value
// outside the table gives None.
BoxButton fromQt(int button)
{
    for (const auto& [ours, qt] : buttonPairs) {
        if (qt == button)
            return ours;
    }
    return BoxButton::None;
}

} // namespace

BoxButton QtDialogPresenter::showBox(const BoxRequest& request)
{
    // The text is copied with carriage returns turned into line feeds, so text that breaks lines
    // with \r still shows on separate lines.
    QMessageBox box(iconFor(request.kind), Dialogs::boxCaption(request),
                    QString(request.text).replace(QLatin1Char('\r'), QLatin1Char('\n')),
                    QMessageBox::NoButton, request.owner);
    for (const auto& [ours, qt] : buttonPairs) {
        if (request.buttons.testFlag(ours))
            box.addButton(qt);
    }
    box.setDefaultButton(toQt(request.defaultButton));
    box.setEscapeButton(box.button(toQt(request.cancelButton)));
    const int answer = box.exec();
    const BoxButton chosen = fromQt(answer);
    // A close that matches no table button, such as exec returning NoButton, counts as the
    // request's cancelButton.
    return chosen == BoxButton::None ? request.cancelButton : chosen;
}

std::optional<QColor> QtDialogPresenter::chooseColor(const ColorRequest& request)
{
    const QColor chosen = QColorDialog::getColor(request.initial, request.owner);
    // An invalid colour from getColor means the user cancelled.
    return chosen.isValid() ? std::optional<QColor>(chosen) : std::nullopt;
}

std::optional<OutputChoice> QtDialogPresenter::chooseOutput(const OutputRequest& request)
{
    OutputOptionsDialog dialog(request);
    // Cancelling or closing the dialog yields no choice.
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.choice();
}

QString QtDialogPresenter::openFile(const OpenFileRequest& request)
{
    // An empty string means the user cancelled.
    return QFileDialog::getOpenFileName(request.owner, request.title, request.folder, request.filter);
}

void QtDialogPresenter::showAbout(const AboutRequest& request)
{
    AboutDialog dialog(request);
    dialog.exec();
}

} // namespace platform
