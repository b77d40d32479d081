/*
 * Builds the Kanban form's widgets: a top bar with search and command buttons, a left panel
 * holding the task editor, the selected task and a statistics chart, the board with its columns,
 * and the status bar. Each create method makes its controls, stores them in the form's members
 * under matching object names, and then lays them out. The editor methods and connectEditor use
 * these members, so the create methods have to run before any of them.
 */
#include "BoardAbout.h"
#include "BoardColumns.h"
#include "FrmKanban.h"

#include "widgets/BarChart.h"
#include "widgets/ElidedLabel.h"
#include "widgets/FocusMark.h"
#include "widgets/KanbanBoard.h"
#include "widgets/LengthLimit.h"
#include "widgets/LookupComboBox.h"
#include "widgets/PaintedIcons.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Sizes in pixels; the top bar's height and the left panel's width are fixed.
constexpr int topBarHeight = 45;
constexpr int leftPanelWidth = 289;
const QColor leftPanelColor(0, 64, 128);
const QColor topBarColor(0, 40, 85);

// Sets the object name and returns the same pointer with its own type, so a control can be
// created, named and assigned to a member in one expression.
template <typename Control> Control* named(Control* control, const QString& objectName)
{
    control->setObjectName(objectName);
    return control;
}

// A button that shows only a picture: its hint is its tooltip and the name a screen reader hears.
QToolButton* iconButton(QWidget* parent, const QString& objectName, widgets::PaintedIcon icon,
                        const QString& hint)
{
    // A fixed 28 by 26 button around a 16-pixel icon. With auto-raise, it draws a raised frame
    // only when the pointer is over it.
    auto* button = named(new QToolButton(parent), objectName);
    button->setIcon(widgets::paintedIcon(icon));
    button->setIconSize(QSize(16, 16));
    button->setToolTip(hint);
    button->setAccessibleName(hint);
    button->setAutoRaise(true);
    button->setFixedSize(28, 26);
    return button;
}

QPushButton* textButton(QWidget* parent, const QString& objectName, const QString& caption,
                        const QString& hint = QString())
{
    auto* button = named(new QPushButton(caption, parent), objectName);
    // The tooltip is set only when a hint is given; an empty hint leaves the button without one.
    if (!hint.isEmpty())
        button->setToolTip(hint);
    return button;
}

// A label naming a field; the field takes the label's text as the name a screen reader hears.
QLabel* fieldLabel(QWidget* parent, const QString& text, QWidget* field)
{
    auto* label = new QLabel(text, parent);
    // The buddy receives focus through the label's mnemonic. The field's name is set only if it
    // has none yet, so a name given earlier wins, as with edtKBsearchCrit's hint.
    label->setBuddy(field);
    if (field->accessibleName().isEmpty())
        field->setAccessibleName(text);
    return label;
}

} // namespace

