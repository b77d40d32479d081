/*
 * Installs the scripted presenter in the constructor through setPresenter, keeps the presenter it
 * replaced, and reinstalls that one in the destructor. Nested instances therefore restore
 * correctly only when destroyed in reverse order of creation.
 */
#include "ScriptedDialogs.h"

namespace testlib {

ScriptedDialogs::ScriptedDialogs() : m_previous(platform::Dialogs::setPresenter(this)) {}

ScriptedDialogs::~ScriptedDialogs()
{
    platform::Dialogs::setPresenter(m_previous);
}

platform::BoxButton ScriptedDialogs::showBox(const platform::BoxRequest& request)
{
    m_boxes.append(request);
    // The box is recorded even when no answer is scripted; answers are used first in, first out.
    return m_answers.isEmpty() ? request.defaultButton : m_answers.takeFirst();
}

std::optional<platform::OutputChoice> ScriptedDialogs::chooseOutput(const platform::OutputRequest& request)
{
    m_outputRequests.append(request);
    // An empty script gives nullopt, which callers take as cancelled.
    return m_outputAnswers.isEmpty() ? std::nullopt : m_outputAnswers.takeFirst();
}

QStringList ScriptedDialogs::texts() const
{
    QStringList result;
    for (const auto& box : m_boxes)
        result.append(box.text);
    return result;
}

QString ScriptedDialogs::openFile(const platform::OpenFileRequest& request)
{
    m_openFileRequests.append(request);
    // An empty path is the cancelled answer once the script has run out.
    return m_openFileAnswers.isEmpty() ? QString() : m_openFileAnswers.takeFirst();
}

} // namespace testlib
