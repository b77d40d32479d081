/*
 * The editor side of the Kanban form: its radios, consultant lookup, colour buttons and Save, Edit
 * and Delete buttons fill m_currentTask from the controls and pass it to m_requests, which answers
 * later through callbacks. Reads the editor must wait for (a consultant's details, a task loaded
 * for editing) are counted in m_editorRequests, and actions handed to afterEditorReads run once
 * that count is back at zero. Before each insert, update or delete, the row is announced to
 * KBDBAdapter with beginOwnWrite, and the returned token is passed back with ownWriteAnswered when
 * the answer arrives. EditMode decides whether Save inserts a new task or updates the one loaded
 * by Edit, and m_saving holds off a second save until the first has been answered.
 */
#include "FrmKanban.h"
#include "TaskRow.h"
#include "TaskTitle.h"

#include "platform/Dialogs.h"
#include "platform/TextTrim.h"
#include "platform/UncaughtErrors.h"
#include "platformgui/ColorDialog.h"
#include "platformgui/ColorValue.h"
#include "platformgui/ReadableColors.h"
#include "widgets/KanbanBoard.h"
#include "widgets/KanbanDatabaseAdapter.h"
#include "widgets/LengthLimit.h"
#include "widgets/LookupComboBox.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QUuid>

#include <algorithm>

namespace {

// The values of EditMode: with newMode, Save inserts a task; with changeMode, it updates the task
// that Edit loaded.
const QString newMode = QStringLiteral("KBNew");
const QString changeMode = QStringLiteral("KBChange");
// Stored as the task's PersonType, and compared against it when a task is loaded for editing.
const QString consultantKind = QStringLiteral("Cons");
const QString adhocKind = QStringLiteral("Adhoc");

// Colours as integers, turned into QColor by platform::colorFromValue wherever they are used.
constexpr int readOnlyGrey = 15000804;
constexpr int white = 16777215;
constexpr int navy = 8388608;
constexpr int oddConsultantRow = 15784647;
// The description's default length limit; ShowTaskForEdit raises it for a longer stored text, and
// ClearEditorFields restores it.
constexpr int descriptionLength = 250;

// One priority radio's stored text, card marker colour and sort key; FillChangedTask copies all
// three into the task together.
struct PriorityChoice
{
    QString priority;
    int markerColor;
    int sortKey;
};

// Sort keys rise with priority: Low 1, Med 2, High 3. ShowTaskForEdit matches a stored Priority
// against these texts.
const PriorityChoice low{QStringLiteral("Low"), 4095231, 1};
const PriorityChoice medium{QStringLiteral("Med"), 65280, 2};
const PriorityChoice high{QStringLiteral("High"), 255, 3};

// The fill comes with text colours that read on it, whatever the desktop's palette.
void setBackground(QWidget* control, const QColor& colour)
{
    // The fallback comes from the application palette, not the control's own, so colours set on
    // this control by an earlier call do not feed into the next.
    const QColor text =
        platform::readableTextColor(colour, QApplication::palette(control).color(QPalette::Text));
    QPalette palette = control->palette();
    palette.setColor(QPalette::Base, colour);
    palette.setColor(QPalette::Text, text);
    // The hint colour is derived from the text colour just chosen, so that placeholders stay
    // readable on the same fill.
    palette.setColor(QPalette::PlaceholderText, platform::readableHintColor(colour, text));
    control->setPalette(palette);
}

void setWritable(QLineEdit* box, bool writable, const QColor& background)
{
    box->setReadOnly(!writable);
    setBackground(box, background);
}

// A key in registry form: 38 characters, braces, upper-case hexadecimal digits.
QString newTaskKey()
{
    return QUuid::createUuid().toString(QUuid::WithBraces).toUpper();
}

// From the name's last dot, dot included; empty when the name has none.
QString fileExtension(const QString& fileName)
{
    // Scans from the end and stops at a path separator or a drive colon, so "C:\pics\me.BMP" gives
    // ".BMP", while "dir.v2/photo" gives empty rather than ".v2/photo".
    for (qsizetype i = fileName.size() - 1; i >= 0; --i) {
        const QChar c = fileName.at(i);
        if (c == QLatin1Char('.'))
            return fileName.mid(i);
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char(':'))
            break;
    }
    return {};
}