QWidget* TfrmKanban::createTopBar()
{
    auto* bar = named(new QWidget(this), QStringLiteral("pnlTop"));
    bar->setFixedHeight(topBarHeight);
    bar->setAutoFillBackground(true);
    // The style is scoped by object name. "> QLabel" reaches only labels that are direct children
    // of the bar, which makes the title and both field labels white.
    bar->setStyleSheet(QStringLiteral("#pnlTop { background: %1; } #pnlTop > QLabel { color: white; }")
                           .arg(topBarColor.name()));

    auto* title = new QLabel(QStringLiteral("KANBAN Task Board"), bar);
    QFont titleFont = title->font();
    // The title is drawn at one and a half times the default point size, in bold.
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.5);
    titleFont.setBold(true);
    title->setFont(titleFont);

    cboKBSearch = named(new QComboBox(bar), QStringLiteral("cboKBSearch"));
    cboKBSearch->setEditable(true);
    cboKBSearch->addItems(
        {QStringLiteral("Ad-Hoc Tasks"), QStringLiteral("Consultant Tasks"), QStringLiteral("Priority")});
    // Index -1 leaves the editable box empty, so no search option is chosen at the start.
    cboKBSearch->setCurrentIndex(-1);
    cboKBSearch->setMinimumWidth(120);
    edtKBsearchCrit = named(new QLineEdit(bar), QStringLiteral("edtKBsearchCrit"));
    widgets::limitLength(edtKBsearchCrit, 30);
    const QString criterionHint = QStringLiteral("Priority, or consultant name, adhoc task");
    edtKBsearchCrit->setToolTip(criterionHint);
    edtKBsearchCrit->setAccessibleName(criterionHint);
    edtKBsearchCrit->setMinimumWidth(120);
    btnKBSearch = iconButton(bar, QStringLiteral("btnKBSearch"), widgets::PaintedIcon::Search,
                             QStringLiteral("Search Kanban"));
    btnKBRefresh = textButton(bar, QStringLiteral("btnKBRefresh"), QStringLiteral("Refresh"),
                              QStringLiteral("Show all tasks"));
    // Arrows as the captions, as desktops show undo and redo: two more worded buttons would widen the bar
    // past a 1280-pixel screen. The names a screen reader hears and the tooltips say what each will do.
    btnKBUndo =
        textButton(bar, QStringLiteral("btnKBUndo"), QStringLiteral("\u21B6"), QStringLiteral("Undo"));
    btnKBRedo =
        textButton(bar, QStringLiteral("btnKBRedo"), QStringLiteral("\u21B7"), QStringLiteral("Redo"));
    // The tooltip doubles as the name a screen reader hears. Width is the button's height plus 8,
    // which makes it nearly square.
    for (QPushButton* button : {btnKBUndo, btnKBRedo}) {
        button->setAccessibleName(button->toolTip());
        button->setFixedWidth(button->sizeHint().height() + 8);
    }
    // The ampersand makes the next letter an Alt shortcut.
    btnPrintKanban = textButton(bar, QStringLiteral("btnPrintKanban"), QStringLiteral("&Print Tasks"));
    btnCloseKanban = textButton(bar, QStringLiteral("btnCloseKanban"), QStringLiteral("&Close"));

    auto* layout = new QHBoxLayout(bar);
    // A 12-pixel margin left and right, none at the top or bottom.
    layout->setContentsMargins(12, 0, 12, 0);
    layout->addWidget(title);
    layout->addStretch(1);
    layout->addWidget(fieldLabel(bar, QStringLiteral("* Search Options"), cboKBSearch));
    layout->addWidget(cboKBSearch);
    layout->addWidget(fieldLabel(bar, QStringLiteral("* Criteria"), edtKBsearchCrit));
    layout->addWidget(edtKBsearchCrit);
    layout->addWidget(btnKBSearch);
    layout->addSpacing(12);
    layout->addWidget(btnKBRefresh);
    layout->addWidget(btnKBUndo);
    layout->addWidget(btnKBRedo);
    layout->addWidget(btnPrintKanban);
    layout->addWidget(btnCloseKanban);
    layout->addWidget(platform::aboutButton(bar, this, board::boardAbout()));
    new widgets::FocusMark(bar);
    return bar;
}

QWidget* TfrmKanban::createLeftPanel()
{
    auto* panel = named(new QWidget(this), QStringLiteral("pnlLeft"));
    panel->setFixedWidth(leftPanelWidth);
    // With auto-fill, the panel paints the Window colour set below across its whole area.
    panel->setAutoFillBackground(true);
    QPalette colours = panel->palette();
    colours.setColor(QPalette::Window, leftPanelColor);
    panel->setPalette(colours);
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(10, 8, 10, 8);
    layout->setSpacing(6);
    layout->addWidget(createEditor(panel));
    layout->addWidget(createSelectedTask(panel));
    // The statistics box gets stretch factor 1, so it takes whatever height the editor and the
    // selected task leave.
    layout->addWidget(createStatistics(panel), 1);
    // White captions on the panel's blue; fields, arrows and the radios' dots keep their own colours.
    QList<QWidget*> captions;
    // Collected only after the three create calls, so that these captions exist. Line edits draw
    // with Text rather than WindowText, so they keep their colours.
    for (QWidget* caption : panel->findChildren<QLabel*>())
        captions.append(caption);
    for (QWidget* caption : panel->findChildren<QRadioButton*>())
        captions.append(caption);
    for (QWidget* caption : panel->findChildren<QGroupBox*>())
        captions.append(caption);
    for (QWidget* caption : captions) {
        QPalette white = caption->palette();
        white.setColor(QPalette::WindowText, Qt::white);
        caption->setPalette(white);
    }
    new widgets::FocusMark(panel);
    return panel;
}

