#pragma once

#include "ScriptedDialogs.h"

#include "platformgui/ColorDialog.h"

#include <QList>

namespace testlib {

// ScriptedDialogs that also stand in for the colour dialog: each one is recorded, answered from a
// script of its own and cancelled once that has run out.
class ScriptedGuiDialogs : public ScriptedDialogs, public platform::ColorPresenter
{
public:
    // The next one confirms colour; nothing cancels it.
    void answerNextColor(std::optional<QColor> colour) { m_colorAnswers.append(colour); }
    std::optional<QColor> chooseColor(const platform::ColorRequest& request) override;
    const QList<platform::ColorRequest>& colorRequests() const { return m_colorRequests; }

private:
    QList<std::optional<QColor>> m_colorAnswers;
    QList<platform::ColorRequest> m_colorRequests;
};

} // namespace testlib
