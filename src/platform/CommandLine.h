#pragma once

#include <QString>

#include <optional>

namespace platform {

// Answers -h/--help and -v/--version on standard output, and refuses any other option or argument
// with the help on standard error. It runs before anything else: it needs no display and touches no
// window, settings file, database or instance block. Qt's own options (-platform, -style, -session
// and the like) are let through for the application object. Returns the exit code when the program
// is to end at once: 0 after the help or the version, 2 after a refused argument.
std::optional<int> answerCommandLine(int argc, char** argv, const QString& description);

} // namespace platform