QWidget* TfrmKanban::createEditor(QWidget* parent)
{
    auto* editor = named(new QWidget(parent), QStringLiteral("pnlEditor"));
    radConsult =
        named(new QRadioButton(QStringLiteral("* Consultant"), editor), QStringLiteral("radConsult"));
    radAdhoc = named(new QRadioButton(QStringLiteral("* Ad-Hoc Task"), editor), QStringLiteral("radAdhoc"));
    radAdhoc->setToolTip(QStringLiteral("Assign to anybody"));
    // A button group is exclusive, so exactly one of the two person radios can be checked.
    auto* personKind = new QButtonGroup(editor);
    personKind->addButton(radConsult);
    personKind->addButton(radAdhoc);

    cboKBAgent = named(new widgets::LookupComboBox(editor), QStringLiteral("cboKBAgent"));
    // Shows the AgName column under the header "Consultants", 200 pixels wide.
    cboKBAgent->setListColumn({QStringLiteral("AgName"), QStringLiteral("Consultants")}, 200);
    cboKBAgent->setDropDownSize({170, 250});
    cboKBAgent->setRowHeight(18);
    cboKBAgent->setSelectedRowColor(QColor(88, 88, 88));
    cboKBAgent->setMaxLength(5);
    btnKanbanNotification = iconButton(editor, QStringLiteral("btnKanbanNotification"),
                                       widgets::PaintedIcon::Mail, QStringLiteral("Send e-mail"));
    edtKBAdhocName = named(new QLineEdit(editor), QStringLiteral("edtKBAdhocName"));
    widgets::limitLength(edtKBAdhocName, 30);
    edtKBAdhocName->setPlaceholderText(QStringLiteral("Responsible person"));
    edtKBAdhocName->setAccessibleName(QStringLiteral("Responsible person"));

    edtKBTaskTitle = named(new QLineEdit(editor), QStringLiteral("edtKBTaskTitle"));
    widgets::limitLength(edtKBTaskTitle, 90);
    btnTitleColor = iconButton(editor, QStringLiteral("btnTitleColor"), widgets::PaintedIcon::TextColor,
                               QStringLiteral("Add a title color"));
    memKBTaskDesc = named(new QPlainTextEdit(editor), QStringLiteral("memKBTaskDesc"));
    // Tab moves focus to the next control instead of typing a tab into the description.
    memKBTaskDesc->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memKBTaskDesc->setTabChangesFocus(true);
    memKBTaskDesc->setFixedHeight(64);
    btnKBBGTaskColor = iconButton(editor, QStringLiteral("btnKBBGTaskColor"), widgets::PaintedIcon::FillColor,
                                  QStringLiteral("Add a task BG color"));
    btnKBCalendar = iconButton(editor, QStringLiteral("btnKBCalendar"), widgets::PaintedIcon::Calendar,
                               QStringLiteral("Calendar"));

    radLow = named(new QRadioButton(QStringLiteral("Low"), editor), QStringLiteral("radLow"));
    radMedium = named(new QRadioButton(QStringLiteral("Medium"), editor), QStringLiteral("radMedium"));
    radHigh = named(new QRadioButton(QStringLiteral("High"), editor), QStringLiteral("radHigh"));
    // A second group keeps the priority radios apart from the person radios. All five share the
    // editor as parent, and auto-exclusion would otherwise tie them together.
    auto* priority = new QButtonGroup(editor);
    for (QRadioButton* radio : {radLow, radMedium, radHigh})
        priority->addButton(radio);

    btnKBClear = textButton(editor, QStringLiteral("btnKBClear"), QStringLiteral("Clear"),
                            QStringLiteral("Clear all fields"));
    btnKBAddTask = textButton(editor, QStringLiteral("btnKBAddTask"), QStringLiteral("Save Task"));

    auto* layout = new QGridLayout(editor);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setHorizontalSpacing(4);
    layout->setVerticalSpacing(3);
    auto* kinds = new QHBoxLayout;
    kinds->addWidget(radConsult);
    kinds->addWidget(radAdhoc);
    layout->addLayout(kinds, 0, 0, 1, 2);
    layout->addWidget(cboKBAgent, 1, 0);
    layout->addWidget(btnKanbanNotification, 1, 1);
    layout->addWidget(edtKBAdhocName, 2, 0);
    layout->addWidget(fieldLabel(editor, QStringLiteral("* Task Title"), edtKBTaskTitle), 3, 0, 1, 2);
    layout->addWidget(edtKBTaskTitle, 4, 0);
    layout->addWidget(btnTitleColor, 4, 1);
    // The caption's 250 matches descriptionLength, the default limit the editor enforces.
    layout->addWidget(fieldLabel(editor, QStringLiteral("* Task Description (250 chars)"), memKBTaskDesc), 5,
                      0, 1, 2);
    // The description spans rows 6 and 7, so the colour and calendar buttons stack beside it.
    layout->addWidget(memKBTaskDesc, 6, 0, 2, 1);
    layout->addWidget(btnKBBGTaskColor, 6, 1);
    layout->addWidget(btnKBCalendar, 7, 1, Qt::AlignTop);
    auto* priorityRow = new QHBoxLayout;
    auto* priorityLabel = new QLabel(QStringLiteral("Priority"), editor);
    priorityRow->addWidget(priorityLabel);
    for (QRadioButton* radio : {radLow, radMedium, radHigh})
        priorityRow->addWidget(radio);
    layout->addLayout(priorityRow, 8, 0, 1, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnKBClear);
    buttons->addWidget(btnKBAddTask);
    layout->addLayout(buttons, 9, 0, 1, 2);
    return editor;
}

