#pragma once

#include "KanbanCard.h"
#include "KanbanCardReader.h"

#include "platform/DataSet.h"
#include "platform/RowBatch.h"

#include <QObject>
#include <QSet>

#include <deque>
#include <map>
#include <optional>
#include <vector>

namespace widgets {

class KanbanBoard;

enum class CardWriteResult
{
    Stored,
    Refused, // the row no longer held what the card was read with, or is gone
    Failed   // reported by whoever wrote
};

// Binds a board to rows that another thread reads and writes: the window hands it each load's rows as they
// come, and rows read again after changes elsewhere; it asks for each card moved or edited in place to be
// written back, and takes the answer.
//
// - A load's cards replace the board's in one change once all its rows came; until then the board shows
//   what it showed. A load that failed leaves no card.
// - Rows read again change only the cards that differ, card by card. A card being edited in place, or whose
//   own write is under way, is left alone: its row is read again once that ends (heldBackRowsDue).
// - A move or an in-place edit shows at once, and its card is marked as being saved until the answer.
//   A write is asked for its row as the card was read (title, text, column and key), so that a change
//   someone else made since is never overwritten; a card its row did not take goes back where and as it was.
// - A second change of a card waits until the first was answered; when the first is not taken, those that
//   waited on it are taken back too.
class KanbanDatabaseAdapter : public QObject
{
    Q_OBJECT
public:
    using ItemSource = KanbanItemSource;

    explicit KanbanDatabaseAdapter(KanbanBoard& board, QObject* parent = nullptr);
    ~KanbanDatabaseAdapter() override;

    // The fields that give a card its key, title, text and column, and the rows' key fields, which name a
    // row for its write-back.
    void setItemSource(const ItemSource& source, const QStringList& keyFields);
    void setActive(bool active);
    bool isActive() const { return m_active; }
    // Completes the cards beyond key, title, text and column.
    void setItemMapping(KanbanItemMapping mapping) { m_mapping = std::move(mapping); }

    // Loads: each has a number, and only the newest one begun counts.
    void beginLoad(quint64 load);
    void addLoadedRows(quint64 load, const platform::RowBatch& rows);
    void finishLoad(quint64 load, bool ok);
    // The load whose cards the board shows.
    quint64 shownLoad() const { return m_shownLoad; }
    // How many rows of the load under way came so far.
    int rowsLoaded() const { return m_rowsLoaded; }
    // How many rows of the last load held each column number (numbers outside the board too), given once
    // after a load; nothing once taken, or after a card was written back.
    std::optional<std::map<int, int>> takeRowsPerColumn();

    // Rows of the shown load read again: changed ones and the keys of those gone from the set.
    void applyChangedRows(quint64 load, const platform::RowBatch& changed, const QStringList& gone);
    // Whether changes read for cards wait: being edited in place, or their writes under way.
    bool holdsBackChanges() const { return !m_heldBack.isEmpty(); }

    // The answer to the writes asked for as ticket, one result per write; refused: nothing was written
    // (a guard said no), and the cards go back without rowChangedElsewhere.
    void answerWrites(quint64 ticket, const QList<CardWriteResult>& results);
    void refuseWrites(quint64 ticket);
    // The window's own change of a task's row (a save in its editor, a delete: no row), shown at once and
    // marked until ownWriteAnswered; returns its ticket.
    quint64 beginOwnWrite(const QString& key, const std::optional<platform::RowBatch>& row);
    void ownWriteAnswered(quint64 ticket);
    bool hasWritesUnderWay() const { return !m_tickets.empty(); }
    // The ticket the next move or in-place edit will have.
    quint64 nextTicket() const { return m_nextTicket; }
    // Whether the card with key waits for the answer to a write.
    bool isSaving(const QString& key) const { return m_pendingKeys.contains(key); }

signals:
    // The first rows of a load came: every card is about to be built again.
    void aboutToLoad();
    // Write these back, in order; answer with answerWrites(ticket). isDrop: they are the cards of one drop.
    void writesWanted(quint64 ticket, const QList<platform::ConditionalWrite>& writes, bool isDrop);
    // The card's row no longer held what the card was read with (or is gone): nothing was written and the
    // card is back as it was read.
    void rowChangedElsewhere(const widgets::KanbanCard& card);
    // Rows read again were applied: the cards of changed were added, changed or moved, those of gone left.
    void changedElsewhere(const QStringList& changed, const QStringList& gone);
    // Editing or a write ended on cards whose rows changed meanwhile, or whose write was not taken: those
    // rows should be read again.
    void heldBackRowsDue(const QStringList& keys);
    // The last write under way was answered.
    void writesSettled();

private:
    // One card of a ticket: where and what it was, and what its write-back asks for.
    struct TicketCard
    {
        QString key;
        int columnBefore = -1;
        int indexBefore = -1;
        QString titleBefore;
        QString textBefore;
        int column = -1;
        platform::ConditionalWrite write;
    };
    struct Ticket
    {
        quint64 id = 0;
        std::vector<TicketCard> cards;
        bool isDrop = false;
        bool own = false; // the window writes it itself
        bool sent = false;
    };

    // Reading
    void applyChanges(const platform::RowBatch& changed, const QStringList& gone,
                      const QSet<QString>& spared);
    void clear();
    // Cards a load replaced are freed a slice at a time.
    void letGo(std::vector<std::vector<KanbanCard>> cards);
    void freeSomeReplaced();

    // Writing
    void onCardMoved(const KanbanCard& card, int fromColumn, int toColumn, int fromIndex);
    void onCardEdited(const KanbanCard& card, int column, const QString& titleBefore,
                      const QString& textBefore);
    void onDropCompleted();
    TicketCard ticketCard(const KanbanCard& card, int column, int columnBefore, int fromIndex,
                          const QString& titleBefore, const QString& textBefore) const;
    void addTicket(Ticket ticket);
    void sendReady();
    // Takes the ticket's cards back, and first those of later tickets that built on them.
    void takeBack(quint64 ticket);
    std::deque<Ticket>::iterator findTicket(quint64 ticket);
    void settle(quint64 ticket, const QStringList& readAgain);
    void markPending();
    void releaseHeldBack();

    KanbanBoard& m_board;
    ItemSource m_source;
    QStringList m_keyFields;
    KanbanItemMapping m_mapping;
    bool m_active = false;

    quint64 m_shownLoad = 0;
    quint64 m_incomingLoad = 0;
    bool m_incomingFailed = false;
    int m_rowsLoaded = 0;
    std::vector<std::vector<KanbanCard>> m_incoming; // per column
    std::map<int, int> m_incomingPerColumn;
    std::optional<std::map<int, int>> m_rowsPerColumn;
    std::deque<std::vector<KanbanCard>> m_replaced; // being freed

    QSet<QString> m_heldBack;     // keys whose rows changed while they were edited or written
    std::deque<Ticket> m_tickets; // asked for or waiting, oldest first
    Ticket m_collecting;          // the cards of the drop under way
    QSet<QString> m_pendingKeys;
    quint64 m_nextTicket = 1;
};

} // namespace widgets
