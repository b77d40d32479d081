#include "mail/FrmEmailClient.h"
#include "mail/MailHandover.h"
#include "mail/MemoLines.h"
#include "mail/SmtpMailSystem.h"
#include "MailTestSupport.h"
#include "ScriptedDialogs.h"
#include "store/BoardRequests.h"
#include "StoreTestSupport.h"
#include "TestDatabases.h"
#include "TestFiles.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QJsonArray>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSqlError>
#include <QSqlQuery>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolButton>

using testlib::Backend;

namespace {

// Fixed card values that the handover receives and the tests compare against what the composer
// shows and sends.
const QString consultantAddress = QStringLiteral("desk4@velora.example");
const QString cardTitle = QStringLiteral("Call supplier: Desk 4");
const QString taskText = QStringLiteral("Ask for the winter rates");
// The two template GUIDs the merge test expects in MailLetterGuid; the third row's GUID is written
// inline, since no test looks it up.
const QString reminderGuid = QStringLiteral("{0A000000-0000-0000-0000-000000000001}");
const QString approvalGuid = QStringLiteral("{0A000000-0000-0000-0000-000000000002}");

// The task text of a card's mail, as the mail system receives it.
const QString taskBody = "\r\nDear \r\n\r\nKANBAN: Task Desc: " + taskText +
                         "\r\r\n\r\nThe above task has been assigned to you.\r Kindly attend it.\r\n\r\nKind "
                         "Regards\r\n\r\n\r\n";

// Inserts one template row with a fixed timestamp. A failed insert fails the running test and
// returns false, which leaves ComposerRig's ready false.
bool insertLetter(QSqlDatabase& db, const QString& guid, const QString& description,
                  const QString& salutation, const QString& subject, const QString& text)
{
    QSqlQuery query(db);
    query.prepare("INSERT INTO VL_LETTERS (LetterGUID, LetterDesc, LetterSalu, LetterSubj, LetterText, "
                  "LetterDateTime) VALUES (?, ?, ?, ?, ?, ?)");
    for (const QVariant& value :
         {QVariant(guid), QVariant(description), QVariant(salutation), QVariant(subject), QVariant(text),
          QVariant(QDateTime(QDate(2024, 5, 6), QTime(8, 0)))})
        query.addBindValue(value);
    if (!query.exec())
        QTest::qFail(qPrintable(query.lastError().text()), __FILE__, __LINE__);
    return query.isActive();
}

// The composer over a database of three letter templates, with the default mail account "Office"
// on a mail server of the test's own.
struct ComposerRig
{
    // The server options default to a plain server with no login. If the database, user or sink is
    // not ready, the constructor returns early with ready false, so each test's QVERIFY(rig.ready)
    // stops there.
    explicit ComposerRig(Backend backend, const mailtest::SmtpSink::Options& server = {})
        : database(backend, testlib::Content::Tables), user(database, storetest::demoCompany()), sink(server)
    {
        if (!database.isValid() || !user.isConnected() || !sink.isReady())
            return;
        // The request queue is connected and given the user's work context here, before the window
        // first asks it for templates.
        requests.connectDatabase();
        requests.setWorkContext(user.work);
        // The && chain stops at the first failing step. The settings name a single unsecured
        // account "Office" on the sink's port and make it the default.
        ready = mailtest::writeMailSettings(
                    user.programFolder.path(),
                    {{"Office", "office@velora.example", sink.port(), mail::Security::None, {}, {}, {}}},
                    "Office") &&
                insertLetter(database.direct(), reminderGuid, "Reminder", "Dear colleague,",
                             "Reminder: open task", " Please update the task.\r\nThanks. ") &&
                insertLetter(database.direct(), approvalGuid, "Approval", "", "Approval needed",
                             "Please approve.") &&
                insertLetter(database.direct(), "{0A000000-0000-0000-0000-000000000003}", "Birthday",
                             "Hi all,", "Cake at four", "In the kitchen.");
    }

    // What the board hands over for its selected card.
    void handOverCard(const QString& source = mail::kanbanMailSource)
    {
        // Sets what the board puts in the handover for its selected card. In the first test, the
        // source decides whether the composer fills subject and body from the card.
        handover.MailToAddress = consultantAddress;
        handover.MailSubject = cardTitle;
        handover.MailSource = source;
        user.task.Text = taskText;
    }

