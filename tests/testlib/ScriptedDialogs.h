#pragma once

#include "platform/Dialogs.h"

#include <QList>

namespace testlib {

// Stands in for every dialog while it lives: records each box and answers it from a script,
// or with the box's default button when the script has run out; file requests likewise answer
// from their own script, then as cancelled. Nothing is ever shown: a colour dialog is cancelled
// unrecorded (ScriptedGuiDialogs answers those).
class ScriptedDialogs : public platform::DialogPresenter
{
public:
    ScriptedDialogs();
    ~ScriptedDialogs() override;

    void answerNext(platform::BoxButton answer) { m_answers.append(answer); }
    platform::BoxButton showBox(const platform::BoxRequest& request) override;

    // Output choices are answered in turn; once the script has run out, they are cancelled.
    void answerOutputNext(const std::optional<platform::OutputChoice>& choice)
    {
        m_outputAnswers.append(choice);
    }
    std::optional<platform::OutputChoice> chooseOutput(const platform::OutputRequest& request) override;
    const QList<platform::OutputRequest>& outputRequests() const { return m_outputRequests; }

    const QList<platform::BoxRequest>& boxes() const { return m_boxes; }
    // Texts of the recorded boxes, in order.
    QStringList texts() const;
    void clear() { m_boxes.clear(); }

    void answerNextOpenFile(const QString& path) { m_openFileAnswers.append(path); }
    QString openFile(const platform::OpenFileRequest& request) override;
    const QList<platform::OpenFileRequest>& openFileRequests() const { return m_openFileRequests; }

private:
    platform::DialogPresenter* m_previous = nullptr;
    QList<platform::BoxButton> m_answers;
    QList<platform::BoxRequest> m_boxes;
    QList<std::optional<platform::OutputChoice>> m_outputAnswers;
    QList<platform::OutputRequest> m_outputRequests;
    QStringList m_openFileAnswers;
    QList<platform::OpenFileRequest> m_openFileRequests;
};

} // namespace testlib
