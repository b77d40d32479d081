#pragma once

#include "KanbanCard.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSqlRecord>

#include <functional>

namespace platform {
class DataSet;
}

namespace widgets {

class KanbanBoard;

// One row's fields by name, without regard to case, as the row-to-card mapping reads them.
class KanbanRowFields
{
public:
    KanbanRowFields(const QSqlRecord& row, QHash<QString, int>& indexes) : m_row(row), m_indexes(indexes) {}
    // Invalid when the row has no such field.
    QVariant value(const QString& name) const;

private:
    const QSqlRecord& m_row;
    QHash<QString, int>& m_indexes; // shared by every row of a load, so each name is looked up once
};

// Binds a board to a result set: each time the set opens, every card is built again from its rows;
// a card dropped in another column or edited in place is written back to its row, found by key, as
// long as that row still holds the title, text and column the card was read with. Otherwise the card
// goes back to where and what it was.
class KanbanDatabaseAdapter : public QObject
{
    Q_OBJECT
public:
    struct ItemSource
    {
        QString keyField;
        QString titleField;
        QString textField;
        QString columnField;
    };
    // Completes a card from its row after key, title, text and column are set.
    using FieldsToItem = std::function<void(const KanbanRowFields& fields, KanbanCard& item)>;

    explicit KanbanDatabaseAdapter(KanbanBoard& board, QObject* parent = nullptr);

    void setItemSource(platform::DataSet* dataSet, const ItemSource& source);
    void setActive(bool active);
    bool isActive() const { return m_active; }
    void setFieldsToItem(FieldsToItem fieldsToItem) { m_fieldsToItem = std::move(fieldsToItem); }

signals:
    // A load begins: every card is about to be built again.
    void aboutToLoad();
    // The card's row no longer held what the card was read with (or is gone): nothing was written
    // and the card is back as it was read.
    void rowChangedElsewhere(const widgets::KanbanCard& card);

private:
    void load();
    void clear();
    // fromIndex: where a moved card stood in its column before, to go back there.
    void writeBack(const KanbanCard& card, int column, int fromIndex);

    KanbanBoard& m_board;
    QPointer<platform::DataSet> m_dataSet;
    ItemSource m_source;
    FieldsToItem m_fieldsToItem;
    bool m_active = false;
};

} // namespace widgets
