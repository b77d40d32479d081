/*
 * Turns result-set rows into cards, looking each field's position up once and then reading every
 * row by position. otherKeyFields removes the source's key field from the key fields, and the
 * reader copies the values of the rest into each card. A run of consecutive rows with equal
 * other-key values hands out one QVariantList, so those cards share its data.
 */
#include "KanbanCardReader.h"

#include "platform/RowCursor.h"

namespace widgets {

QStringList otherKeyFields(const QStringList& keyFields, const KanbanItemSource& source)
{
    // Matching ignores case and removes every match. For example, keys Id and Region with a
    // keyField of "ID" leave only Region.
    QStringList others = keyFields;
    others.removeIf(
        [&](const QString& field) { return field.compare(source.keyField, Qt::CaseInsensitive) == 0; });
    return others;
}

KanbanCardReader::KanbanCardReader(const platform::RowCursor& rows, const KanbanItemSource& source,
                                   const QStringList& keyFields, const KanbanItemMapping& mapping)
    : m_key(rows.indexOf(source.keyField)), m_title(rows.indexOf(source.titleField)),
      m_text(rows.indexOf(source.textField)), m_column(rows.indexOf(source.columnField))
{
    // Positions are kept in otherKeyFields' order, the same order as the values in
    // m_lastOtherKeys.
    for (const QString& field : otherKeyFields(keyFields, source))
        m_otherKeys.append(rows.indexOf(field));
    // The mapping runs once, here, before any row is read. Without a mapping, m_fieldsToItem stays
    // empty and card() skips it.
    if (mapping)
        m_fieldsToItem = mapping(rows);
}

std::optional<int> KanbanCardReader::column(const platform::RowCursor& row) const
{
    const QVariant value = row.value(m_column);
    bool isNumber = false;
    const int column = value.toInt(&isNumber);
    // Both a NULL value and one that toInt cannot read give nothing. For example, "3" gives 3,
    // while "In progress" gives nothing.
    if (value.isNull() || !isNumber)
        return std::nullopt;
    return column;
}

KanbanCard KanbanCardReader::card(const platform::RowCursor& row)
{
    KanbanCard card;
    card.key = row.value(m_key).toString();
    card.title = row.value(m_title).toString();
    card.text = row.value(m_text).toString();
    // On the first row m_lastOtherKeys is empty, so the sizes differ and the list is filled. The
    // exception is when there are no other key fields: then every card gets an empty list.
    bool sameOtherKeys = m_lastOtherKeys.size() == m_otherKeys.size();
    for (qsizetype i = 0; i < m_otherKeys.size() && sameOtherKeys; ++i)
        sameOtherKeys = row.value(m_otherKeys.at(i)) == m_lastOtherKeys.at(i);
    if (!sameOtherKeys) {
        // A new list is started only when a value changes. For example, rows with Region N, N and
        // S make one list shared by the first two cards and a second list for the third.
        m_lastOtherKeys.clear();
        for (const int position : std::as_const(m_otherKeys))
            m_lastOtherKeys.append(row.value(position));
    }
    card.otherKeys = m_lastOtherKeys;
    // The mapping runs last, so it may overwrite any field set above.
    if (m_fieldsToItem)
        m_fieldsToItem(row, card);
    return card;
}

} // namespace widgets