// Code that checks a person kind sets the other controls itself: the radios' handlers are the user's.
void checkQuietly(QRadioButton* radio)
{
    // Only this radio's signals are blocked; the radio it unchecks still emits toggled(false),
    // which the handlers connected in connectEditor ignore.
    const QSignalBlocker quiet(radio);
    radio->setChecked(true);
}

} // namespace

// Routes the editor's signals to its handlers. The radio and consultant handlers run through
// platform::runReportingErrors.
void TfrmKanban::connectEditor()
{
    // The checked state, not a click: keys and assistive technology check a radio without one.
    for (const auto& [radio, handler] : {std::pair{radConsult, &TfrmKanban::radConsultClick},
                                         std::pair{radAdhoc, &TfrmKanban::radAdhocClick}}) {
        // The init-capture copies the member pointer into the lambda, because the pair list being
        // iterated is a temporary that ends with the loop.
        connect(radio, &QRadioButton::toggled, this, [this, handler = handler](bool checked) {
            if (checked)
                platform::runReportingErrors([this, handler] { (this->*handler)(); });
        });
    }
    // Re-applied on every change using m_descriptionLimit, which can be above descriptionLength
    // while a longer stored text is being edited.
    connect(memKBTaskDesc, &QPlainTextEdit::textChanged, this,
            [this] { widgets::keepWithinLength(memKBTaskDesc, m_descriptionLimit); });
    // The combo box's grid calls this for each row it draws; cboKBAgentDrawProp fills in the row's
    // background.
    cboKBAgent->setDrawPropHook([this](widgets::GridRowLook& look) { cboKBAgentDrawProp(look); });
    connect(cboKBAgent, &widgets::LookupComboBox::gridSelectedCell, this, [this](const QVariant& key) {
        platform::runReportingErrors([&] { cboKBAgentGridSelectedCell(key); });
    });
}

void TfrmKanban::SetupConsultantList()
{
    // AgId is the column whose value a selection delivers to cboKBAgentGridSelectedCell; the list
    // itself is filled when m_requests answers.
    cboKBAgent->setKeyField(QStringLiteral("AgId"));
    m_requests.consultants(
        [this](platform::RowBatch consultants) { cboKBAgent->setListSource(std::move(consultants)); });
}

void TfrmKanban::setTitleColor(int value)
{
    // Kept so that FillChangedTask and the colour dialog can read the current title colour.
    m_titleColor = value;
    const QColor title = platform::colorFromValue(value);
    QPalette palette = edtKBTaskTitle->palette();
    palette.setColor(QPalette::Text, title);
    // The box's own fill unless the title would not read on it; then white or black.
    palette.setColor(QPalette::Base, platform::readableTextColor(
                                         title, QApplication::palette(edtKBTaskTitle).color(QPalette::Base)));
    edtKBTaskTitle->setPalette(palette);
}

void TfrmKanban::setDescriptionBackground(int value)
{
    m_descriptionBackground = value;
    setBackground(memKBTaskDesc, platform::colorFromValue(value));
}

// Restores the editor's defaults: consultant kind, all person controls enabled, Medium priority,
// the white description fill and the navy title colour. Text is left alone; ClearEditorFields
// empties it.
void TfrmKanban::ResetEditor()
{
    setWritable(edtKBAdhocName, false, platform::colorFromValue(readOnlyGrey));
    // Checked quietly, because the lines around it already set what radConsultClick would.
    checkQuietly(radConsult);
    radConsult->setEnabled(true);
    radAdhoc->setEnabled(true);
    cboKBAgent->setEnabled(true);
    radMedium->setChecked(true);
    setDescriptionBackground(white);
    setTitleColor(navy);
}

void TfrmKanban::ClearEditorFields()
{
    edtKBAdhocName->clear();
    edtKBTaskTitle->clear();
    // Reset before clearing, so that a limit raised while editing a long task does not carry over
    // to the next new task.
    m_descriptionLimit = descriptionLength;
    memKBTaskDesc->clear();
}

