#pragma once

#include "platform/Dialogs.h"

#include <QColor>

#include <optional>

class QWidget;

namespace platform {

// One colour dialog, opened on initial.
struct ColorRequest
{
    QColor initial;
    QWidget* owner = nullptr;
};

// Implemented beside DialogPresenter by a presenter that also shows the colour dialog.
class ColorPresenter
{
public:
    virtual ~ColorPresenter() = default;
    // The colour confirmed, or nothing when the dialog was cancelled.
    virtual std::optional<QColor> chooseColor(const ColorRequest& request) = 0;
};

namespace Dialogs {

// The colour the user confirms, starting from initial; nothing when cancelled, or when the presenter
// that answers now shows no colour dialog.
std::optional<QColor> chooseColor(const QColor& initial, QWidget* owner = nullptr);

} // namespace Dialogs

} // namespace platform