    // The database side has answered everything asked of it: the templates are read, or merged.
    bool settled()
    {
        // qWaitFor uses its default timeout and returns false if the queue is still busy then.
        return QTest::qWaitFor([this] { return !requests.isBusy(); });
    }
    void show()
    {
        // show() returns at once, unlike OpenMailComposer. Waiting afterwards means the grid
        // already holds the templates when the test goes on.
        window.show();
        settled();
    }

    template <typename T> T* child(const char* name) const { return window.findChild<T*>(name); }
    QLineEdit* field(const char* name) const { return child<QLineEdit>(name); }
    QString body() const { return mail::memoText(*child<QPlainTextEdit>("memMailerMsg")); }
    QTableView* grid() const { return child<QTableView>("grdDocMailerLetters"); }
    // The centre of the row's first cell in viewport coordinates, the frame that mouse events on
    // the viewport use.
    QPoint cellCentre(int row) const { return grid()->visualRect(grid()->model()->index(row, 0)).center(); }
    void click(const char* button) const
    {
        QTest::mouseClick(child<QAbstractButton>(button), Qt::LeftButton);
    }
    // As a mouse sends it: a click, then the double click and its release.
    static void doubleClick(QWidget* target, QPoint at)
    {
        QTest::mouseClick(target, Qt::LeftButton, {}, at);
        QTest::mouseDClick(target, Qt::LeftButton, {}, at);
        QTest::mouseRelease(target, Qt::LeftButton, {}, at);
    }
    void sendWithoutPreview()
    {
        // With preview unchecked the send goes to the SMTP server; with it checked the mail goes
        // to the recording mail command instead, as previewClosesWithoutSending shows.
        child<QCheckBox>("chkMailerPreviewMsg")->setChecked(false);
        click("btnMailerSendMail");
    }

    // Set only when the database, user, sink, settings file and all three template rows were set
    // up.
    bool ready = false;
    testlib::ScriptedDialogs dialogs;
    testlib::FreshDatabase database;
    storetest::BoardUser user;
    // Members are built in declaration order, not in the constructor's list order. requests,
    // system and window use user, mailCommand and handover, so those must stay declared above
    // them.
    store::BoardRequests requests{user.programFolder.path()};
    mailtest::SmtpSink sink;
    mailtest::RecordingMailCommand mailCommand;
    mail::MailHandover handover;
    // Gets the program folder where the settings file is written, and the recording script as its
    // mail command.
    mail::SmtpMailSystem system{handover, user.programFolder.path(), mailCommand.command()};
    // Declared last, so it is destroyed first, before everything it refers to.
    mail::TfrmEmailClient window{requests, user.task, handover, system};
};

// What the composer shows while it is open modally.
struct OpenState
{
    // Filled by a timer while the composer is open, because the window is already closed once
    // OpenMailComposer returns.
    bool modal = false;
    QStringList fields; // To, From, Cc, Subject
    QString body;
    QStringList templates;
};

} // namespace

class TestFrmEmailClient : public QObject
{
    Q_OBJECT

private slots:
    // Each case is run on both backends. "KANBAN" fills subject and body from the card; lower-case
    // "kanban" leaves both empty, so the source is matched case-sensitively.
    void opensWithTheCardAndTheTemplates_data()
    {
        testlib::addBackendColumn();
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("subject");
        QTest::addColumn<QString>("body");

        for (const Backend backend : {Backend::Sqlite, Backend::Postgres}) {
            testlib::newBackendRow("from the board", backend) << "KANBAN" << cardTitle << taskBody;
            testlib::newBackendRow("other caller", backend) << "kanban" << QString() << QString();
        }
    }