// Only the person fields are cleared; AgentID and AgentEmail keep their values.
void TfrmKanban::ClearPersonValues()
{
    m_currentTask.ConsultName.clear();
    m_currentTask.AdhocName.clear();
    m_currentTask.PersonType.clear();
    m_currentTask.Bitmap.clear();
}

void TfrmKanban::radConsultClick()
{
    // Returns without change when the radio is not checked, whoever calls it.
    if (!radConsult->isChecked())
        return;
    setWritable(edtKBAdhocName, false, platform::colorFromValue(readOnlyGrey));
    cboKBAgent->setEnabled(true);
    edtKBAdhocName->clear();
}

void TfrmKanban::radAdhocClick()
{
    if (!radAdhoc->isChecked())
        return;
    setWritable(edtKBAdhocName, true, platform::colorFromValue(white));
    cboKBAgent->setEnabled(false);
    // An emptied consultant text makes ValidateTask and FillChangedTask see no consultant.
    cboKBAgent->setText(QString());
    edtKBAdhocName->clear();
}

void TfrmKanban::cboKBAgentGridSelectedCell(const QVariant& key)
{
    // A null key means there was no consultant row to pick, so the user is told how to add
    // consultants, and no fetch is made.
    if (key.isNull()) {
        platform::Dialogs::show({platform::BoxKind::Plain, QString(),
                                 QStringLiteral("The consultants are not setup.\r"
                                                "Use the configuration option to set them up."),
                                 platform::BoxButton::Ok, platform::BoxButton::Ok, platform::BoxButton::Ok,
                                 this});
        return;
    }
    // Set before the fetch, because fetchAgent is given m_currentTask and looks up this AgentID.
    m_currentTask.AgentID = platform::trimmed(key.toString());
    FetchAgentDetails();
}

void TfrmKanban::cboKBAgentDrawProp(widgets::GridRowLook& look)
{
    // Rows alternate, starting with white: row 0 is white, row 1 is oddConsultantRow, row 2 is
    // white again.
    look.background = platform::colorFromValue(look.row % 2 == 1 ? oddConsultantRow : white);
}

void TfrmKanban::FetchAgentDetails()
{
    // Counted before the request is made, so that a save clicked before the answer arrives waits
    // for it; editorRequestAnswered lowers the count again.
    ++m_editorRequests;
    m_requests.fetchAgent(m_currentTask, [this](const platform::RowBatch& agent) {
        takeAgentDetails(agent);
        editorRequestAnswered();
    });
}

void TfrmKanban::takeAgentDetails(const platform::RowBatch& agent)
{
    // An empty answer leaves Bitmap and AgentEmail as they were.
    if (agent.isEmpty())
        return;
    m_currentTask.Bitmap = platform::trimmed(agent.value(0, QStringLiteral("AgPhoto")).toString());
    m_currentTask.AgentEmail = platform::trimmed(agent.value(0, QStringLiteral("AgEmail")).toString());
    // Only a .bmp photo is kept, in any letter case: "me.BMP" stays, while "me.png" or a name with
    // no extension clears both Bitmap and BitmapName.
    if (fileExtension(m_currentTask.Bitmap).toLower() != QLatin1String(".bmp")) {
        m_currentTask.Bitmap.clear();
        m_currentTask.BitmapName.clear();
    }
}

void TfrmKanban::afterEditorReads(std::function<void()> then)
{
    // With no read outstanding the action runs at once; otherwise it is queued, and queued actions
    // run in order.
    if (m_editorRequests == 0)
        then();
    else
        m_afterEditorReads.push_back(std::move(then));
}

void TfrmKanban::editorRequestAnswered()
{
    // Only the answer that brings the count to zero runs the queue. std::exchange empties the
    // member first, so an action that queues itself again lands in a fresh list and is neither
    // lost nor run twice.
    if (--m_editorRequests > 0)
        return;
    for (const auto& then : std::exchange(m_afterEditorReads, {}))
        platform::runReportingErrors(then);
}

void TfrmKanban::btnTitleColorClick()
{
    // chooseColor gives no value when the dialog is cancelled, and the colour then stays as it
    // was.
    if (const auto chosen = platform::Dialogs::chooseColor(platform::colorFromValue(m_titleColor), this))
        setTitleColor(platform::valueFromColor(*chosen));
}

