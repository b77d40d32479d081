/*
 * Sends every dialog to one presenter chosen at each call: the calling thread's own if it has one,
 * else the installed one, else the default, which starts as a writer to standard error. show,
 * chooseOutput and openFile go through whileOpen, which counts a box as open only on the shared
 * path and only while its answer is awaited. The error, warning, information and yes/no helpers
 * build a BoxRequest and call show. RecordedBoxes installs itself as its thread's presenter for
 * its lifetime, keeps the boxes it is asked for, and restores the previous thread presenter when
 * destroyed, so nested recorders unwind in reverse order.
 */
#include "Dialogs.h"

#include <QCoreApplication>
#include <QScopeGuard>
#include <QTextStream>

#include <utility>

namespace platform::Dialogs {

namespace {

// A program without a screen has no one to ask: it says what it would have asked and goes on as Esc
// would, since no one agreed to anything.
class StandardErrorPresenter : public DialogPresenter
{
public:
    // Answers at once with the request's cancel button, so an Ok-only box gets Ok and askYesNo
    // gets No.
    BoxButton showBox(const BoxRequest& request) override
    {
        QString text = request.text;
        // Box text separates its lines with carriage returns; each one becomes a newline so that
        // standard error shows separate lines.
        text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
        QTextStream(stderr) << boxCaption(request) << ": " << text << Qt::endl;
        return request.cancelButton;
    }
    std::optional<OutputChoice> chooseOutput(const OutputRequest&) override { return std::nullopt; }
    QString openFile(const OpenFileRequest&) override { return QString(); }
};

StandardErrorPresenter standardErrorPresenter;
DialogPresenter* defaultPresenter = &standardErrorPresenter;
// nullptr means none is installed, so presenter() falls back to defaultPresenter.
DialogPresenter* installedPresenter = nullptr;
// Kept per thread, so a worker thread's recorder never answers the window thread's dialogs.
thread_local DialogPresenter* threadPresenter = nullptr;
// Boxes are shown by the window's thread alone.
int boxesOpen = 0;

BoxButton showOk(BoxKind kind, const QString& text, QWidget* owner)
{
    BoxRequest request;
    request.kind = kind;
    request.text = text;
    request.owner = owner;
    return show(request);
}

} // namespace

QString boxCaption(const BoxRequest& request)
{
    // A title set on the request wins. Otherwise Error, Warning and Information get translated
    // captions, and a Plain box falls through to the application name.
    if (!request.title.isEmpty())
        return request.title;
    switch (request.kind) {
    case BoxKind::Error:
        return QCoreApplication::translate("Dialogs", "Error");
    case BoxKind::Warning:
        return QCoreApplication::translate("Dialogs", "Warning");
    case BoxKind::Information:
        return QCoreApplication::translate("Dialogs", "Information");
    case BoxKind::Plain:
        break;
    }
    return QCoreApplication::applicationName();
}

DialogPresenter* setPresenter(DialogPresenter* presenter)
{
    DialogPresenter* previous = installedPresenter;
    installedPresenter = presenter;
    return previous;
}

void setDefaultPresenter(DialogPresenter* presenter)
{
    // nullptr brings back the standard-error presenter, so defaultPresenter never becomes null.
    defaultPresenter = presenter ? presenter : &standardErrorPresenter;
}

DialogPresenter* setThreadPresenter(DialogPresenter* presenter)
{
    // std::exchange hands back the thread's previous presenter, which RecordedBoxes keeps so that
    // it can restore it.
    return std::exchange(threadPresenter, presenter);
}

DialogPresenter& presenter()
{
    // A thread presenter comes first, then the installed one, then the default.
    if (threadPresenter)
        return *threadPresenter;
    return installedPresenter ? *installedPresenter : *defaultPresenter;
}

int openBoxes()
{
    return boxesOpen;
}

namespace {

// Counts the dialog as open while it waits for its answer; a thread's own presenter shows nothing.
template <typename Ask> auto whileOpen(Ask&& ask)
{
    // A thread presenter answers without touching boxesOpen, which counts only boxes on the
    // window's thread.
    if (threadPresenter)
        return ask(*threadPresenter);
    ++boxesOpen;
    // The guard decrements even when the presenter throws, so openBoxes() always comes back down.
    const auto closed = qScopeGuard([] { --boxesOpen; });
    return ask(presenter());
}

} // namespace

BoxButton show(const BoxRequest& request)
{
    return whileOpen([&](DialogPresenter& answering) { return answering.showBox(request); });
}

void error(const QString& text, QWidget* owner)
{
    showOk(BoxKind::Error, text, owner);
}

void warning(const QString& text, QWidget* owner)
{
    showOk(BoxKind::Warning, text, owner);
}

void information(const QString& text, QWidget* owner)
{
    showOk(BoxKind::Information, text, owner);
}

BoxButton askYesNo(const QString& text, QWidget* owner)
{
    BoxRequest request;
    request.kind = BoxKind::Warning;
    request.text = text;
    request.buttons = BoxButton::Yes | BoxButton::No;
    request.defaultButton = BoxButton::Yes;
    request.cancelButton = BoxButton::No;
    request.owner = owner;
    return show(request);
}

std::optional<OutputChoice> chooseOutput(const OutputRequest& request)
{
    return whileOpen([&](DialogPresenter& answering) { return answering.chooseOutput(request); });
}

QString openFile(const OpenFileRequest& request)
{
    return whileOpen([&](DialogPresenter& answering) { return answering.openFile(request); });
}

} // namespace platform::Dialogs

namespace platform {

RecordedBoxes::RecordedBoxes() : m_previous(Dialogs::setThreadPresenter(this)) {}

RecordedBoxes::~RecordedBoxes()
{
    Dialogs::setThreadPresenter(m_previous);
}

BoxButton RecordedBoxes::showBox(const BoxRequest& request)
{
    // The copy is kept without its owner widget, because the boxes are shown later by the window's
    // thread.
    BoxRequest kept = request;
    kept.owner = nullptr;
    m_boxes.append(kept);
    // Answering with the default button means a recorded askYesNo gets Yes.
    return request.defaultButton;
}

QList<BoxRequest> RecordedBoxes::take()
{
    // Leaves the list empty, so each recorded box is taken only once.
    return std::exchange(m_boxes, {});
}

} // namespace platform