    void opensWithTheCardAndTheTemplates()
    {
        QFETCH(Backend, backend);
        QFETCH(QString, source);
        QFETCH(QString, subject);
        QFETCH(QString, body);
        VELORA_SKIP_UNLESS_AVAILABLE(backend);

        ComposerRig rig(backend);
        QVERIFY(rig.ready);
        rig.handOverCard(source);
        OpenState seen;
        // Looks once the window is open and the templates are read.
        QTimer look;
        look.setInterval(10);
        QObject::connect(&look, &QTimer::timeout, &rig.window, [&] {
            if (!rig.window.isVisible() || rig.requests.isBusy())
                return;
            look.stop();
            seen.modal = rig.window.isVisible() && rig.window.isModal();
            for (const char* name : {"edtTargetMailerAddr", "edtSenderMailerAddr", "edtTargetMailerCCAddr",
                                     "edtMailerMsgSubject"})
                seen.fields.append(rig.field(name)->text());
            seen.body = rig.body();
            const QAbstractItemModel* letters = rig.grid()->model();
            for (int row = 0; row < letters->rowCount(); ++row)
                seen.templates.append(letters->index(row, 0).data().toString());
            rig.click("btnMailerCloserMailer");
        });
        look.start();
        rig.window.OpenMailComposer();

        QVERIFY(seen.modal);
        QCOMPARE(rig.window.windowTitle(), QString("Mail to MS Outlook"));
        QCOMPARE(seen.fields, (QStringList{consultantAddress, QString(), QString(), subject}));
        QCOMPARE(seen.body, body);
        // Listed by description in alphabetical order, not insertion order, which was Reminder,
        // Approval, Birthday.
        QCOMPARE(seen.templates, (QStringList{"Approval", "Birthday", "Reminder"}));
        QCOMPARE(rig.dialogs.texts(), QStringList());
        QVERIFY(!rig.window.isVisible());

        const QHeaderView* header = rig.grid()->horizontalHeader();
        // The fourth column exists but stays hidden, so only the three visible headers and their
        // widths are checked.
        QCOMPARE(rig.grid()->model()->columnCount(), 4);
        QStringList headers;
        for (int column = 0; column < 3; ++column)
            headers.append(rig.grid()->model()->headerData(column, Qt::Horizontal).toString());
        QCOMPARE(headers, (QStringList{"Decription", "Salutation", "Subject"}));
        QCOMPARE((QList<int>{header->sectionSize(0), header->sectionSize(1), header->sectionSize(2)}),
                 (QList<int>{140, 100, 175}));
        QVERIFY(rig.grid()->isColumnHidden(3));
        QCOMPARE(header->height(), 22);
    }

    // Two ways the composer must refuse to open: the settings file is missing, or its account
    // points at a port where nothing listens.
    void notRunningOpensNothing_data()
    {
        QTest::addColumn<bool>("settings");
        QTest::newRow("no mail settings") << false;
        QTest::newRow("server silent") << true;
    }

    void notRunningOpensNothing()
    {
        QFETCH(bool, settings);
        ComposerRig rig(Backend::Sqlite);
        QVERIFY(rig.ready);
        const QString settingsFile = rig.user.programFolder.filePath("ZRVeloraMail.ini");
        // The rig always writes a settings file, so each row removes it first and only the second
        // row writes a new one.
        QVERIFY(QFile::remove(settingsFile));
        if (settings)
            QVERIFY(mailtest::writeMailSettings(rig.user.programFolder.path(),
                                                {{"Office",
                                                  "office@velora.example",
                                                  mailtest::closedPort(),
                                                  mail::Security::None,
                                                  {},
                                                  {},
                                                  {}}},
                                                "Office"));
        rig.handOverCard();
        bool shown = false;
        // Closes the window should it open, so that a failure cannot hang the test.
        QTimer::singleShot(0, &rig.window, [&] {
            shown = rig.window.isVisible();
            rig.window.close();
        });
        rig.window.OpenMailComposer();

        QVERIFY(!shown);
        QVERIFY(!rig.handover.OutlookRunning);
        QCOMPARE(rig.dialogs.texts(),
                 QStringList{"OutLook is not running on your machine.\r \rStart Outlook and retry."});
        // The refusal comes as an information box rather than an error box.
        QCOMPARE(rig.dialogs.boxes().first().kind, platform::BoxKind::Information);
    }

