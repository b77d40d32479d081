#pragma once

#include "platform/DataSet.h"
#include "platform/RowBatch.h"

#include <QHash>
#include <QSet>
#include <QStringList>

#include <functional>

namespace store {

// A read of the cards' rows given up because a newer load was asked for, or the program ends.
struct ReadAbandoned : std::exception
{
    const char* what() const noexcept override { return "The read was given up."; }
};

// The rows behind the board's cards as the database thread last handed them to the window's thread. A
// load's rows go over in batches as they are read; rows read again go over only where they differ from
// what was handed over, and keys whose rows left as gone, so that the window applies differences and never
// compares the whole board.
class ShownTasks : public platform::RowReader
{
public:
    // Called on the database thread, for each batch of a load and for each set of changes.
    struct Handover
    {
        std::function<void(platform::RowBatch rows)> loaded;
        std::function<void(platform::RowBatch changed, QStringList gone)> changed;
    };

    static constexpr qsizetype batchRows = 1000;

    ShownTasks(QString keyField, Handover handover);

    // Checked between rows; true gives the read up with ReadAbandoned.
    void setAbandonCheck(std::function<bool()> abandon) { m_abandon = std::move(abandon); }
    // The rows of keys go over when next read, whatever they hold: the window held their changes back.
    void forget(const QStringList& keys);
    // Nothing was handed over: the next rows read again go over as new.
    void clear()
    {
        m_handedOver.clear();
        m_forgotten.clear();
    }

private:
    void readRows(platform::RowCursor& rows) override;
    void readChangedRows(platform::RowCursor& rows, const std::optional<QStringList>& keys) override;
    // Reads the next batch, giving up when asked to.
    platform::RowBatch nextBatch(platform::RowCursor& rows);
    static size_t fingerprint(const QVariantList& row);

    const QString m_keyField;
    Handover m_handover;
    std::function<bool()> m_abandon;
    QHash<QString, size_t> m_handedOver; // by key, a fingerprint of the row as handed over
    QSet<QString> m_forgotten;           // to go over when next read, row or none
};

} // namespace store
