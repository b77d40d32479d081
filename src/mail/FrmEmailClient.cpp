/*
 * Builds the composer from absolutely placed tiles: a letter template grid on the left, the
 * address fields and message memo on the right, and a bottom bar with preview, send and close.
 * Every show that is not a restore from the task bar clears the fields, reloads the templates,
 * fills To and From from the shared MailHandover and, for a mail from the board, adds the subject
 * and the task's text, then asks the mail system to create its mail item. Double-clicking a
 * template row fetches that letter and appends it to the memo. Sending copies the fields into the
 * handover, requires a subject and passes the memo text to the mail system; the destructor
 * releases the mail system's references.
 */
#include "FrmEmailClient.h"

#include "LetterGrid.h"
#include "MailHandover.h"
#include "MailSystem.h"
#include "MemoLines.h"

#include "platform/Dialogs.h"
#include "platform/TextTrim.h"
#include "platform/UncaughtErrors.h"
#include "platformgui/ReadableColors.h"
#include "store/BoardRequests.h"
#include "store/CurrentTask.h"
#include "widgets/FocusMark.h"
#include "widgets/RowTableModel.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QToolButton>

namespace mail {

namespace {

constexpr int clientWidth = 896;
constexpr int clientHeight = 551;
constexpr int bottomBarHeight = 45;
constexpr int guidColumn = 3; // the model's column; the grid counts the indicator column before it

// Both tiles and the bottom bar use these fills; the labels on them pick white or green ink.
const QColor tileBlue(0x41, 0x67, 0x92);
const QColor tileDark(0x41, 0x41, 0x41);

QFrame* makeTile(const QString& name, const QColor& fill, const QRect& geometry, QWidget* parent)
{
    // Without setAutoFillBackground the frame would not paint its palette's Window colour and
    // would show the dialog behind it.
    auto* tile = new QFrame(parent);
    tile->setObjectName(name);
    tile->setGeometry(geometry);
    tile->setAutoFillBackground(true);
    QPalette palette = tile->palette();
    palette.setColor(QPalette::Window, fill);
    tile->setPalette(palette);
    return tile;
}

QLabel* makeLabel(const QString& name, const QString& text, const QColor& ink, const QRect& geometry,
                  QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setGeometry(geometry);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, ink);
    label->setPalette(palette);
    return label;
}

QLineEdit* makeField(const QString& name, QLabel* label, int top, QWidget* parent)
{
    // Every field sits at x 78 and 350 pixels wide within its tile; only its top differs.
    auto* field = new QLineEdit(parent);
    field->setObjectName(name);
    field->setGeometry(78, top, 350, 22);
    // The label's text becomes the field's accessible name, and the label is set as its buddy.
    field->setAccessibleName(label->text());
    label->setBuddy(field);
    return field;
}

QPushButton* makeButton(const QString& name, const QString& caption, int left, QWidget* parent)
{
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(name);
    button->setGeometry(left, 10, 90, 25);
    // Enter in a field must not send the mail.
    button->setAutoDefault(false);
    return button;
}

// The ready-made text of a task's mail, line by line.
QStringList taskTextLines(const QString& description, const MailHandover& handover)
{
    // Blank lines separate each line of the task text; each entry is appended by addLines in turn.
    return {QString(), QStringLiteral("Dear ") + handover.MailGreetingName,
            QString(), QStringLiteral("KANBAN: Task Desc: ") + description + u'\r',
            QString(), QStringLiteral("The above task has been assigned to you.\r Kindly attend it."),
            QString(), QStringLiteral("Kind Regards"),
            QString(), handover.MailSignature};
}

} // namespace

