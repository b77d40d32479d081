#pragma once

#include "KanbanCard.h"

#include <QStringList>

#include <functional>
#include <optional>

namespace platform {
class RowCursor;
}

namespace widgets {

// The fields of a result set's rows that give a card its key, title, text and column.
struct KanbanItemSource
{
    QString keyField;
    QString titleField;
    QString textField;
    QString columnField;
};

// A result set's key fields besides the source's key field, in order: those whose values a card keeps
// in otherKeys.
QStringList otherKeyFields(const QStringList& keyFields, const KanbanItemSource& source);

// Completes a card from its row once key, title, text and column are set.
using KanbanFieldsToItem = std::function<void(const platform::RowCursor& row, KanbanCard& item)>;
// Called once per read, over rows not yet stepped into: looks up the positions of the fields it reads
// and returns what completes each card from them.
using KanbanItemMapping = std::function<KanbanFieldsToItem(const platform::RowCursor& rows)>;

// Makes cards from rows as they are read, for a whole load or for a few rows read by key alike. Each
// field's position is looked up once, when the reader is made over the rows.
class KanbanCardReader
{
public:
    // keyFields: the result set's key fields; a card keeps its row's values of those besides the source's
    // key field, for the write-back. mapping may be empty.
    KanbanCardReader(const platform::RowCursor& rows, const KanbanItemSource& source,
                     const QStringList& keyFields, const KanbanItemMapping& mapping);

    // The column number the current row holds; nothing when its field is NULL or no number.
    std::optional<int> column(const platform::RowCursor& row) const;
    // The current row's card.
    KanbanCard card(const platform::RowCursor& row);

private:
    int m_key = -1;
    int m_title = -1;
    int m_text = -1;
    int m_column = -1;
    QList<int> m_otherKeys;
    QVariantList m_lastOtherKeys; // shared with the cards made since the values last changed
    KanbanFieldsToItem m_fieldsToItem;
};

} // namespace widgets
