/*
 * Drives board::TaskMail's notification click with scripted dialogs and counting callbacks. A
 * missing recipient shows one error box and calls the drop-down callback, and a blank task shows
 * another error. Otherwise the task's agent address, the raw label as subject and the source
 * "KANBAN" are put on the shared MailHandover for the open callback, and the source is empty again
 * afterwards. The last test wires in the real composer with no mail settings, to show that it
 * reports the missing mail program and never appears.
 */
#include "board/TaskMail.h"
#include "mail/FrmEmailClient.h"
#include "mail/MailHandover.h"
#include "mail/SmtpMailSystem.h"
#include "ScriptedDialogs.h"
#include "store/BoardRequests.h"
#include "store/CurrentTask.h"
#include "store/WorkContext.h"

#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

class TestTaskMail : public QObject
{
    Q_OBJECT

private slots:
    void checksRecipientAndTask_data()
    {
        QTest::addColumn<QString>("agent");
        QTest::addColumn<QString>("taskLabel");
        QTest::addColumn<QStringList>("errors");
        QTest::addColumn<int>("dropDowns");
        QTest::addColumn<int>("openings");

        // Texts must match the boxes character for character, since QCOMPARE checks the whole
        // list.
        const QString noRecipient = "Select the receipient for this e-mail.";
        const QString noTask = "Select the task that is related to this e-mail.";
        QTest::newRow("no consultant")
            << QString() << "Call supplier: Desk 4" << QStringList{noRecipient} << 1 << 0;
        // With both missing, only the recipient box appears, so the recipient is checked first and
        // stops the click.
        QTest::newRow("neither") << QString() << QString() << QStringList{noRecipient} << 1 << 0;
        // The task label counts as blank when it holds only whitespace, yet a recipient of one
        // space passes, as the last row shows.
        QTest::newRow("no card") << "Desk 4"
                                 << " \t" << QStringList{noTask} << 0 << 0;
        QTest::newRow("consultant text of a blank") << " "
                                                    << "Call supplier: Desk 4" << QStringList() << 0 << 1;
    }

    void checksRecipientAndTask()
    {
        QFETCH(QString, agent);
        QFETCH(QString, taskLabel);
        QFETCH(QStringList, errors);
        QFETCH(int, dropDowns);
        QFETCH(int, openings);

        testlib::ScriptedDialogs dialogs;
        CurrentTask task;
        mail::MailHandover handover;
        int opened = 0;
        int droppedDown = 0;
        // The third argument is called when the mail composer should open; here it is only
        // counted.
        board::TaskMail taskMail(task, handover, [&] { ++opened; });
        taskMail.btnKanbanNotificationClick(agent, taskLabel, [&] { ++droppedDown; });

        QCOMPARE(dialogs.texts(), errors);
        for (const auto& box : dialogs.boxes())
            QCOMPARE(box.kind, platform::BoxKind::Error);
        QCOMPARE(droppedDown, dropDowns);
        QCOMPARE(opened, openings);
    }

    void handsTheTaskToTheComposer()
    {
        testlib::ScriptedDialogs dialogs;
        CurrentTask task;
        task.AgentEmail = "desk4@velora.example";
        mail::MailHandover handover;
        handover.MailFromAddress = "Office";
        mail::MailHandover seen;
        // Copies the handover at the moment the composer would open, since TaskMail empties its
        // source afterwards.
        board::TaskMail taskMail(task, handover, [&] { seen = handover; });
        taskMail.btnKanbanNotificationClick("Desk 4", " Call supplier: Desk 4 ", [] {});

        QCOMPARE(seen.MailToAddress, QString("desk4@velora.example"));
        QCOMPARE(seen.MailSubject, QString(" Call supplier: Desk 4 "));
        QCOMPARE(seen.MailSource, QString("KANBAN"));
        QCOMPARE(seen.MailFromAddress, QString("Office"));
        QCOMPARE(handover.MailSource, QString());
        QCOMPARE(dialogs.texts(), QStringList());
    }

    void composerWithoutMailSystemOpensNothing()
    {
        testlib::ScriptedDialogs dialogs;
        QTemporaryDir folder; // holds no mail settings
        CurrentTask task;
        store::BoardRequests requests(folder.path());
        mail::MailHandover handover;
        mail::SmtpMailSystem mailSystem(handover, folder.path());
        mail::TfrmEmailClient composer(requests, task, handover, mailSystem);
        bool shown = false;
        // Closes the composer should it open, so that a failure cannot hang the test.
        QTimer::singleShot(0, &composer, [&] {
            shown = composer.isVisible();
            composer.close();
        });
        board::TaskMail taskMail(task, handover, [&] { composer.OpenMailComposer(); });
        taskMail.btnKanbanNotificationClick("Desk 4", "Call supplier: Desk 4", [] {});

        QVERIFY(!shown);
        QCOMPARE(dialogs.texts(),
                 QStringList{"OutLook is not running on your machine.\r \rStart Outlook and retry."});
        // Even when the composer refuses to open, the handover's source is left empty.
        QCOMPARE(handover.MailSource, QString());
    }
};

QTEST_MAIN(TestTaskMail)
#include "tst_taskmail.moc"
