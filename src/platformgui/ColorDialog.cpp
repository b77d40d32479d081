/*
 * Asks the installed presenter for a colour, giving nothing when it has no colour dialog.
 */
#include "ColorDialog.h"

namespace platform::Dialogs {

std::optional<QColor> chooseColor(const QColor& initial, QWidget* owner)
{
    auto* colors = dynamic_cast<ColorPresenter*>(&presenter());
    return colors ? colors->chooseColor(ColorRequest{initial, owner}) : std::nullopt;
}

} // namespace platform::Dialogs