TfrmEmailClient::TfrmEmailClient(store::BoardRequests& requests, const CurrentTask& currentTask,
                                 MailHandover& handover, MailSystem& mailSystem, QWidget* parent)
    : QDialog(parent), m_requests(requests), m_currentTask(currentTask), m_handover(handover),
      m_mailSystem(mailSystem), m_letters(new widgets::RowTableModel(this))
{
    setObjectName(QStringLiteral("frmEmailClient"));
    setWindowTitle(QStringLiteral("Mail to MS Outlook"));
    setFont(QFont(QStringLiteral("Tahoma"), 8));
    setFixedSize(clientWidth, clientHeight);

    auto* top = makeTile(QStringLiteral("pnlDocMailerTop"), tileBlue,
                         QRect(0, 0, clientWidth, clientHeight - bottomBarHeight), this);
    auto* heading =
        makeLabel(QStringLiteral("lblDocMailerTempLate"), QStringLiteral("E-Mail Templates"),
                  platform::readableTint(tileBlue, QColor(0x00, 0xFF, 0x00)), QRect(10, 6, 200, 18), top);
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);

    auto* gridPanel = makeTile(QStringLiteral("pnlDocMailerGrid"), Qt::white, QRect(8, 28, 395, 470), top);
    grdDocMailerLetters = new LetterGrid(m_letters, gridPanel);
    grdDocMailerLetters->setObjectName(QStringLiteral("grdDocMailerLetters"));
    grdDocMailerLetters->setToolTip(QStringLiteral("Double click to select"));
    grdDocMailerLetters->setAccessibleName(grdDocMailerLetters->toolTip());
    grdDocMailerLetters->setGeometry(gridPanel->rect());
    // The handler runs through platform::runReportingErrors, as the attach and send handlers do;
    // the close button is connected directly.
    connect(grdDocMailerLetters, &LetterGrid::dblClickCell, this, [this](int ARow, int ACol) {
        platform::runReportingErrors([&] { grdDocMailerLettersDblClickCell(ARow, ACol); });
    });

    buildAddressTile(top);
    memMailerMsg = new QPlainTextEdit(top);
    memMailerMsg->setObjectName(QStringLiteral("memMailerMsg"));
    memMailerMsg->setAccessibleName(QStringLiteral("Message"));
    memMailerMsg->setGeometry(414, 159, 474, 323);
    memMailerMsg->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memMailerMsg->setTabChangesFocus(true);

    buildBottomBar(this);
    // The focus mark is created on the top tile; the bottom bar gets its own in buildBottomBar.
    new widgets::FocusMark(top);

    // Tab goes grid, To, From, Subject, Cc, attach, memo, which differs from the fields'
    // top-to-bottom order.
    setTabOrder(grdDocMailerLetters, edtTargetMailerAddr);
    setTabOrder(edtTargetMailerAddr, edtSenderMailerAddr);
    setTabOrder(edtSenderMailerAddr, edtMailerMsgSubject);
    setTabOrder(edtMailerMsgSubject, edtTargetMailerCCAddr);
    setTabOrder(edtTargetMailerCCAddr, btnAttachFile);
    setTabOrder(btnAttachFile, memMailerMsg);
}

TfrmEmailClient::~TfrmEmailClient()
{
    // Runs when the dialog is destroyed, not on each close.
    m_mailSystem.ReleaseOutlookReferences();
}

void TfrmEmailClient::buildAddressTile(QWidget* parent)
{
    auto* tile = makeTile(QStringLiteral("pnlMailerAddress"), tileDark, QRect(414, 8, 474, 143), parent);
    // Top to bottom From, To, Cc, Subject; the tab order below goes To, From, Subject, Cc.
    const auto label = [tile](const char* name, const char* text, int top) {
        // Labels sit 3 pixels below their field's top to line up with the 22-pixel field.
        return makeLabel(QLatin1String(name), QLatin1String(text), Qt::white, QRect(10, top + 3, 64, 16),
                         tile);
    };
    edtSenderMailerAddr =
        makeField(QStringLiteral("edtSenderMailerAddr"), label("lblSender", "* From:", 8), 8, tile);
    edtTargetMailerAddr =
        makeField(QStringLiteral("edtTargetMailerAddr"), label("lblMailerReceiver", "* To...", 36), 36, tile);
    edtTargetMailerCCAddr =
        makeField(QStringLiteral("edtTargetMailerCCAddr"), label("lblMailerCC", "Cc...", 64), 64, tile);
    edtMailerMsgSubject = makeField(QStringLiteral("edtMailerMsgSubject"),
                                    label("lblMailerSubject", "* Subject:", 92), 92, tile);
    makeLabel(QStringLiteral("lblmailerMsg"),
              QStringLiteral("The email will be sent automatically to Outlook"), QColor(0x00, 0xFF, 0x00),
              QRect(10, 120, 400, 16), tile);

    btnAttachFile = new QToolButton(tile);
    btnAttachFile->setObjectName(QStringLiteral("btnAttachFile"));
    btnAttachFile->setToolTip(QStringLiteral("Add attachment"));
    btnAttachFile->setAccessibleName(btnAttachFile->toolTip());
    btnAttachFile->setIcon(style()->standardIcon(QStyle::SP_FileIcon));
    // Placed at x 438, just right of the Cc field, which ends at 428.
    btnAttachFile->setGeometry(438, 62, 26, 26);
    connect(btnAttachFile, &QToolButton::clicked, this,
            [this] { platform::runReportingErrors([this] { btnAttachFileClick(); }); });
}