    void sendsWhatTheWindowHolds()
    {
        ComposerRig rig(Backend::Sqlite);
        QVERIFY(rig.ready);
        rig.handOverCard();
        rig.show();
        // keyClicks appends to the empty fields. The surrounding blanks must be trimmed before the
        // handover and the send, while the case is kept: OFFICE, not Office.
        QTest::keyClicks(rig.field("edtSenderMailerAddr"), " OFFICE ");
        QTest::keyClicks(rig.field("edtTargetMailerCCAddr"), " kim@velora.example ");
        rig.sendWithoutPreview();

        QCOMPARE(rig.dialogs.texts(), QStringList());
        QVERIFY(!rig.window.isVisible());
        QCOMPARE(rig.handover.MailFromAddress, QString("OFFICE"));
        QCOMPARE(rig.handover.MailCcAddress, QString("kim@velora.example"));
        QCOMPARE(rig.sink.mails().size(), 1);
        const QJsonObject mail = rig.sink.mails().first();
        QCOMPARE(mailtest::headerValues(mail, "To"), QStringList{consultantAddress});
        QCOMPARE(mailtest::headerValues(mail, "Cc"), QStringList{"kim@velora.example"});
        QCOMPARE(mailtest::headerValues(mail, "Subject"), QStringList{cardTitle});
        // The server's decoded body ends with one more CRLF than the composer's text.
        QCOMPARE(mail.value("body").toString(), taskBody + "\r\n");

        // The next opening offers the account of this send again, and nothing else of this mail.
        rig.show();
        QCOMPARE(rig.field("edtSenderMailerAddr")->text(), QString("OFFICE"));
        QCOMPARE(rig.field("edtTargetMailerCCAddr")->text(), QString());
        QVERIFY(!rig.child<QCheckBox>("chkMailerPreviewMsg")->isChecked());
    }

    void previewClosesWithoutSending()
    {
        ComposerRig rig(Backend::Sqlite);
        QVERIFY(rig.ready);
        rig.handOverCard();
        rig.show();
        QVERIFY(rig.child<QCheckBox>("chkMailerPreviewMsg")->isChecked());
        // With preview checked, sending closes the window and hands the mail to the mail command,
        // whose arguments include the body; the server gets nothing.
        rig.click("btnMailerSendMail");

        QVERIFY(!rig.window.isVisible());
        // Polls, since the record file appears only once the command has run.
        QTRY_VERIFY(QFile::exists(rig.mailCommand.recordFile()));
        QVERIFY(rig.mailCommand.arguments().contains(taskBody + "\r\n"));
        QCOMPARE(rig.sink.mails().size(), 0);
    }

    void subjectMustBeEntered_data()
    {
        QTest::addColumn<QString>("subject");
        QTest::newRow("empty") << QString();
        // A subject of blanks alone counts as no subject, like an empty field.
        QTest::newRow("blanks") << "   ";
    }

    void subjectMustBeEntered()
    {
        QFETCH(QString, subject);
        ComposerRig rig(Backend::Sqlite);
        QVERIFY(rig.ready);
        rig.handOverCard();
        rig.show();
        rig.field("edtMailerMsgSubject")->setText(subject);
        rig.sendWithoutPreview();

        QCOMPARE(rig.dialogs.texts(), QStringList{"A mail subject must be entered."});
        QCOMPARE(rig.dialogs.boxes().first().kind, platform::BoxKind::Error);
        QVERIFY(rig.window.isVisible());
        // After the error the window stays open with focus on the subject field.
        QCOMPARE(rig.window.focusWidget(), rig.field("edtMailerMsgSubject"));
        QCOMPARE(rig.sink.mails().size(), 0);
    }

    void refusedMailKeepsTheComposerOpen()
    {
        // The server answers every mail's data with this refusal; its text must appear in the
        // single dialog.
        ComposerRig rig(Backend::Sqlite,
                        {mail::Security::None, {}, {}, "550 5.1.1 Mailbox desk4 unavailable"});
        QVERIFY(rig.ready);
        rig.handover.MailFromAddress = "Office";
        rig.handOverCard();
        rig.show();
        // keyClicks appends, so the body becomes the task text followed by "Call me.", and it is
        // still there after the refusal.
        QTest::keyClicks(rig.child<QPlainTextEdit>("memMailerMsg"), "Call me.");
        rig.sendWithoutPreview();

        QCOMPARE(rig.dialogs.boxes().size(), 1);
        QVERIFY2(rig.dialogs.texts().first().contains("550 5.1.1 Mailbox desk4 unavailable"),
                 qPrintable(rig.dialogs.texts().first()));
        QVERIFY(rig.window.isVisible());
        QCOMPARE(rig.field("edtTargetMailerAddr")->text(), consultantAddress);
        QCOMPARE(rig.field("edtMailerMsgSubject")->text(), cardTitle);
        QCOMPARE(rig.body(), taskBody + "Call me.");
    }

