/*
 * Presents a result set's rows as a flat table whose columns are picked by field name. reload runs
 * on every set or column change and on the set's opened and closed signals. It resets the model
 * and finds each column's field position once, from the first row; data then reads that position
 * from every row.
 */
#include "DataSetTableModel.h"

#include "platform/DataSet.h"

namespace widgets {

DataSetTableModel::DataSetTableModel(QObject* parent) : QAbstractTableModel(parent) {}

void DataSetTableModel::setDataSet(platform::DataSet* dataSet)
{
    // Cuts the old set's links so it can no longer reload this model.
    if (m_dataSet)
        disconnect(m_dataSet, nullptr, this, nullptr);
    m_dataSet = dataSet;
    if (m_dataSet) {
        connect(m_dataSet, &platform::DataSet::opened, this, &DataSetTableModel::reload);
        connect(m_dataSet, &platform::DataSet::closed, this, &DataSetTableModel::reload);
    }
    reload();
}

void DataSetTableModel::setColumns(const QList<DataSetColumn>& columns)
{
    beginResetModel();
    m_columns = columns;
    endResetModel();
    reload();
}

void DataSetTableModel::reload()
{
    beginResetModel();
    m_fieldIndexes.clear();
    m_rowCount = 0;
    // A missing or closed set leaves zero rows and no field positions.
    if (m_dataSet && m_dataSet->isOpen()) {
        const auto& rows = m_dataSet->rows();
        m_rowCount = int(rows.size());
        for (const DataSetColumn& column : std::as_const(m_columns))
            m_fieldIndexes.append(rows.isEmpty() ? -1 : rows.first().indexOf(column.field));
    }
    endResetModel();
}

QVariant DataSetTableModel::fieldValue(int row, const QString& field) const
{
    // Bounded by the row count of the last reload. The field is looked up by name in the row
    // itself, so this works for fields no column shows.
    if (!m_dataSet || row < 0 || row >= m_rowCount)
        return {};
    const auto& record = m_dataSet->rows().at(row);
    const int index = record.indexOf(field);
    return index < 0 ? QVariant() : record.value(index);
}

int DataSetTableModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_rowCount;
}

int DataSetTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant DataSetTableModel::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid) ||
        (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    // A column without a found field, or any column while no positions are known, yields -1 and so
    // nothing.
    const int field = m_fieldIndexes.value(index.column(), -1);
    if (field < 0)
        return {};
    return m_dataSet->rows().at(index.row()).value(field);
}

QVariant DataSetTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Vertical headers and other roles fall back to the base class.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
        section >= m_columns.size())
        return QAbstractTableModel::headerData(section, orientation, role);
    return m_columns.at(section).header;
}

} // namespace widgets
