#include "CommandLine.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QTextStream>

#include <vector>

namespace platform {

namespace {

// What QGuiApplication, its X11 plugin and QApplication take from the command line themselves.
void addQtOptions(QCommandLineParser& parser)
{
    const auto addHidden = [&parser](const QString& names, const QString& valueName) {
        for (const QString& name : names.split(QLatin1Char(' '))) {
            QCommandLineOption option(name, QString(), valueName);
            option.setFlags(QCommandLineOption::HiddenFromHelp);
            parser.addOption(option);
        }
    };
    addHidden(QStringLiteral("platform platformpluginpath platformtheme plugin qwindowgeometry geometry "
                             "qwindowtitle title qwindowicon icon session display name visual style "
                             "stylesheet qmljsdebugger"),
              QStringLiteral("value"));
    addHidden(QStringLiteral("reverse nograb dograb sync widgetcount testability"), QString());
}

} // namespace

std::optional<int> answerCommandLine(int argc, char** argv, const QString& description)
{
    // The parser takes the program's name for its help from an application object; a core one needs
    // no display. It gets copies, since it removes the arguments it takes for itself.
    int count = argc;
    std::vector<char*> arguments(argv, argv + argc);
    const QCoreApplication core(count, arguments.data());
    const QString name = QCoreApplication::applicationName();

    QCommandLineParser parser;
    // Qt's own options are written with one dash: "-style" is one option, not five.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.setApplicationDescription(
        QStringLiteral("%1\nProgram folder: %2")
            .arg(description, QDir::toNativeSeparators(QCoreApplication::applicationDirPath())));
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Displays this help."));
    parser.addOption(help);
    const QCommandLineOption version = parser.addVersionOption();
    addQtOptions(parser);

    const bool parsed = parser.parse(QCoreApplication::arguments());
    if (!parsed || !parser.positionalArguments().isEmpty()) {
        const QString problem =
            parsed
                ? QStringLiteral("Unexpected argument '%1'.").arg(parser.positionalArguments().constFirst())
                : parser.errorText();
        QTextStream(stderr) << name << ": " << problem << "\n\n" << parser.helpText();
        return 2;
    }
    if (parser.isSet(help)) {
        QTextStream(stdout) << parser.helpText();
        return 0;
    }
    if (parser.isSet(version)) {
        QTextStream(stdout) << name << ' ' << QStringLiteral(VELORA_VERSION) << '\n';
        return 0;
    }
    return std::nullopt;
}

} // namespace platform
