#pragma once

#include <QFlags>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class QWidget;

namespace platform {

enum class BoxKind
{
    Error,
    Warning,
    Information,
    Plain
};

enum class BoxButton
{
    None = 0x0,
    Ok = 0x1,
    Cancel = 0x2,
    Yes = 0x4,
    No = 0x8
};
Q_DECLARE_FLAGS(BoxButtons, BoxButton)

// One message box. Lines in text are separated by a carriage return, as the programs write them.
struct BoxRequest
{
    BoxKind kind = BoxKind::Information;
    QString title; // empty: the toolkit's caption for the kind
    QString text;
    BoxButtons buttons = BoxButton::Ok;
    BoxButton defaultButton = BoxButton::Ok;
    BoxButton cancelButton = BoxButton::Ok;
    QWidget* owner = nullptr;
};

// Where a report goes: a printer, the preview window or a file in one of the offered formats.
enum class OutputDestination
{
    Printer,
    Preview,
    File
};

struct OutputFormat
{
    QString name;    // "Adobe Acrobat (PDF)"
    QString pattern; // "*.pdf"
};

// The choice of a report's destination.
struct OutputRequest
{
    QString title;
    QStringList printers; // the default printer first; empty when none is installed
    QList<OutputFormat> formats;
    QWidget* owner = nullptr;
};

struct OutputChoice
{
    OutputDestination destination = OutputDestination::Preview;
    QString printer;
    int format = 0; // index into the request's formats
    QString fileName;
};

// A file-open dialog. Empty fields leave the toolkit's own: no title, the current folder, every file.
struct OpenFileRequest
{
    QString title;
    QString folder;
    QString filter;
    QWidget* owner = nullptr;
};

// Shows dialogs to the user. The programs' application object makes the Qt one the default; tests install
// a scripted answerer. Dialogs that need the GUI library (the colour dialog) are further interfaces that
// a presenter may also implement.
class DialogPresenter
{
public:
    virtual ~DialogPresenter() = default;
    virtual BoxButton showBox(const BoxRequest& request) = 0;
    // Nothing when the user cancels.
    virtual std::optional<OutputChoice> chooseOutput(const OutputRequest& request) = 0;
    // The chosen file's full path; empty when the user cancelled.
    virtual QString openFile(const OpenFileRequest& request) = 0;
};

// The one seam every dialog of the programs goes through.
namespace Dialogs {

// The caption a box shows: its title, else its kind's, and a plain box the program's name.
QString boxCaption(const BoxRequest& request);

// Installs presenter (not owned) and returns the previous one; nullptr restores the default presenter.
DialogPresenter* setPresenter(DialogPresenter* presenter);
// The presenter that answers while none is installed (not owned); nullptr restores the one of a program
// without a screen, which writes each box to standard error, answers it with its cancel button and
// cancels every other request.
void setDefaultPresenter(DialogPresenter* presenter);
// Installs presenter (not owned) for the calling thread alone, ahead of every other, and returns the
// previous one of that thread; nullptr removes it. A thread without windows records its boxes this way
// for the window's thread to show.
DialogPresenter* setThreadPresenter(DialogPresenter* presenter);
// The presenter that answers now on the calling thread.
DialogPresenter& presenter();
// How many boxes are open now, one inside another while each waits for its answer.
int openBoxes();

BoxButton show(const BoxRequest& request);
void error(const QString& text, QWidget* owner = nullptr);
void warning(const QString& text, QWidget* owner = nullptr);
void information(const QString& text, QWidget* owner = nullptr);
// A warning with Yes and No; Yes is the default (Enter), No the cancel button (Esc).
BoxButton askYesNo(const QString& text, QWidget* owner = nullptr);
std::optional<OutputChoice> chooseOutput(const OutputRequest& request);
QString openFile(const OpenFileRequest& request);

} // namespace Dialogs

// While it lives, takes the boxes its thread asks for instead of showing them, answering each with its
// default button; the thread that shows windows shows them later, in order (their owners are dropped).
class RecordedBoxes : public DialogPresenter
{
public:
    RecordedBoxes();
    ~RecordedBoxes() override;
    RecordedBoxes(const RecordedBoxes&) = delete;
    RecordedBoxes& operator=(const RecordedBoxes&) = delete;

    BoxButton showBox(const BoxRequest& request) override;
    std::optional<OutputChoice> chooseOutput(const OutputRequest&) override { return std::nullopt; }
    QString openFile(const OpenFileRequest&) override { return QString(); }

    // The boxes asked for since the last take, oldest first.
    QList<BoxRequest> take();

private:
    QList<BoxRequest> m_boxes;
    DialogPresenter* m_previous = nullptr;
};

} // namespace platform

Q_DECLARE_OPERATORS_FOR_FLAGS(platform::BoxButtons)
