/*
 * Builds the lookup from a line edit, an arrow button and a pop-up grid over a sorting proxy of
 * the row model, and keeps the three in step. Opening the drop-down makes the row matching the
 * typed text current, or else the current row. A choice sets the text, keeps the row as a
 * persistent index into the proxy and emits the row's key. The edit's validator limit is raised to
 * the text's length whenever text is set or changes, so only typing is held to m_maxLength.
 */
#include "LookupComboBox.h"

#include "LengthLimit.h"
#include "LookupAccessibility.h"
#include "LookupDropDown.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTableView>
#include <QToolButton>

namespace widgets {

LookupComboBox::LookupComboBox(QWidget* parent)
    : QWidget(parent), m_listModel(new RowTableModel(this)), m_gridModel(new LookupGridModel(this))
{
    // Lookups are built here, so the factory is in place before any of them is queried.
    installLookupAccessibility();
    m_gridModel->setSourceModel(m_listModel);

    m_edit = new QLineEdit(this);
    m_edit->setObjectName(QStringLiteral("edit"));
    m_edit->installEventFilter(this);
    // The validator is a child of the edit, and its limit starts at the default m_maxLength.
    m_lengthLimit = limitLength(m_edit, m_maxLength);
    // After each change the limit follows the text: with a maximum of 10 and a text of 15 set by
    // code, the limit is 15; deleting to 12 lowers it to 12, so a typed 13th unit is removed
    // again.
    connect(m_edit, &QLineEdit::textChanged, this, &LookupComboBox::keepTypedTextWithinLimit);

    m_button = new QToolButton(this);
    m_button->setObjectName(QStringLiteral("dropDownButton"));
    m_button->setArrowType(Qt::DownArrow);
    // A click on the button leaves the focus in the edit.
    m_button->setFocusPolicy(Qt::NoFocus);
    connect(m_button, &QToolButton::clicked, this,
            [this] { isDroppedDown() ? hideDropDown() : showDropDown(); });

    m_dropDown = new LookupDropDown(m_gridModel, this);
    connect(m_dropDown, &LookupDropDown::rowChosen, this, &LookupComboBox::chooseRow);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_edit, 1);
    layout->addWidget(m_button);
    setFocusProxy(m_edit);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void LookupComboBox::setListSource(platform::RowBatch rows)
{
    m_listModel->setRows(std::move(rows));
}

void LookupComboBox::setListColumn(const RowTableColumn& column, int width)
{
    m_listModel->setColumns({column});
    // The single column is sized through the header's default section size.
    m_dropDown->grid()->horizontalHeader()->setDefaultSectionSize(width);
    m_dropDown->grid()->setAccessibleName(column.header);
    m_edit->setAccessibleName(column.header);
    setAccessibleName(column.header);
    const QString open = tr("Open the %1 list").arg(column.header);
    m_button->setAccessibleName(open);
    m_button->setToolTip(open);
}

void LookupComboBox::setDropDownSize(QSize size)
{
    m_dropDown->resize(size);
}

void LookupComboBox::setRowHeight(int height)
{
    QTableView* grid = m_dropDown->grid();
    grid->verticalHeader()->setMinimumSectionSize(height);
    grid->verticalHeader()->setDefaultSectionSize(height);
    grid->horizontalHeader()->setFixedHeight(height);
}

void LookupComboBox::setSelectedRowColor(const QColor& colour)
{
    QTableView* grid = m_dropDown->grid();
    QPalette palette = grid->palette();
    palette.setColor(QPalette::Highlight, colour);
    palette.setColor(QPalette::HighlightedText, Qt::white);
    grid->setPalette(palette);
}

void LookupComboBox::setMaxLength(int characters)
{
    m_maxLength = characters;
    // Recomputing at once keeps a new, lower maximum from cutting the text already shown.
    keepTypedTextWithinLimit();
}

// The edit's limit would also cut text set by code, so it is kept at the typing limit or at the
// length of the text, whichever is longer: typing cannot lengthen a longer text.
void LookupComboBox::keepTypedTextWithinLimit()
{
    m_lengthLimit->setLimit(std::max(m_maxLength, int(m_edit->text().size())));
}

QString LookupComboBox::text() const
{
    return m_edit->text();
}

void LookupComboBox::setText(const QString& text)
{
    // Raised before the text is set, because the validator would otherwise cut a longer text.
    m_lengthLimit->setLimit(std::max(m_maxLength, int(text.size())));
    m_edit->setText(text);
}

int LookupComboBox::currentRow() const
{
    // The persistent index follows its row through re-sorting and becomes invalid when the row is
    // removed.
    if (m_current.isValid())
        return m_current.row();
    return m_gridModel->rowCount() > 0 ? 0 : -1;
}

QVariant LookupComboBox::currentKey() const
{
    const int row = currentRow();
    if (row < 0)
        return {};
    // Rows of the sorted proxy differ from the source's, so the key is read from the mapped source
    // row.
    const int sourceRow = m_gridModel->mapToSource(m_gridModel->index(row, 0)).row();
    return m_listModel->fieldValue(sourceRow, m_keyField);
}

// The row whose shown text is the box's text, else the first that begins with it.
int LookupComboBox::rowMatchingText() const
{
    // An exact match wins even after an earlier prefix match: typing "ab" over the rows "Abc" and
    // "AB" gives row 1.
    const QString typed = m_edit->text().trimmed();
    if (typed.isEmpty())
        return -1;
    int firstBeginning = -1;
    for (int row = 0; row < m_gridModel->rowCount(); ++row) {
        const QString shown = m_gridModel->index(row, 0).data().toString().trimmed();
        if (shown.compare(typed, Qt::CaseInsensitive) == 0)
            return row;
        if (firstBeginning < 0 && shown.startsWith(typed, Qt::CaseInsensitive))
            firstBeginning = row;
    }
    return firstBeginning;
}

void LookupComboBox::showDropDown()
{
    if (!isEnabled() || isDroppedDown())
        return;
    const int matching = rowMatchingText();
    m_dropDown->popUp(this, matching >= 0 ? matching : currentRow());
}

void LookupComboBox::hideDropDown()
{
    m_dropDown->hide();
}

bool LookupComboBox::isDroppedDown() const
{
    return m_dropDown->isVisible();
}

void LookupComboBox::chooseRow(int row)
{
    // Row -1 comes from a click in an empty grid: the text is kept and a null key is still
    // emitted.
    if (row >= 0) {
        m_current = m_gridModel->index(row, 0);
        setText(m_current.data().toString());
    }
    m_edit->setFocus(Qt::PopupFocusReason);
    emit gridSelectedCell(currentKey());
}

bool LookupComboBox::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_edit && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool alt = key->modifiers().testFlag(Qt::AltModifier);
        // F4 opens the drop-down with any modifiers, and Down opens it alone or with Alt.
        // Returning true keeps the edit from moving its cursor on the key.
        if (key->key() == Qt::Key_F4 ||
            (key->key() == Qt::Key_Down && (alt || key->modifiers() == Qt::NoModifier))) {
            showDropDown();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void LookupComboBox::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // Disabling the lookup closes an open drop-down, which showDropDown would not have opened.
    if (event->type() == QEvent::EnabledChange && !isEnabled())
        hideDropDown();
}

} // namespace widgets
