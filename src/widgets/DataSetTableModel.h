#pragma once

#include "platform/DataSet.h"

#include <QAbstractTableModel>
#include <QList>
#include <QPointer>
#include <QString>

namespace widgets {

// One shown column of a result set: the field it reads and its header text.
struct DataSetColumn
{
    QString field;
    QString header;
};

// The held rows of a result set as a table, rebuilt whenever the set is opened or closed.
// Field names are matched without regard to case; a field the rows lack shows nothing.
class DataSetTableModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit DataSetTableModel(QObject* parent = nullptr);

    // The set is not owned; nullptr shows no rows.
    void setDataSet(platform::DataSet* dataSet);
    platform::DataSet* dataSet() const { return m_dataSet; }
    void setColumns(const QList<DataSetColumn>& columns);
    const QList<DataSetColumn>& columns() const { return m_columns; }

    // The value of any field of a row, shown or not; invalid when there is no such row or field.
    QVariant fieldValue(int row, const QString& field) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    void reload();

    QPointer<platform::DataSet> m_dataSet;
    QList<DataSetColumn> m_columns;
    QList<int> m_fieldIndexes; // per shown column, -1 where the rows lack the field
    int m_rowCount = 0;
};

} // namespace widgets
