// Colour requests through the dialog seam: the Qt dialog's answer, and the scripted one tests use.

#include "platform/Dialogs.h"
#include "platformgui/QtDialogPresenter.h"
#include "ScriptedGuiDialogs.h"

#include <QApplication>
#include <QColorDialog>
#include <QTest>
#include <QTimer>

class TestColorDialog : public QObject
{
    Q_OBJECT

private slots:
    // Each row runs the real Qt dialog once: the first accepts it, the second rejects it after a
    // colour has been picked.
    void qtDialogGivesTheConfirmedColourOnly_data()
    {
        QTest::addColumn<bool>("confirm");
        QTest::newRow("confirmed") << true;
        QTest::newRow("cancelled") << false;
    }

    void qtDialogGivesTheConfirmedColourOnly()
    {
        QFETCH(bool, confirm);
        const QColor initial(10, 20, 30);
        const QColor picked(200, 100, 50);
        QColor shownFirst;

        // Answers the dialog as soon as it is open.
        QTimer answer;
        // The timer polls every 10 ms because chooseColor stays inside the modal dialog until it
        // closes, so the answer has to come from timer events handled while the dialog is open.
        answer.setInterval(10);
        connect(&answer, &QTimer::timeout, this, [&] {
            auto* dialog = qobject_cast<QColorDialog*>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            // The timer stops at the first tick that finds a QColorDialog, so the dialog is
            // answered exactly once.
            answer.stop();
            // The colour is read before setCurrentColor, so the test can check that the dialog
            // opened on the initial colour.
            shownFirst = dialog->currentColor();
            dialog->setCurrentColor(picked);
            confirm ? dialog->accept() : dialog->reject();
        });
        answer.start();

        platform::QtDialogPresenter presenter;
        const std::optional<QColor> chosen = presenter.chooseColor({initial, nullptr});
        QCOMPARE(shownFirst, initial);
        // After a cancel the optional is empty, even though the picked colour was already set in
        // the dialog.
        QCOMPARE(chosen.has_value(), confirm);
        if (confirm)
            QCOMPARE(*chosen, picked);
    }

    void seamAnswersFromTheScriptThenCancels()
    {
        testlib::ScriptedGuiDialogs dialogs;
        // Two answers are queued and three colours are asked for. The third call finds the script
        // used up and is cancelled, but it is still logged as a request.
        dialogs.answerNextColor(QColor(Qt::red));
        dialogs.answerNextColor(std::nullopt);

        QCOMPARE(platform::Dialogs::chooseColor(QColor(Qt::black)), std::optional<QColor>(QColor(Qt::red)));
        QCOMPARE(platform::Dialogs::chooseColor(QColor(Qt::red)), std::nullopt);
        QCOMPARE(platform::Dialogs::chooseColor(QColor(Qt::blue)), std::nullopt);
        QCOMPARE(dialogs.colorRequests().size(), 3);
        QCOMPARE(dialogs.colorRequests().at(2).initial, QColor(Qt::blue));
        // No message box was asked for along the way.
        QVERIFY(dialogs.boxes().isEmpty());
    }

    // A test of code that asks for no colour installs the plain script: a colour asked for all the same
    // is cancelled, and no dialog opens.
    void presenterWithoutColourDialogCancelsUnseen()
    {
        // The closer rejects any real colour dialog, so a failure shows up as shown being true
        // rather than as a hung test.
        bool shown = false;
        QTimer closer;
        closer.setInterval(10);
        connect(&closer, &QTimer::timeout, this, [&] {
            if (auto* dialog = qobject_cast<QColorDialog*>(QApplication::activeModalWidget())) {
                shown = true;
                dialog->reject();
            }
        });
        closer.start();

        // This is the plain ScriptedDialogs, not the GUI variant, and a colour asked for through
        // it comes back cancelled.
        testlib::ScriptedDialogs dialogs;
        QCOMPARE(platform::Dialogs::chooseColor(QColor(Qt::black)), std::nullopt);
        QVERIFY(!shown);
    }
};

QTEST_MAIN(TestColorDialog)
#include "tst_colordialog.moc"
