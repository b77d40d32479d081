// The dialog seam without the GUI library: which presenter answers, and what a program without a screen
// does with a box.

#include "platform/Dialogs.h"

#include <QTemporaryFile>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <thread>
#include <unistd.h>

using platform::BoxButton;
using platform::BoxKind;

// Registers these types with Qt's meta-type system, which QTest::addColumn and QFETCH need before
// a data column can carry them.
Q_DECLARE_METATYPE(BoxKind)
Q_DECLARE_METATYPE(BoxButton)
Q_DECLARE_METATYPE(platform::BoxButtons)

namespace {

// Answers every box with one button.
class FixedPresenter : public platform::DialogPresenter
{
public:
    explicit FixedPresenter(BoxButton answer) : m_answer(answer) {}
    // Ignores the request and returns the fixed button, so the button a test gets back shows which
    // presenter answered.
    BoxButton showBox(const platform::BoxRequest&) override { return m_answer; }
    // Returns an engaged optional holding a default-built choice. Without a presenter, the test at
    // 102 expects an empty optional instead.
    std::optional<platform::OutputChoice> chooseOutput(const platform::OutputRequest&) override
    {
        return platform::OutputChoice{};
    }
    // A non-empty marker, so a test can tell this presenter's answer apart from the empty string
    // returned when no presenter answers.
    QString openFile(const platform::OpenFileRequest&) override { return QStringLiteral("chosen"); }

private:
    BoxButton m_answer;
};

// What step writes to the process's standard error.
template <typename Step> QByteArray standardErrorOf(Step&& step)
{
    // Takes the redirected standard error. If the temporary file cannot open, nothing is
    // redirected and this marker text comes back instead of the step's output.
    QTemporaryFile capture;
    if (!capture.open())
        return "cannot capture";
    // Flushes first so that text already buffered by stdio goes to the real standard error, not
    // into the capture.
    std::fflush(stderr);
    // Keeps a duplicate of the original descriptor so it can be restored. The dup2 after it points
    // descriptor 2 at the temporary file.
    const int saved = ::dup(STDERR_FILENO);
    ::dup2(capture.handle(), STDERR_FILENO);
    // Anything the step writes to descriptor 2, directly or through stdio, lands in the file.
    step();
    // Flushes again so the step's still-buffered output reaches the file before descriptor 2 is
    // switched back.
    std::fflush(stderr);
    ::dup2(saved, STDERR_FILENO);
    ::close(saved);
    // The writes went through the same open file description and left the offset at the end, so it
    // must go back to 0 before everything can be read.
    capture.seek(0);
    return capture.readAll();
}

} // namespace

// Drives platform::Dialogs through its static calls. A slot that installs a presenter sets it back
// to nullptr before it ends, so the next slot starts with none installed.
class TestDialogSeam : public QObject
{
    Q_OBJECT

private slots:
    // Each row gives the box's kind, an optional title, its buttons, the button expected back and
    // the exact bytes expected on standard error.
    void withoutAScreenBoxesGoToStandardErrorAndAreCancelled_data()
    {
        QTest::addColumn<BoxKind>("kind");
        QTest::addColumn<QString>("title");
        QTest::addColumn<platform::BoxButtons>("buttons");
        QTest::addColumn<BoxButton>("cancelButton");
        QTest::addColumn<QByteArray>("written");
        // With an empty title, the kind's name leads the text ("Warning: …"). The answer expected
        // is No, the cancel button, not the default Yes.
        QTest::newRow("question") << BoxKind::Warning << QString() << (BoxButton::Yes | BoxButton::No)
                                  << BoxButton::No << QByteArray("Warning: First line\nsecond line\n");
        QTest::newRow("error") << BoxKind::Error << QString() << platform::BoxButtons(BoxButton::Ok)
                               << BoxButton::Ok << QByteArray("Error: First line\nsecond line\n");
        // A non-empty title takes the place of the kind's name as the prefix.
        QTest::newRow("own title") << BoxKind::Information << QStringLiteral("UDL file not found")
                                   << platform::BoxButtons(BoxButton::Ok) << BoxButton::Ok
                                   << QByteArray("UDL file not found: First line\nsecond line\n");
    }

    void withoutAScreenBoxesGoToStandardErrorAndAreCancelled()
    {
        QFETCH(BoxKind, kind);
        QFETCH(QString, title);
        QFETCH(platform::BoxButtons, buttons);
        QFETCH(BoxButton, cancelButton);
        QFETCH(QByteArray, written);
        platform::BoxRequest request;
        request.kind = kind;
        request.title = title;
        // The lines are split by a carriage return, yet every expected output has a newline there
        // and ends with one, so the path without a screen turns '\r' into '\n'.
        request.text = QStringLiteral("First line\rsecond line");
        request.buttons = buttons;
        // The default is Yes for the question row and Ok otherwise. The answer still has to be the
        // cancel button, so the default plays no part here.
        request.defaultButton = buttons.testFlag(BoxButton::Yes) ? BoxButton::Yes : BoxButton::Ok;
        request.cancelButton = cancelButton;

        BoxButton answer = BoxButton::None;
        // No presenter has been installed at this point, so show takes the path without a screen.
        // It writes the text and returns the cancel button.
        QCOMPARE(standardErrorOf([&] { answer = platform::Dialogs::show(request); }), written);
        QCOMPARE(answer, cancelButton);
    }

    void withoutAScreenOtherRequestsAreCancelled()
    {
        // Without a presenter, both of these count as cancelled: an empty optional and an empty
        // string.
        QCOMPARE(platform::Dialogs::chooseOutput(platform::OutputRequest{}).has_value(), false);
        QCOMPARE(platform::Dialogs::openFile(platform::OpenFileRequest{}), QString());
    }

