#pragma once

#include <QApplication>

namespace platform {

// Application object of both programs: an error escaping an event handler is reported, not fatal, the
// busy cursor shows while the program waits for the database, and Qt's dialogs answer the dialog seam
// while no other presenter is installed.
class Application : public QApplication
{
public:
    Application(int& argc, char** argv);
    ~Application() override;
    bool notify(QObject* receiver, QEvent* event) override;
};

} // namespace platform
