#pragma once

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QPlainTextEdit;
class QToolButton;
struct CurrentTask;

namespace store {
class BoardRequests;
}

namespace widgets {
class RowTableModel;
}

namespace mail {

class LetterGrid;
class MailSystem;
struct MailHandover;

// The mail composer "Mail to MS Outlook": writes a task's mail, offers the letter templates and
// hands the mail to the mail system. One window for the whole run, created hidden and opened
// modally by OpenMailComposer.
class TfrmEmailClient : public QDialog
{
    Q_OBJECT
public:
    TfrmEmailClient(store::BoardRequests& requests, const CurrentTask& currentTask, MailHandover& handover,
                    MailSystem& mailSystem, QWidget* parent = nullptr);
    ~TfrmEmailClient() override;

    // The board's entry: opens the window modally when the mail system is running and returns once
    // it has closed; otherwise tells the user and returns at once.
    void OpenMailComposer();

    void AdvMetroFormShow();
    void btnMailerSendMailClick();
    void btnAttachFileClick();
    // ARow 0 is the header row, ACol 0 the indicator column.
    void grdDocMailerLettersDblClickCell(int ARow, int ACol);
    void btnMailerCloserMailerClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void buildAddressTile(QWidget* parent);
    void buildBottomBar(QWidget* parent);
    void ClearMailFields();
    void GetEmailTemplates();
    void SetTemplateColumns();
    void appendTaskText();
    void MergeLetterTemplate();

    store::BoardRequests& m_requests;
    const CurrentTask& m_currentTask;
    MailHandover& m_handover;
    MailSystem& m_mailSystem;

    widgets::RowTableModel* m_letters = nullptr;
    LetterGrid* grdDocMailerLetters = nullptr;
    QPlainTextEdit* memMailerMsg = nullptr;
    QLineEdit* edtTargetMailerAddr = nullptr;
    QLineEdit* edtSenderMailerAddr = nullptr;
    QLineEdit* edtMailerMsgSubject = nullptr;
    QLineEdit* edtTargetMailerCCAddr = nullptr;
    QToolButton* btnAttachFile = nullptr;
    QCheckBox* chkMailerPreviewMsg = nullptr;
};

} // namespace mail