    // A program's default (the Qt dialogs) never displaces a presenter installed before it, as a test's.
    void anInstalledPresenterAnswersBeforeTheDefault()
    {
        // The two presenters answer differently (Yes and No), so each answer reveals which of them
        // took the call.
        FixedPresenter fallback(BoxButton::Yes);
        FixedPresenter installed(BoxButton::No);
        // setPresenter returns the presenter it replaces. nullptr here shows that no earlier slot
        // left one installed.
        QCOMPARE(platform::Dialogs::setPresenter(&installed), nullptr);
        // The default is set after the presenter, and askYesNo still gets No from the presenter,
        // so setting a default does not displace it.
        platform::Dialogs::setDefaultPresenter(&fallback);
        QCOMPARE(platform::Dialogs::askYesNo(QStringLiteral("Go on?")), BoxButton::No);

        // Removing the presenter hands it back. From then on calls fall to the default, which
        // answers Yes and returns the "chosen" marker.
        QCOMPARE(platform::Dialogs::setPresenter(nullptr), &installed);
        QCOMPARE(platform::Dialogs::askYesNo(QStringLiteral("Go on?")), BoxButton::Yes);
        QCOMPARE(platform::Dialogs::openFile(platform::OpenFileRequest{}), QStringLiteral("chosen"));

        // With neither a presenter nor a default, askYesNo writes something to standard error and
        // answers No.
        platform::Dialogs::setDefaultPresenter(nullptr);
        BoxButton answer = BoxButton::None;
        QVERIFY(!standardErrorOf([&] {
                     answer = platform::Dialogs::askYesNo(QStringLiteral("Go on?"));
                 }).isEmpty());
        QCOMPARE(answer, BoxButton::No);
    }

    // A thread without windows records its boxes for the window's thread: nothing is shown, each is answered
    // with its default button, and the window's thread keeps its own presenter.
    void aThreadOfItsOwnRecordsItsBoxes()
    {
        // This presenter answers No. The worker's askYesNo comes back Yes, so it was not this
        // presenter that answered the worker.
        FixedPresenter windows(BoxButton::No);
        platform::Dialogs::setPresenter(&windows);
        QList<platform::BoxRequest> recorded;
        BoxButton answered = BoxButton::None;
        std::thread other([&] {
            // Created on the worker before either box, so both calls after it are recorded. take()
            // runs while it still exists and hands them back in call order.
            platform::RecordedBoxes boxes;
            platform::Dialogs::error(QStringLiteral("first"));
            answered = platform::Dialogs::askYesNo(QStringLiteral("second"));
            recorded = boxes.take();
        });
        // Joining before any check orders the worker's writes to recorded and answered before this
        // thread reads them.
        other.join();

        QCOMPARE(recorded.size(), 2);
        QCOMPARE(recorded.at(0).text, QStringLiteral("first"));
        QCOMPARE(recorded.at(0).kind, BoxKind::Error);
        QCOMPARE(recorded.at(1).text, QStringLiteral("second"));
        QCOMPARE(answered, BoxButton::Yes);
        // Once the worker's calls return, this thread counts no box as still open.
        QCOMPARE(platform::Dialogs::openBoxes(), 0);
        // The worker's recording left this thread's presenter in place, so it still answers No.
        QCOMPARE(platform::Dialogs::askYesNo(QStringLiteral("here")), BoxButton::No);
        platform::Dialogs::setPresenter(nullptr);
    }

    // Boxes open one inside another are counted, and their closing told once the last closes.
    void theLastBoxClosingIsTold()
    {
        // Ends up holding the highest openBoxes() value seen while a box was being shown.
        int openWhileAsked = 0;
        // For the box whose text is "outer", opens a second box from inside showBox, so two boxes
        // are open at once.
        class Nesting : public FixedPresenter
        {
        public:
            explicit Nesting(int& open) : FixedPresenter(BoxButton::Ok), m_open(open) {}
            BoxButton showBox(const platform::BoxRequest& request) override
            {
                // Sampled as each box is shown: 1 for "outer" and 2 for "inner", so the maximum is
                // 2. This means a box is already counted as open when the presenter is called.
                m_open = std::max(m_open, platform::Dialogs::openBoxes());
                if (request.text == QStringLiteral("outer"))
                    platform::Dialogs::information(QStringLiteral("inner"));
                return FixedPresenter::showBox(request);
            }

        private:
            // A reference to the test's local, so the value can be read after the call returns.
            int& m_open;
        } nesting(openWhileAsked);
        platform::Dialogs::setPresenter(&nesting);
        int closings = 0;
        // The connection is kept so it can be broken before the locals its lambda captures go out
        // of scope.
        const auto counting = QObject::connect(&platform::Dialogs::closed(),
                                               &platform::BoxesClosed::allClosed, [&] { ++closings; });
        // This one call shows two nested boxes. closings ends at 1, so allClosed fires when the
        // outer box closes, not once per box.
        platform::Dialogs::information(QStringLiteral("outer"));
        QObject::disconnect(counting);
        platform::Dialogs::setPresenter(nullptr);

        QCOMPARE(openWhileAsked, 2);
        QCOMPARE(closings, 1);
        QCOMPARE(platform::Dialogs::openBoxes(), 0);
    }
};

// Runs the tests with no GUI application object. The slots that expect standard-error output rely
// on having no presenter installed.
QTEST_GUILESS_MAIN(TestDialogSeam)
#include "tst_dialogseam.moc"
