#pragma once

#include "platform/RowBatch.h"

#include <QAbstractTableModel>
#include <QList>
#include <QString>

namespace widgets {

// One shown column of the rows: the field it reads and its header text.
struct RowTableColumn
{
    QString field;
    QString header;
};

// Rows read from the database, as plain values, shown as a table. Field names are matched without regard
// to case; a field the rows lack shows nothing.
class RowTableModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit RowTableModel(QObject* parent = nullptr);

    void setRows(platform::RowBatch rows);
    const platform::RowBatch& rows() const { return m_rows; }
    void setColumns(const QList<RowTableColumn>& columns);
    const QList<RowTableColumn>& columns() const { return m_columns; }

    // The value of any field of a row, shown or not; invalid when there is no such row or field.
    QVariant fieldValue(int row, const QString& field) const { return m_rows.value(row, field); }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    void findFields();

    platform::RowBatch m_rows;
    QList<RowTableColumn> m_columns;
    QList<int> m_fieldIndexes; // per shown column, -1 where the rows lack the field
};

} // namespace widgets
