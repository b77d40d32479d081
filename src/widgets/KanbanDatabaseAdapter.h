#pragma once

#include "KanbanCard.h"
#include "KanbanCardReader.h"

#include "platform/DataSet.h"

#include <QObject>
#include <QPointer>
#include <QSet>

#include <map>
#include <optional>

namespace widgets {

class KanbanBoard;

// Binds a board to a result set: each time the set opens, every card is built again straight from its
// rows as they are read, and the set holds none of them. Rows read again after changes elsewhere change
// only the cards that differ, card by card. A card dropped in another column or edited in place is
// written back to its row, found by key, as long as that row still holds the title, text and column the
// card was read with. Otherwise the card goes back to where and what it was.
class KanbanDatabaseAdapter : public QObject, private platform::RowReader
{
    Q_OBJECT
public:
    using ItemSource = KanbanItemSource;

    explicit KanbanDatabaseAdapter(KanbanBoard& board, QObject* parent = nullptr);
    ~KanbanDatabaseAdapter() override;

    void setItemSource(platform::DataSet* dataSet, const ItemSource& source);
    void setActive(bool active);
    bool isActive() const { return m_active; }
    // Completes the cards beyond key, title, text and column.
    void setItemMapping(KanbanItemMapping mapping) { m_mapping = std::move(mapping); }

    // How many rows of the last load held each column number (numbers outside the board too), given
    // once after a load that read every row; nothing once taken, or after a card was written back.
    std::optional<std::map<int, int>> takeRowsPerColumn();

    // Whether changes read for cards being edited in place wait for the editing to end.
    bool holdsBackChanges() const { return !m_heldBack.isEmpty(); }

signals:
    // A load begins: every card is about to be built again.
    void aboutToLoad();
    // The card's row no longer held what the card was read with (or is gone): nothing was written
    // and the card is back as it was read.
    void rowChangedElsewhere(const widgets::KanbanCard& card);
    // Rows read again were applied: the cards of changed were added, changed or moved, those of gone left.
    void changedElsewhere(const QStringList& changed, const QStringList& gone);
    // Editing ended on cards whose rows changed meanwhile: those rows should be read again.
    void heldBackRowsDue(const QStringList& keys);

private:
    void readRows(platform::RowCursor& rows) override;
    // A card whose row changed is changed where it stands, or moved to the end of its new column (its
    // place in a sorted one); one whose row is gone, or shows in no column of the board, leaves; one
    // being edited in place waits until the editing ends, so that nothing changes under the user's
    // fingers and the write-back then meets the row as it now is.
    void readChangedRows(platform::RowCursor& rows, const std::optional<QStringList>& keys) override;
    void releaseHeldBack();
    void clear();
    // The card with its title, text and column as its row held them before the change (the column it
    // left, at fromIndex, for a move) is written back with column.
    void writeBack(const KanbanCard& card, int column, int columnBefore, int fromIndex,
                   const QString& titleBefore, const QString& textBefore);

    KanbanBoard& m_board;
    QPointer<platform::DataSet> m_dataSet;
    ItemSource m_source;
    KanbanItemMapping m_mapping;
    bool m_active = false;
    std::optional<std::map<int, int>> m_rowsPerColumn;
    QSet<QString> m_heldBack; // keys of cards being edited whose rows changed
};

} // namespace widgets
