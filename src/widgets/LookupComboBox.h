#pragma once

#include "LookupGridModel.h"
#include "RowTableModel.h"

#include <QPersistentModelIndex>
#include <QWidget>

class QLineEdit;
class QToolButton;

namespace widgets {

class LengthLimit;
class LookupDropDown;

// An editable combo box whose drop-down is a grid over rows read from the database: one
// shown column under a title row, sorted on that column, and a key field read from the row
// chosen. Typing is limited to a number of characters; text set by code is kept whole.
// Alt+Down, F4 or Down opens the drop-down; there the arrows move, Enter or a click chooses,
// Esc closes. The current row is the one last chosen, else the first.
class LookupComboBox : public QWidget
{
    Q_OBJECT
public:
    explicit LookupComboBox(QWidget* parent = nullptr);

    // The rows offered.
    void setListSource(platform::RowBatch rows);
    // The shown column, whose header is the title row's text and the accessible names' base.
    void setListColumn(const RowTableColumn& column, int width);
    void setKeyField(const QString& field) { m_keyField = field; }

    void setDropDownSize(QSize size);
    // The height of the data rows and of the title row.
    void setRowHeight(int height);
    void setSelectedRowColor(const QColor& colour);
    void setDrawPropHook(DrawPropHook hook) { m_gridModel->setDrawPropHook(std::move(hook)); }
    void setMaxLength(int characters);

    QString text() const;
    void setText(const QString& text);

    // The key field's value in the current row; null when the list has no rows.
    QVariant currentKey() const;

    void showDropDown();
    void hideDropDown();
    bool isDroppedDown() const;
    LookupDropDown* dropDown() const { return m_dropDown; }

signals:
    // A cell of the grid was chosen; key is the current row's key value, null without rows.
    void gridSelectedCell(const QVariant& key);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    int currentRow() const;
    int rowMatchingText() const;
    void chooseRow(int row);
    void keepTypedTextWithinLimit();

    RowTableModel* m_listModel = nullptr;
    LookupGridModel* m_gridModel = nullptr;
    QLineEdit* m_edit = nullptr;
    LengthLimit* m_lengthLimit = nullptr;
    QToolButton* m_button = nullptr;
    LookupDropDown* m_dropDown = nullptr;
    QString m_keyField;
    QPersistentModelIndex m_current;
    int m_maxLength = 32767;
};

} // namespace widgets