QWidget* TfrmKanban::createSelectedTask(QWidget* parent)
{
    auto* selected = named(new QWidget(parent), QStringLiteral("pnlSelectedTask"));
    auto* caption = new QLabel(QStringLiteral("SELECTED TASK"), selected);
    QFont bold = caption->font();
    bold.setBold(true);
    caption->setFont(bold);
    // Hidden, it holds the key of the selected task; Edit and Delete read it.
    lblGuidKey = named(new QLabel(selected), QStringLiteral("lblGuidKey"));
    lblGuidKey->hide();
    // Two lines at most, so that no title moves the controls below.
    lblKBTaskName = named(new widgets::ElidedLabel(2, selected), QStringLiteral("lblKBTaskName"));
    btnKbDeleteTask = iconButton(selected, QStringLiteral("btnKbDeleteTask"), widgets::PaintedIcon::Delete,
                                 QStringLiteral("Delete task"));
    btnKBEditTask = textButton(selected, QStringLiteral("btnKBEditTask"), QStringLiteral("Edit"),
                               QStringLiteral("Edit task"));

    auto* layout = new QGridLayout(selected);
    layout->setContentsMargins(0, 4, 0, 0);
    layout->setVerticalSpacing(2);
    layout->addWidget(caption, 0, 0);
    layout->addWidget(lblGuidKey, 0, 1);
    layout->addWidget(lblKBTaskName, 1, 0, 1, 3);
    layout->addWidget(btnKbDeleteTask, 2, 1);
    layout->addWidget(btnKBEditTask, 2, 2);
    // Column 0 stretches, which pushes Delete and Edit to the right.
    layout->setColumnStretch(0, 1);
    return selected;
}

QWidget* TfrmKanban::createStatistics(QWidget* parent)
{
    auto* panel =
        named(new QGroupBox(QStringLiteral("Task Status"), parent), QStringLiteral("pnlTaskStatus"));
    QFont plain = panel->font();
    plain.setBold(false);
    QFont bold = plain;
    bold.setBold(true);
    panel->setFont(bold); // the title's; the contents keep the plain one
    chartKBStats = named(new widgets::BarChart(panel), QStringLiteral("chartKBStats"));
    chartKBStats->setFont(plain);
    chartKBStats->setAccessibleName(QStringLiteral("Task Status"));
    QPalette chartPalette = chartKBStats->palette();
    // The chart's background matches the left panel's colour.
    chartPalette.setColor(QPalette::Window, leftPanelColor);
    chartKBStats->setPalette(chartPalette);
    chartKBStats->setSeriesColors(QColor(0, 128, 128), QColor(0, 204, 255));
    chartKBStats->setValueColor(QColor(0, 255, 0));
    chartKBStats->setBarSpacing(15);
    chartKBStats->setMinimumHeight(90);
    btnShowStats = textButton(panel, QStringLiteral("btnShowStats"), QStringLiteral("Show"));
    btnShowStats->setFont(plain);

    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(chartKBStats, 1);
    layout->addWidget(btnShowStats, 0, Qt::AlignRight);
    return panel;
}

QWidget* TfrmKanban::createBoard()
{
    VLKanBanBoard = named(new widgets::KanbanBoard(this), QStringLiteral("VLKanBanBoard"));
    // Columns are added in the order of board::boardColumns, each with its header and header fill.
    for (const board::BoardColumn& column : board::boardColumns)
        VLKanBanBoard->addColumn(column.header, column.headerFill);
    // The 50-pixel top margin leaves room for the "Task Progress" label, which is placed at (10,
    // 16) over the board.
    VLKanBanBoard->setColumnMargins(QMargins(10, 50, 10, 10));
    auto* progress = new QLabel(QStringLiteral("Task Progress"), VLKanBanBoard);
    QFont font = progress->font();
    font.setPointSizeF(font.pointSizeF() * 1.3);
    font.setBold(true);
    progress->setFont(font);
    // The label is not in a layout, so adjustSize sizes it to its bold text before it is moved
    // into place.
    progress->adjustSize();
    progress->move(10, 16);
    return VLKanBanBoard;
}

void TfrmKanban::createStatusBar()
{
    auto* status = named(new QStatusBar(this), QStringLiteral("stStatus"));
    status->setSizeGripEnabled(false);
    // One label per slot of m_statusPanels. The first stretches, and the rest keep their natural
    // width at the right.
    for (int panel = 0; panel < int(m_statusPanels.size()); ++panel) {
        m_statusPanels[panel] = named(new QLabel(status), QStringLiteral("stStatusPanel%1").arg(panel));
        status->addPermanentWidget(m_statusPanels[panel], panel == 0 ? 1 : 0);
    }
    setStatusBar(status);
}