    void attachmentsBelongToOneMail()
    {
        ComposerRig rig(Backend::Sqlite);
        QVERIFY(rig.ready);
        const QString abandoned = rig.user.programFolder.filePath("draft.txt");
        // The name has a space and a non-ASCII letter, so the check covers how the name survives
        // encoding to the server's decoded filename.
        const QString kept = rig.user.programFolder.filePath("Preisliste Äpfel.csv");
        QVERIFY(testlib::writeBytes(abandoned, "draft"));
        QVERIFY(testlib::writeBytes(kept, "apple;1.20\n"));
        rig.handOverCard();

        rig.show();
        rig.dialogs.answerNextOpenFile(abandoned);
        rig.click("btnAttachFile");
        // Escape closes the first opening without sending. The file attached there must not carry
        // over to the next opening.
        QTest::keyClick(&rig.window, Qt::Key_Escape);
        QVERIFY(!rig.window.isVisible());

        rig.show();
        rig.dialogs.answerNextOpenFile(kept);
        rig.click("btnAttachFile");
        // The dialogs have no answer queued for this request, so it is cancelled.
        rig.click("btnAttachFile"); // cancelled: nothing is added
        rig.sendWithoutPreview();

        // Three file requests in all, the first with no filter; the mail carries only the kept
        // file.
        QCOMPARE(rig.dialogs.openFileRequests().size(), 3);
        QCOMPARE(rig.dialogs.openFileRequests().first().filter, QString());
        QCOMPARE(rig.sink.mails().size(), 1);
        const QJsonArray attachments = rig.sink.mails().first().value("attachments").toArray();
        QCOMPARE(attachments.size(), 1);
        QCOMPARE(attachments.first().toObject().value("filename").toString(),
                 QString("Preisliste Äpfel.csv"));
    }

    void doubleClickMergesATemplate_data()
    {
        testlib::addBackendColumn();
        QTest::addColumn<int>("row");
        QTest::addColumn<bool>("byKeyboard");
        QTest::addColumn<QString>("guid");
        QTest::addColumn<QString>("subject");
        QTest::addColumn<QString>("body");

        for (const Backend backend : {Backend::Sqlite, Backend::Postgres}) {
            // Row 2 is Reminder in the sorted grid. The merged body is CRLF, salutation, a blank
            // line, subject, a blank line, then the text with its outer blanks trimmed and a final
            // CRLF: " Please update the task.\r\nThanks. " becomes "Please update the
            // task.\r\nThanks.\r\n".
            testlib::newBackendRow("with salutation, double click", backend)
                << 2 << false << reminderGuid << "Reminder: open task"
                << "\r\nDear colleague,\r\n\r\nReminder: open task\r\n\r\nPlease update the "
                   "task.\r\nThanks.\r\n";
            // Row 0 is Approval, chosen with Enter on its second column. Its empty salutation
            // leaves the body starting with three CRLFs.
            testlib::newBackendRow("empty salutation, Enter", backend)
                << 0 << true << approvalGuid << "Approval needed"
                << "\r\n\r\n\r\nApproval needed\r\n\r\nPlease approve.\r\n";
        }
    }

    void doubleClickMergesATemplate()
    {
        QFETCH(Backend, backend);
        QFETCH(int, row);
        QFETCH(bool, byKeyboard);
        QFETCH(QString, guid);
        QFETCH(QString, subject);
        QFETCH(QString, body);
        VELORA_SKIP_UNLESS_AVAILABLE(backend);

        ComposerRig rig(backend);
        QVERIFY(rig.ready);
        rig.handover.MailFromAddress = "Office";
        rig.handOverCard();
        rig.show();
        // Typed before the merge, to show that merging replaces only subject and body and keeps
        // To, sender and Cc.
        QTest::keyClicks(rig.field("edtTargetMailerCCAddr"), "kim@velora.example");
        if (byKeyboard) {
            rig.grid()->setCurrentIndex(rig.grid()->model()->index(row, 1));
            QTest::keyClick(rig.grid(), Qt::Key_Return);
        } else {
            rig.doubleClick(rig.grid()->viewport(), rig.cellCentre(row));
        }
        // Waits for the merge request to be answered before the fields are read.
        QVERIFY(rig.settled());

        QCOMPARE(rig.dialogs.texts(), QStringList());
        QCOMPARE(rig.handover.MailLetterGuid, guid);
        QCOMPARE(rig.body(), body);
        QCOMPARE(rig.field("edtMailerMsgSubject")->text(), subject);
        QCOMPARE(rig.field("edtTargetMailerAddr")->text(), consultantAddress);
        QCOMPARE(rig.field("edtSenderMailerAddr")->text(), QString("Office"));
        QCOMPARE(rig.field("edtTargetMailerCCAddr")->text(), QString("kim@velora.example"));
    }

