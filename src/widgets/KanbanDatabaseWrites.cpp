/*
 * Each card move or in-place edit on the board becomes a ticket of conditional writes, and each
 * write the window makes itself becomes an own ticket; all are kept in m_tickets in the order they
 * were made. sendReady emits a ticket through writesWanted only when no earlier open ticket holds
 * one of its keys, so writes to one row go out one after another. Answers come through
 * answerWrites, refuseWrites or ownWriteAnswered. Cards not stored are put back on the board,
 * together with every unsent later ticket built on them, and settle drops the answered ticket,
 * sends what became free and emits writesSettled once none are open. markPending keeps the model's
 * saving marks equal to the keys of the open tickets.
 */
#include "KanbanDatabaseAdapter.h"

#include "KanbanBoard.h"

#include <algorithm>

// The write-back of cards moved or edited in place, and the window's own writes, as tickets answered later.
namespace widgets {

namespace {

// Text as a value to match or write: a null text stands for NULL.
QVariant textValue(const QString& text)
{
    // An empty but non-null text stays an empty string, so only a null text stands for NULL.
    return text.isNull() ? QVariant() : QVariant(text);
}

} // namespace

KanbanDatabaseAdapter::TicketCard KanbanDatabaseAdapter::ticketCard(const KanbanCard& card, int column,
                                                                    int columnBefore, int fromIndex,
                                                                    const QString& titleBefore,
                                                                    const QString& textBefore) const
{
    using platform::ParamType;
    // Keeps what putBack needs to undo the change: the column and place the card left, its title
    // and text before, and the column it now stands in.
    TicketCard ticketCard{card.key, columnBefore, fromIndex, titleBefore, textBefore, column, {}};
    QList<platform::DataSet::FieldValue>& asRead = ticketCard.write.asRead;
    // asRead holds the row as it was before this change: the key and the previous title, text and
    // column.
    asRead = {{m_source.keyField, card.key, ParamType::Text},
              {m_source.titleField, textValue(titleBefore), ParamType::Text},
              {m_source.textField, textValue(textBefore), ParamType::Text},
              {m_source.columnField, columnBefore, ParamType::Integer}};
    const QStringList otherKeys = otherKeyFields(m_keyFields, m_source);
    // Further key fields pair with card.otherKeys by position; a card with fewer values gets a
    // default text for the rest.
    for (qsizetype i = 0; i < otherKeys.size(); ++i)
        asRead.append({otherKeys.at(i), card.otherKeys.value(i), ParamType::Text});
    // The new values are title, text and column only; the key is not among them.
    ticketCard.write.values = {{m_source.titleField, textValue(card.title), ParamType::Text},
                               {m_source.textField, textValue(card.text), ParamType::Text},
                               {m_source.columnField, column, ParamType::Integer}};
    return ticketCard;
}

void KanbanDatabaseAdapter::onCardMoved(const KanbanCard& card, int fromColumn, int toColumn, int fromIndex)
{
    // A drop's cards gather in m_collecting until onDropCompleted makes one ticket of them; a move
    // leaves title and text unchanged, so the current ones serve as before.
    if (m_active)
        m_collecting.cards.push_back(
            ticketCard(card, toColumn, fromColumn, fromIndex, card.title, card.text));
}

void KanbanDatabaseAdapter::onDropCompleted()
{
    // m_collecting is emptied for the next drop either way; nothing gathers while inactive, so
    // then no ticket is made.
    Ticket drop = std::exchange(m_collecting, {});
    if (drop.cards.empty())
        return;
    drop.isDrop = true;
    addTicket(std::move(drop));
}

void KanbanDatabaseAdapter::onCardEdited(const KanbanCard& card, int column, const QString& titleBefore,
                                         const QString& textBefore)
{
    if (!m_active)
        return;
    Ticket edit;
    // An edit keeps its column, and indexBefore -1 makes putBack leave the card where it stands.
    edit.cards.push_back(ticketCard(card, column, column, -1, titleBefore, textBefore));
    addTicket(std::move(edit));
}

void KanbanDatabaseAdapter::addTicket(Ticket ticket)
{
    // Ids rise with every ticket, own writes included, and m_tickets stays in that order, which
    // sendReady and takeBack walk in.
    ticket.id = m_nextTicket++;
    m_tickets.push_back(std::move(ticket));
    m_rowsPerColumn.reset();
    markPending();
    sendReady();
}

void KanbanDatabaseAdapter::sendReady()
{
    QSet<QString> waiting; // keys of earlier tickets not yet answered
    for (Ticket& ticket : m_tickets) {
        // Example: tickets 1 {A}, 2 {A, B}, 3 {C}: 1 and 3 go out, 2 waits for the answer to 1.
        const bool free = std::none_of(ticket.cards.cbegin(), ticket.cards.cend(),
                                       [&](const TicketCard& card) { return waiting.contains(card.key); });
        // Keys are added before the sent check, so a ticket already out still holds back later
        // tickets with the same keys.
        for (const TicketCard& card : ticket.cards)
            waiting.insert(card.key);
        if (ticket.sent || !free)
            continue;
        // sent keeps a ticket from being emitted again when sendReady runs after each settle.
        ticket.sent = true;
        QList<platform::ConditionalWrite> writes;
        for (const TicketCard& card : ticket.cards)
            writes.append(card.write);
        emit writesWanted(ticket.id, writes, ticket.isDrop);
    }
}

std::deque<KanbanDatabaseAdapter::Ticket>::iterator KanbanDatabaseAdapter::findTicket(quint64 ticket)
{
    return std::find_if(m_tickets.begin(), m_tickets.end(), [&](const Ticket& t) { return t.id == ticket; });
}

void KanbanDatabaseAdapter::answerWrites(quint64 ticket, const QList<CardWriteResult>& results)
{
    const auto answered = findTicket(ticket);
    if (answered == m_tickets.end())
        return;
    // Results pair with cards by position; a missing result counts as Failed, so its card is put
    // back.
    std::vector<TicketCard> notTaken;
    for (std::size_t i = 0; i < answered->cards.size(); ++i) {
        if (results.value(qsizetype(i), CardWriteResult::Failed) != CardWriteResult::Stored)
            notTaken.push_back(answered->cards[i]);
    }
    // Refused cards are copied as the board holds them before takeBack and announced after settle;
    // Failed cards are put back without this signal.
    QList<KanbanCard> refused;
    for (std::size_t i = 0; i < answered->cards.size(); ++i) {
        if (results.value(qsizetype(i), CardWriteResult::Failed) != CardWriteResult::Refused)
            continue;
        const auto places = m_board.model().placesOf({answered->cards[i].key});
        if (!places.isEmpty())
            refused.append(m_board.model().columnCards(places.begin()->first)[places.begin()->second]);
    }
    // Only cards not stored remain, so takeBack returns just those; when all were stored it puts
    // nothing back and cancels no later ticket.
    answered->cards = std::move(notTaken);
    takeBack(ticket);
    settle(ticket, {});
    // Told once the board shows the cards back as they were.
    for (const KanbanCard& card : std::as_const(refused))
        emit rowChangedElsewhere(card);
}

void KanbanDatabaseAdapter::refuseWrites(quint64 ticket)
{
    takeBack(ticket);
    settle(ticket, {});
}

void KanbanDatabaseAdapter::takeBack(quint64 ticket)
{
    auto first = findTicket(ticket);
    if (first == m_tickets.end())
        return;
    // Later changes that built on these cards are taken back with them, latest first; they were never
    // asked for, since they waited for this answer.
    QSet<QString> undone;
    for (const TicketCard& card : first->cards)
        undone.insert(card.key);
    std::vector<quint64> cancelled;
    // undone grows with each cancelled ticket, so 1 {A}, 2 {A, B}, 3 {B} cancels 2 and 3 along
    // with 1; sent tickets, own writes among them, are skipped and add no keys.
    for (auto later = std::next(first); later != m_tickets.end(); ++later) {
        const bool builds =
            !later->sent && std::any_of(later->cards.cbegin(), later->cards.cend(),
                                        [&](const TicketCard& c) { return undone.contains(c.key); });
        if (!builds)
            continue;
        cancelled.push_back(later->id);
        for (const TicketCard& card : later->cards)
            undone.insert(card.key);
    }
    // The answered ticket leads, followed by the cancelled ones in order; putting back walks the
    // list from its end.
    cancelled.insert(cancelled.begin(), ticket);
    KanbanModel& model = m_board.model();
    m_board.keepPlaces([&] {
        for (auto id = cancelled.rbegin(); id != cancelled.rend(); ++id) {
            // Within a ticket, cards go back in their stored order, which for a drop is last card
            // first, as cardMoved reported them.
            for (const TicketCard& card : findTicket(*id)->cards)
                model.putBack(card.key, card.column, card.columnBefore, card.indexBefore, card.titleBefore,
                              card.textBefore);
        }
    });
    // The answered ticket stays here for settle to erase.
    for (const quint64 id : cancelled) {
        if (id != ticket)
            m_tickets.erase(findTicket(id));
    }
}

quint64 KanbanDatabaseAdapter::beginOwnWrite(const QString& key, const std::optional<platform::RowBatch>& row)
{
    Ticket own;
    // Marked sent at once, since sendReady must not emit it, yet its key still holds back later
    // moves and edits of the same row until it is answered.
    own.own = true;
    own.sent = true;
    own.cards.push_back({key, -1, -1, {}, {}, -1, {}});
    const quint64 id = m_nextTicket++;
    own.id = id;
    m_tickets.push_back(std::move(own));
    m_rowsPerColumn.reset();
    if (m_active)
        applyChanges(row.value_or(platform::RowBatch{}), row ? QStringList{} : QStringList{key}, {});
    markPending();
    return id;
}

void KanbanDatabaseAdapter::ownWriteAnswered(quint64 ticket)
{
    const auto answered = findTicket(ticket);
    if (answered == m_tickets.end())
        return;
    // What was stored, or what stands where the write failed, shows once read again.
    settle(ticket, {answered->cards.front().key});
}

void KanbanDatabaseAdapter::settle(quint64 ticket, const QStringList& readAgain)
{
    const auto answered = findTicket(ticket);
    if (answered != m_tickets.end())
        m_tickets.erase(answered);
    // Erasing first lets markPending drop the ticket's saving marks and sendReady release tickets
    // that waited on its keys.
    markPending();
    for (const QString& key : readAgain)
        m_heldBack.insert(key);
    releaseHeldBack();
    sendReady();
    // Fires only when no ticket of any kind is open.
    if (m_tickets.empty())
        emit writesSettled();
}

void KanbanDatabaseAdapter::markPending()
{
    // The union of keys of every open ticket, sent or waiting, own writes included; it replaces
    // the model's saving marks whole.
    QSet<QString> pending;
    for (const Ticket& ticket : m_tickets) {
        for (const TicketCard& card : ticket.cards)
            pending.insert(card.key);
    }
    m_pendingKeys = pending;
    m_board.model().setSavingKeys(pending);
}

} // namespace widgets
