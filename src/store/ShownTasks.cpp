/*
 * Records which task rows went over to the window's thread, and hands over only what differs from
 * them. readRows treats a read as a fresh load: it clears the record, passes every batch on as it
 * is read, and notes each key with a fingerprint of its row. readChangedRows compares a reread
 * with that record and collects new or altered rows and the keys now gone. It commits the record
 * and the handover only after the cursor is exhausted, so an abandoned reread leaves everything as
 * it was. forget makes chosen keys go over again at their next read.
 */
#include "ShownTasks.h"

#include <QSet>

namespace store {

namespace {

size_t hashOf(const QVariant& value, size_t seed)
{
    // A null is hashed apart from its text form, because toString would give it the same empty
    // text as an empty string.
    if (value.isNull())
        return qHash(0x5eed, seed);
    switch (value.metaType().id()) {
    // Every integer kind goes through toLongLong, so the same number read as Int once and as
    // LongLong later hashes the same.
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Short:
        return qHash(value.toLongLong(), seed);
    case QMetaType::Bool:
        // The seed is shifted by one, so a flag is not hashed with the same seed as the numbers 1
        // and 0.
        return qHash(value.toBool(), seed + 1);
    case QMetaType::QByteArray:
        return qHash(value.toByteArray(), seed);
    default:
        return qHash(value.toString(), seed);
    }
}

} // namespace

ShownTasks::ShownTasks(QString keyField, Handover handover)
    : m_keyField(std::move(keyField)), m_handover(std::move(handover))
{
}

void ShownTasks::forget(const QStringList& keys)
{
    for (const QString& key : keys) {
        m_handedOver.remove(key);
        m_forgotten.insert(key);
    }
}

size_t ShownTasks::fingerprint(const QVariantList& row)
{
    size_t hash = 0;
    // The first value gets seed 7 (0 * 31 + 7), and each later value gets the running hash times
    // 31 plus 7. As a result, the same values in another order give another fingerprint.
    for (const QVariant& value : row)
        hash = hashOf(value, hash * 31 + 7);
    return hash;
}

platform::RowBatch ShownTasks::nextBatch(platform::RowCursor& rows)
{
    // This is checked once before each batch of up to batchRows rows.
    if (m_abandon && m_abandon())
        throw ReadAbandoned();
    return platform::takeRows(rows, batchRows);
}

void ShownTasks::readRows(platform::RowCursor& rows)
{
    // A load starts the record anew and drops forgotten keys too, since every row it reads goes
    // over.
    m_handedOver.clear();
    m_forgotten.clear();
    const int key = rows.indexOf(m_keyField);
    for (;;) {
        platform::RowBatch batch = nextBatch(rows);
        for (const QVariantList& row : std::as_const(batch.rows))
            m_handedOver.insert(row.value(key).toString(), fingerprint(row));
        // A batch shorter than batchRows ends the load. With exactly 1000 rows, a second, empty
        // batch is still fetched and handed over.
        const bool last = batch.rows.size() < batchRows;
        m_handover.loaded(std::move(batch));
        if (last)
            return;
    }
}

void ShownTasks::readChangedRows(platform::RowCursor& rows, const std::optional<QStringList>& keys)
{
    const int key = rows.indexOf(m_keyField);
    // Nothing is handed over until every row was read, so that a read cut short changes nothing.
    platform::RowBatch changed{rows.fieldNames(), {}};
    QHash<QString, size_t> fingerprints;
    QSet<QString> seen;
    for (;;) {
        const platform::RowBatch batch = nextBatch(rows);
        for (const QVariantList& row : batch.rows) {
            const QString rowKey = row.value(key).toString();
            const size_t print = fingerprint(row);
            seen.insert(rowKey);
            const auto before = m_handedOver.constFind(rowKey);
            if (before == m_handedOver.cend() || *before != print) {
                changed.rows.append(row);
                fingerprints.insert(rowKey, print);
            }
        }
        if (batch.rows.size() < batchRows)
            break;
    }
    // A key asked for, or forgotten, without a row is gone, whatever was handed over of it.
    QStringList gone;
    // A forgotten key with no row is reported gone. When keys are given, this happens only if the
    // key was among them, because no other key was read.
    for (const QString& forgotten : std::as_const(m_forgotten)) {
        if (!seen.contains(forgotten) && (!keys || keys->contains(forgotten)))
            gone.append(forgotten);
    }
    if (keys) {
        for (const QString& asked : *keys) {
            // remove returns how many entries went, so only a key that was handed over counts as
            // gone. The forgotten check keeps such a key from entering gone twice.
            if (!seen.contains(asked) && m_handedOver.remove(asked) > 0 && !m_forgotten.contains(asked))
                gone.append(asked);
        }
    } else {
        // In a full read, every handed-over key that the read did not see is gone.
        for (auto shown = m_handedOver.begin(); shown != m_handedOver.end();) {
            if (seen.contains(shown.key())) {
                ++shown;
            } else {
                gone.append(shown.key());
                shown = m_handedOver.erase(shown);
            }
        }
    }
    // Fingerprints are stored only after gone keys are removed, and only for rows that go over.
    for (auto print = fingerprints.cbegin(); print != fingerprints.cend(); ++print)
        m_handedOver.insert(print.key(), print.value());
    // A read by key clears forgetting for its own keys only; a full read clears it for all.
    if (keys) {
        for (const QString& asked : *keys)
            m_forgotten.remove(asked);
    } else {
        m_forgotten.clear();
    }
    if (!changed.rows.isEmpty() || !gone.isEmpty())
        m_handover.changed(std::move(changed), std::move(gone));
}

} // namespace store