void TfrmKanban::btnKBBGTaskColorClick()
{
    if (const auto chosen =
            platform::Dialogs::chooseColor(platform::colorFromValue(m_descriptionBackground), this)) {
        m_currentTask.TextBGColor = platform::valueFromColor(*chosen);
        setDescriptionBackground(m_currentTask.TextBGColor);
    }
}

void TfrmKanban::btnKBCalendarClick()
{
    // Does nothing when no calendar handler has been set.
    if (m_openCalendar)
        m_openCalendar();
}

void TfrmKanban::btnKBClearClick()
{
    // Switching to newMode first means the next save inserts, even when a task had been loaded for
    // editing.
    EditMode = newMode;
    ClearEditorFields();
    ClearPersonValues();
    ResetEditor();
}

bool TfrmKanban::ValidateTask()
{
    // The first missing input is reported, then the user is taken to it.
    const auto fail = [this](const QString& message, QWidget* field) {
        platform::Dialogs::error(message, this);
        if (field == cboKBAgent)
            cboKBAgent->showDropDown();
        else
            field->setFocus();
        return false;
    };
    // Checked in this order: person, title, description. Only the first missing one is reported.
    if (radConsult->isChecked() && platform::trimmed(cboKBAgent->text()).isEmpty())
        return fail(QStringLiteral("Please select a consultant."), cboKBAgent);
    if (radAdhoc->isChecked() && platform::trimmed(edtKBAdhocName->text()).isEmpty())
        return fail(QStringLiteral("A task responsible must be entered."), edtKBAdhocName);
    if (platform::trimmed(edtKBTaskTitle->text()).isEmpty())
        return fail(QStringLiteral("A task title must be entered."), edtKBTaskTitle);
    if (platform::trimmed(memKBTaskDesc->toPlainText()).isEmpty())
        return fail(QStringLiteral("A task description is required."), memKBTaskDesc);
    return true;
}

void TfrmKanban::FillNewTask()
{
    CurrentTask& task = m_currentTask;
    // Cleared here, because FillChangedTask sets BitmapName again only when a consultant is
    // chosen.
    task.BitmapName.clear();
    task.MarkerSize = 3;
    task.MarkerTop = 1;
    task.ItemExpanded = true;
    task.ItemExpandable = true;
    // A new key on each insert, so saving the same input twice makes two tasks.
    task.NewGuidKey = newTaskKey();
    task.ColumnNo = 0;
    FillChangedTask();
}

void TfrmKanban::FillChangedTask()
{
    CurrentTask& task = m_currentTask;
    // TitleBackup keeps the title as typed, and Title adds the person through cardTitle. Edit
    // loads TitleBackup back into the box, so the name is not added a second time.
    task.TitleBackup = platform::trimmed(edtKBTaskTitle->text());
    task.Title = task.TitleBackup;
    // When neither radio is checked, the person fields keep whatever they held before.
    if (radConsult->isChecked()) {
        task.ConsultName = platform::trimmed(cboKBAgent->text());
        task.Title = board::cardTitle(task.Title, task.ConsultName);
        task.BitmapName = task.ConsultName;
        task.PersonType = consultantKind;
    } else if (radAdhoc->isChecked()) {
        task.AdhocName = platform::trimmed(edtKBAdhocName->text());
        task.Title = board::cardTitle(task.Title, task.AdhocName);
        task.PersonType = adhocKind;
    }
    task.TitleColor = m_titleColor;
    task.Text = platform::trimmed(memKBTaskDesc->toPlainText());
    task.TextBGColor = m_descriptionBackground;
    // Medium whenever neither Low nor High is checked, including when no priority radio is checked
    // at all.
    const PriorityChoice& priority = radLow->isChecked() ? low : radHigh->isChecked() ? high : medium;
    task.Priority = priority.priority;
    task.MarkerColor = priority.markerColor;
    task.SortKey = priority.sortKey;
}

