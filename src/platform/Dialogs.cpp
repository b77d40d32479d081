#include "Dialogs.h"

#include <QCoreApplication>
#include <QTextStream>

namespace platform::Dialogs {

namespace {

// A program without a screen has no one to ask: it says what it would have asked and goes on as Esc
// would, since no one agreed to anything.
class StandardErrorPresenter : public DialogPresenter
{
public:
    BoxButton showBox(const BoxRequest& request) override
    {
        QString text = request.text;
        text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
        QTextStream(stderr) << boxCaption(request) << ": " << text << Qt::endl;
        return request.cancelButton;
    }
    std::optional<OutputChoice> chooseOutput(const OutputRequest&) override { return std::nullopt; }
    QString openFile(const OpenFileRequest&) override { return QString(); }
};

StandardErrorPresenter standardErrorPresenter;
DialogPresenter* defaultPresenter = &standardErrorPresenter;
DialogPresenter* installedPresenter = nullptr;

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
    defaultPresenter = presenter ? presenter : &standardErrorPresenter;
}

DialogPresenter& presenter()
{
    return installedPresenter ? *installedPresenter : *defaultPresenter;
}

BoxButton show(const BoxRequest& request)
{
    return presenter().showBox(request);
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
    return presenter().chooseOutput(request);
}

QString openFile(const OpenFileRequest& request)
{
    return presenter().openFile(request);
}

} // namespace platform::Dialogs
