/*
 * Shows a RowBatch as a table whose columns are the chosen RowTableColumns. Each setter resets the
 * model and reruns findFields, which stores for each column the field's index in the rows, so
 * data() reads a cell with one lookup.
 */
#include "RowTableModel.h"

namespace widgets {

RowTableModel::RowTableModel(QObject* parent) : QAbstractTableModel(parent) {}

void RowTableModel::setRows(platform::RowBatch rows)
{
    beginResetModel();
    m_rows = std::move(rows);
    findFields();
    endResetModel();
}

void RowTableModel::setColumns(const QList<RowTableColumn>& columns)
{
    beginResetModel();
    m_columns = columns;
    findFields();
    endResetModel();
}

void RowTableModel::findFields()
{
    // Rebuilt whole on every call, so it keeps one entry per shown column.
    m_fieldIndexes.clear();
    for (const RowTableColumn& column : std::as_const(m_columns))
        m_fieldIndexes.append(m_rows.indexOf(column.field));
}

int RowTableModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.rows.size());
}

int RowTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant RowTableModel::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid) ||
        (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    // value() with a default guards a column past the list; a field the rows lack gives an empty
    // cell.
    const int field = m_fieldIndexes.value(index.column(), -1);
    if (field < 0)
        return {};
    return m_rows.rows.at(index.row()).value(field);
}

QVariant RowTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
        section >= m_columns.size())
        return QAbstractTableModel::headerData(section, orientation, role);
    return m_columns.at(section).header;
}

} // namespace widgets