void TfrmEmailClient::buildBottomBar(QWidget* parent)
{
    auto* bar = makeTile(QStringLiteral("pnlDocMailerBottom"), tileBlue,
                         QRect(0, clientHeight - bottomBarHeight, clientWidth, bottomBarHeight), parent);
    chkMailerPreviewMsg = new QCheckBox(QStringLiteral("Preview message in e-mail system"), bar);
    chkMailerPreviewMsg->setObjectName(QStringLiteral("chkMailerPreviewMsg"));
    chkMailerPreviewMsg->setToolTip(QStringLiteral("View message in MS Outlook"));
    chkMailerPreviewMsg->setGeometry(414, 12, 260, 21);
    // Preview starts checked; its state is read into the handover only on send.
    chkMailerPreviewMsg->setChecked(true);
    QPalette palette = chkMailerPreviewMsg->palette();
    palette.setColor(QPalette::WindowText, Qt::white);
    chkMailerPreviewMsg->setPalette(palette);

    auto* send = makeButton(QStringLiteral("btnMailerSendMail"), QStringLiteral("Send Mail"), 700, bar);
    send->setToolTip(QStringLiteral("Send e-mail"));
    connect(send, &QPushButton::clicked, this,
            [this] { platform::runReportingErrors([this] { btnMailerSendMailClick(); }); });
    auto* closer = makeButton(QStringLiteral("btnMailerCloserMailer"), QStringLiteral("Close"), 798, bar);
    connect(closer, &QPushButton::clicked, this, &TfrmEmailClient::btnMailerCloserMailerClick);
    new widgets::FocusMark(bar);
}

void TfrmEmailClient::OpenMailComposer()
{
    // exec runs only when the handover's OutlookRunning flag is set after the check; exec blocks
    // until the dialog closes.
    m_mailSystem.CheckOutlookRunning(parentWidget());
    if (m_handover.OutlookRunning)
        exec();
}

void TfrmEmailClient::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A window brought back from the task bar keeps what it holds.
    if (!event->spontaneous())
        platform::runReportingErrors([this] { AdvMetroFormShow(); });
}

void TfrmEmailClient::AdvMetroFormShow()
{
    // Clearing first drops the previous mail, since the one window is reused for every mail.
    ClearMailFields();
    GetEmailTemplates();
    edtTargetMailerAddr->setText(m_handover.MailToAddress);
    edtSenderMailerAddr->setText(m_handover.MailFromAddress);
    // Only a mail from the board gets the handover's subject and the task's text; other sources
    // start with an empty subject and memo.
    if (m_handover.MailSource == kanbanMailSource) {
        edtMailerMsgSubject->setText(m_handover.MailSubject);
        appendTaskText();
    }
    // The mail system's item is created after the fields are filled, on every real show.
    m_mailSystem.CreateOutlookMailItem();
}

void TfrmEmailClient::ClearMailFields()
{
    edtTargetMailerAddr->clear();
    edtSenderMailerAddr->clear();
    edtMailerMsgSubject->clear();
    edtTargetMailerCCAddr->clear();
    memMailerMsg->clear();
}

void TfrmEmailClient::GetEmailTemplates()
{
    // The grid is emptied before the request so old rows never show; the callback fills it only
    // when a batch arrives, and no batch leaves it empty.
    m_letters->setRows({});
    SetTemplateColumns();
    m_requests.letterTemplates([this](std::optional<platform::RowBatch> letters) {
        if (letters)
            m_letters->setRows(*std::move(letters));
    });
}

