// The board program as it starts for a user, with every box answered through the dialog seam: each
// box runs an event loop of its own while it is open, as a modal box does, is answered with its
// default button and printed on standard output as "<kind>: <text>", line breaks shown as " | ".

#include "app/BoardProgram.h"

#include "ScriptedDialogs.h"

#include <QEventLoop>
#include <QRegularExpression>
#include <QTimer>

#include <cstdio>

namespace {

const char* kindName(platform::BoxKind kind)
{
    switch (kind) {
    case platform::BoxKind::Error:
        return "error";
    case platform::BoxKind::Warning:
        return "warning";
    case platform::BoxKind::Information:
        return "information";
    case platform::BoxKind::Plain:
        break;
    }
    return "plain";
}

class ModalScriptedDialogs : public testlib::ScriptedDialogs
{
public:
    platform::BoxButton showBox(const platform::BoxRequest& request) override
    {
        const platform::BoxButton answer = ScriptedDialogs::showBox(request);
        QEventLoop whileOpen;
        QTimer::singleShot(0, &whileOpen, &QEventLoop::quit);
        whileOpen.exec();
        const QString line = QStringLiteral("%1: %2\n")
                                 .arg(QLatin1String(kindName(request.kind)),
                                      QString(request.text).replace(QRegularExpression("[\r\n]"), " | "));
        std::fputs(line.toUtf8().constData(), stdout);
        std::fflush(stdout);
        return answer;
    }
};

} // namespace

int main(int argc, char** argv)
{
    ModalScriptedDialogs dialogs;
    return runBoardProgram(argc, argv);
}