// What was typed stays when the store could not take it: the user can try again. The card shows the task
// at once; the editor waits for the answer, and a second save waits for the first.
void TfrmKanban::btnKBAddTaskClick()
{
    if (!ValidateTask())
        return;
    // Checked after validation, so a save clicked during another one still shows what is missing.
    if (m_saving)
        return;
    if (m_editorRequests > 0) {
        // The consultant's details, or the task, are still being read: the save follows.
        afterEditorReads([this] { btnKBAddTaskClick(); });
        return;
    }
    // A snapshot of the input as it is saved; taskSaved compares the editor against it when the
    // answer arrives.
    const QStringList input = editorInput();
    if (EditMode == newMode) {
        FillNewTask();
        // A copy is kept for the callback, because m_currentTask can change while the answer is
        // awaited.
        const CurrentTask task = m_currentTask;
        const quint64 own =
            KBDBAdapter->beginOwnWrite(task.NewGuidKey, board::taskRow(task, m_workContext.CompanyCode));
        chartFollowsCards();
        setSaving(true);
        m_requests.insertTask(task, [this, own, input, task](bool inserted) {
            setSaving(false);
            // Every answer hands the token back, whether or not the store took the write.
            KBDBAdapter->ownWriteAnswered(own);
            // The statistics are refreshed whether or not the insert succeeded.
            btnShowStatsClick();
            if (inserted) {
                recordStep(board::addedStep(task, m_workContext.CompanyCode));
                taskSaved(input);
            }
        });
    } else if (EditMode == changeMode) {
        FillChangedTask();
        const CurrentTask task = m_currentTask;
        const quint64 own = KBDBAdapter->beginOwnWrite(task.SelectedGuidKey,
                                                       board::changedTaskRow(VLKanBanBoard->model(), task));
        setSaving(true);
        // With no value, only the statistics change and the input stays. With zero rows, the task
        // was gone. With any other count, the save is recorded and the editor may empty.
        m_requests.updateTask(task, [this, own, input, task](std::optional<int> changed) {
            setSaving(false);
            KBDBAdapter->ownWriteAnswered(own);
            btnShowStatsClick();
            if (changed && *changed == 0) {
                platform::Dialogs::information(
                    QStringLiteral("The selected item no longer exists: another user may have deleted it.\r"
                                   "Click Refresh to see the changes and continue."),
                    this);
                // Saving again stores the input as a new task.
                EditMode = newMode;
                radConsult->setEnabled(true);
                radAdhoc->setEnabled(true);
            } else if (changed) {
                // Only what this save changed in the task as it was read for editing is taken back.
                if (m_taskAsRead.value(0, QStringLiteral("KBGuidKey")).toString() == task.SelectedGuidKey) {
                    recordStep(board::savedStep(task, m_workContext.CompanyCode, m_taskAsRead));
                    board::takeSaved(m_taskAsRead, task);
                }
                taskSaved(input);
            }
        });
    }
}

// Save Task takes no second click until the first save was answered.
void TfrmKanban::setSaving(bool saving)
{
    m_saving = saving;
    btnKBAddTask->setEnabled(!saving);
}

QStringList TfrmKanban::editorInput() const
{
    return {edtKBTaskTitle->text(), memKBTaskDesc->toPlainText(), edtKBAdhocName->text(), cboKBAgent->text(),
            EditMode};
}

// The editor empties for the next task, unless the user went on typing while the save was under way.
void TfrmKanban::taskSaved(const QStringList& inputSaved)
{
    if (editorInput() != inputSaved)
        return;
    ClearEditorFields();
    ClearPersonValues();
    ResetEditor();
    EditMode = newMode;
}

void TfrmKanban::btnKBEditTaskClick()
{
    // The key comes from the hidden label that holds the selected task. EditMode becomes
    // changeMode at once; the fields are filled only when the read is answered.
    m_currentTask.SelectedGuidKey = platform::trimmed(lblGuidKey->text());
    EditMode = changeMode;
    LoadTaskForEdit();
}

void TfrmKanban::LoadTaskForEdit()
{
    // Counted like the consultant fetch, so that Save waits until the task has been shown.
    ++m_editorRequests;
    m_requests.fetchTaskForEdit(m_currentTask, [this](const store::TaskForEdit& found) {
        if (found.ok && !found.task.isEmpty())
            ShowTaskForEdit(found);
        editorRequestAnswered();
    });
}