void TfrmEmailClient::SetTemplateColumns()
{
    // The fourth column holds the letter's key; it has no header and is hidden.
    m_letters->setColumns({{QStringLiteral("LetterDesc"), QStringLiteral("Decription")},
                           {QStringLiteral("LetterSalu"), QStringLiteral("Salutation")},
                           {QStringLiteral("LetterSubj"), QStringLiteral("Subject")},
                           {QStringLiteral("LetterGuid"), QString()}});
    QHeaderView* header = grdDocMailerLetters->horizontalHeader();
    // Only the three visible sections get widths; the hidden key column keeps its default.
    header->resizeSection(0, 140);
    header->resizeSection(1, 100);
    header->resizeSection(2, 175);
    // Hides model column 3 in the view, though the model still serves it for the lookup on
    // double-click.
    grdDocMailerLetters->setColumnHidden(guidColumn, true);
}

void TfrmEmailClient::appendTaskText()
{
    for (const QString& line : taskTextLines(m_currentTask.Text, m_handover))
        addLines(*memMailerMsg, line);
}

void TfrmEmailClient::grdDocMailerLettersDblClickCell(int ARow, int ACol)
{
    // The memo is cleared even when the click is refused, so the task text is gone either way.
    memMailerMsg->clear();
    if (ACol < 1 || ARow < 1) {
        platform::Dialogs::information(QStringLiteral("No mail text was selected...click grid to select."),
                                       this);
        return;
    }
    // The grid row is one ahead of the model row: double-clicking the first data row gives ARow 1
    // and reads model row 0.
    m_handover.MailLetterGuid = platform::trimmed(m_letters->index(ARow - 1, guidColumn).data().toString());
    MergeLetterTemplate();
}

void TfrmEmailClient::MergeLetterTemplate()
{
    // The letter arrives through a callback; without one nothing is appended, and the memo stays
    // cleared.
    m_requests.letter(m_handover.MailLetterGuid, [this](std::optional<store::LetterTemplate> letter) {
        if (!letter)
            return;
        addLines(*memMailerMsg, QString());
        addLines(*memMailerMsg, letter->salutation);
        // The letter's subject replaces whatever subject was typed or given by the handover.
        edtMailerMsgSubject->setText(letter->subject);
        addLines(*memMailerMsg, QString());
        addLines(*memMailerMsg, letter->subject);
        addLines(*memMailerMsg, QString());
        addLines(*memMailerMsg, letter->text);
    });
}

void TfrmEmailClient::btnMailerSendMailClick()
{
    // All fields go into the handover, trimmed, before the subject is checked, so a refused send
    // still leaves them there.
    m_handover.MailPreview = chkMailerPreviewMsg->isChecked();
    m_handover.MailToAddress = platform::trimmed(edtTargetMailerAddr->text());
    m_handover.MailFromAddress = platform::trimmed(edtSenderMailerAddr->text());
    m_handover.MailCcAddress = platform::trimmed(edtTargetMailerCCAddr->text());
    m_handover.MailSubject = platform::trimmed(edtMailerMsgSubject->text());
    // An empty subject after trimming stops the send and puts focus back on the field; the window
    // stays open.
    if (m_handover.MailSubject.isEmpty()) {
        platform::Dialogs::error(QStringLiteral("A mail subject must be entered."), this);
        edtMailerMsgSubject->setFocus();
        return;
    }
    // Closing after the hand-over ends exec and returns control to OpenMailComposer.
    m_mailSystem.SendMailToOutLook(memoText(*memMailerMsg));
    close();
}

void TfrmEmailClient::btnAttachFileClick()
{
    platform::OpenFileRequest request;
    request.owner = this;
    const QString path = platform::Dialogs::openFile(request);
    // An empty path means the dialog was cancelled; nothing is attached.
    if (!path.isEmpty())
        m_mailSystem.AddMailAttachment(path);
}

void TfrmEmailClient::btnMailerCloserMailerClick()
{
    // Like the dialog's own reject, close ends exec without sending.
    close();
}

} // namespace mail
