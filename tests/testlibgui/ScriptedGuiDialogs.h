#pragma once

#include "ScriptedDialogs.h"

#include "platformgui/AboutBox.h"
#include "platformgui/ColorDialog.h"

#include <QList>

namespace testlib {

// ScriptedDialogs that also stand in for the colour dialog: each one is recorded, answered from a
// script of its own and cancelled once that has run out; and for the About box, which is recorded.
class ScriptedGuiDialogs : public ScriptedDialogs,
                           public platform::ColorPresenter,
                           public platform::AboutPresenter
{
public:
    // The next one confirms colour; nothing cancels it.
    void answerNextColor(std::optional<QColor> colour) { m_colorAnswers.append(colour); }
    std::optional<QColor> chooseColor(const platform::ColorRequest& request) override;
    const QList<platform::ColorRequest>& colorRequests() const { return m_colorRequests; }

    void showAbout(const platform::AboutRequest& request) override { m_aboutRequests.append(request); }
    const QList<platform::AboutRequest>& aboutRequests() const { return m_aboutRequests; }

private:
    QList<std::optional<QColor>> m_colorAnswers;
    QList<platform::ColorRequest> m_colorRequests;
    QList<platform::AboutRequest> m_aboutRequests;
};

} // namespace testlib