void TfrmKanban::ShowTaskForEdit(const store::TaskForEdit& found)
{
    const platform::RowBatch& row = found.task;
    // Kept for the update's callback, which compares its key and passes it to savedStep and
    // takeSaved.
    m_taskAsRead = row;
    const auto text = [&row](const char* field) {
        return platform::trimmed(row.value(0, QString::fromLatin1(field)).toString());
    };
    CurrentTask& task = m_currentTask;
    task.ColumnNo = row.value(0, QStringLiteral("KBColumnNo")).toInt();
    task.PersonType = text("KBPersonType");
    task.ConsultName = text("KBConsultName");
    task.AdhocName = text("KBAdhocName");
    task.AgentID = text("KBAgentID");
    task.BitmapName = text("KBBitmapName");
    task.Bitmap = text("KBBitmap");
    task.TitleBackup = text("KBTitleBackup");
    task.TitleColor = row.value(0, QStringLiteral("KBTitleColor")).toInt();
    task.Text = text("KBText");
    task.TextBGColor = row.value(0, QStringLiteral("KBTextBGColor")).toInt();
    task.Priority = text("KBPriority");

    // The consultant's photo and e-mail come with the same answer, and are taken only when the
    // task names an agent.
    if (!task.AgentID.isEmpty())
        takeAgentDetails(found.agent);
    // Each person kind disables the other kind's radio, so an edited task keeps its kind. A
    // PersonType matching neither leaves the radios as they were.
    if (task.PersonType == consultantKind) {
        cboKBAgent->setText(task.ConsultName);
        checkQuietly(radConsult);
        radConsult->setEnabled(true);
        cboKBAgent->setEnabled(true);
        edtKBAdhocName->clear();
        setWritable(edtKBAdhocName, false, platform::colorFromValue(readOnlyGrey));
        radAdhoc->setEnabled(false);
    } else if (task.PersonType == adhocKind) {
        radConsult->setEnabled(false);
        cboKBAgent->setEnabled(false);
        edtKBAdhocName->setText(task.AdhocName);
        // The ad-hoc name box takes the application palette's base colour rather than the white
        // used for a new ad-hoc task.
        setWritable(edtKBAdhocName, true, QApplication::palette(edtKBAdhocName).color(QPalette::Base));
        radAdhoc->setEnabled(true);
        checkQuietly(radAdhoc);
    }
    edtKBTaskTitle->setText(task.TitleBackup);
    setTitleColor(task.TitleColor);
    // A longer text stored by another program is kept whole: typing cannot lengthen it.
    m_descriptionLimit = std::max(descriptionLength, int(task.Text.size()));
    memKBTaskDesc->setPlainText(task.Text);
    setDescriptionBackground(task.TextBGColor);
    // A Priority text matching none of the three leaves the priority radios as they were.
    if (task.Priority == low.priority)
        radLow->setChecked(true);
    else if (task.Priority == medium.priority)
        radMedium->setChecked(true);
    else if (task.Priority == high.priority)
        radHigh->setChecked(true);
}

void TfrmKanban::btnKbDeleteTaskClick()
{
    m_currentTask.SelectedGuidKey = platform::trimmed(lblGuidKey->text());
    // An empty key means no task is selected, so nothing is asked and nothing is deleted.
    if (m_currentTask.SelectedGuidKey.isEmpty()) {
        platform::Dialogs::error(QStringLiteral("A task must be selected for deletion."), this);
        return;
    }
    if (platform::Dialogs::askYesNo(QStringLiteral("Confirm task deletion.\rThis action cannot be undone."),
                                    this) != platform::BoxButton::Yes)
        return;
    const CurrentTask task = m_currentTask;
    // Announced with no row, which is how a delete is passed to beginOwnWrite, unlike the saves.
    const quint64 own = KBDBAdapter->beginOwnWrite(task.SelectedGuidKey, std::nullopt);
    chartFollowsCards();
    m_requests.deleteTask(task, [this, own, key = task.SelectedGuidKey](bool deleted) {
        KBDBAdapter->ownWriteAnswered(own);
        btnShowStatsClick();
        if (deleted) {
            // The deleted task is removed from the history only when the store confirms the
            // delete.
            m_history.forget(key);
            showHistory();
        }
    });
}