    void doubleClickOnTheHeadersSelectsNothing_data()
    {
        testlib::addBackendColumn();
        QTest::addColumn<Qt::Orientation>("header");
        for (const Backend backend : {Backend::Sqlite, Backend::Postgres}) {
            testlib::newBackendRow("header row", backend) << Qt::Horizontal;
            testlib::newBackendRow("indicator column", backend) << Qt::Vertical;
        }
    }

    void doubleClickOnTheHeadersSelectsNothing()
    {
        QFETCH(Backend, backend);
        QFETCH(Qt::Orientation, header);
        VELORA_SKIP_UNLESS_AVAILABLE(backend);

        ComposerRig rig(backend);
        QVERIFY(rig.ready);
        rig.handOverCard();
        rig.show();
        QHeaderView* clicked =
            header == Qt::Horizontal ? rig.grid()->horizontalHeader() : rig.grid()->verticalHeader();
        // Points inside the first section: 40 px right and 10 down on the horizontal header, or 6
        // right and 5 down on the vertical one.
        const QPoint firstSection = header == Qt::Horizontal
                                        ? QPoint(clicked->sectionViewportPosition(0) + 40, 10)
                                        : QPoint(6, clicked->sectionViewportPosition(0) + 5);
        rig.doubleClick(clicked->viewport(), firstSection);

        QCOMPARE(rig.dialogs.texts(), QStringList{"No mail text was selected...click grid to select."});
        QCOMPARE(rig.dialogs.boxes().first().kind, platform::BoxKind::Information);
        // The card's body is emptied while its subject stays.
        QCOMPARE(rig.body(), QString());
        QCOMPARE(rig.field("edtMailerMsgSubject")->text(), cardTitle);
    }

    void templateGoneLeavesAnEmptyBody_data()
    {
        testlib::addBackendColumn();
        QTest::addColumn<bool>("emptyList");
        for (const Backend backend : {Backend::Sqlite, Backend::Postgres}) {
            testlib::newBackendRow("deleted meanwhile", backend) << false;
            testlib::newBackendRow("empty list", backend) << true;
        }
    }

    void templateGoneLeavesAnEmptyBody()
    {
        QFETCH(Backend, backend);
        QFETCH(bool, emptyList);
        VELORA_SKIP_UNLESS_AVAILABLE(backend);

        ComposerRig rig(backend);
        QVERIFY(rig.ready);
        // In the empty-list row the templates are gone before the window opens; in the other row
        // they are deleted after the grid was filled.
        if (emptyList)
            QVERIFY(storetest::execDirect(rig.database.direct(), "DELETE FROM VL_LETTERS"));
        rig.handOverCard();
        rig.show();
        QVERIFY(storetest::execDirect(rig.database.direct(), "DELETE FROM VL_LETTERS"));
        // An empty grid still offers one empty row to click, as the product's grid does.
        rig.window.grdDocMailerLettersDblClickCell(1, 1);
        QVERIFY(rig.settled());

        // Unlike a header double click, a missing template raises no dialog; it only empties the
        // body.
        QCOMPARE(rig.dialogs.texts(), QStringList());
        QCOMPARE(rig.body(), QString());
        QCOMPARE(rig.field("edtMailerMsgSubject")->text(), cardTitle);
    }
};

// Supplies main(), creating the application object the widget tests need and running every private
// slot as a test.
QTEST_MAIN(TestFrmEmailClient)
#include "tst_frmemailclient.moc"
