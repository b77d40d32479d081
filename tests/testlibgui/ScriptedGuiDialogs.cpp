/*
 * Records each colour request, then takes the next scripted answer; an empty script cancels.
 */
#include "ScriptedGuiDialogs.h"

namespace testlib {

std::optional<QColor> ScriptedGuiDialogs::chooseColor(const platform::ColorRequest& request)
{
    m_colorRequests.append(request);
    return m_colorAnswers.isEmpty() ? std::nullopt : m_colorAnswers.takeFirst();
}

} // namespace testlib
