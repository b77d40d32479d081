// The programs' application object and the dialog seam.

#include "platform/Dialogs.h"
#include "platformgui/Application.h"
#include "platformgui/QtDialogPresenter.h"
#include "ScriptedDialogs.h"

#include <QTest>

#include <memory>

namespace {

bool qtDialogsAnswer()
{
    return dynamic_cast<platform::QtDialogPresenter*>(&platform::Dialogs::presenter()) != nullptr;
}

} // namespace

class TestApplication : public QObject
{
    Q_OBJECT

private slots:
    // A presenter installed first (a test's, the board probe's) keeps answering; Qt's dialogs answer
    // while the application object lives and none is installed, and no longer once it has gone.
    void qtDialogsAnswerWhileTheApplicationLives()
    {
        QVERIFY(!qtDialogsAnswer());
        auto scripted = std::make_unique<testlib::ScriptedDialogs>();
        {
            int argc = 1;
            char name[] = "tst_application";
            char* argv[] = {name, nullptr};
            platform::Application application(argc, argv);
            QCOMPARE(&platform::Dialogs::presenter(),
                     static_cast<platform::DialogPresenter*>(scripted.get()));
            scripted.reset();
            QVERIFY(qtDialogsAnswer());
        }
        QVERIFY(!qtDialogsAnswer());
    }
};

QTEST_APPLESS_MAIN(TestApplication)
#include "tst_application.moc"
