#pragma once

#include "Query.h"

#include <QObject>

#include <functional>
#include <optional>

namespace platform {

// Takes the rows of each opening of a result set as they are read, in place of the set holding them.
class RowReader
{
public:
    virtual ~RowReader() = default;
    // rows stands before the first row. What this raises fails the opening.
    virtual void readRows(RowCursor& rows) = 0;
    // The rows of the same statement read again after its table changed, to bring what the last opening
    // made up to date: every row it holds now (no keys), or only the rows of keys, values of the set's
    // first key field; a key without a row has left the set. rows stands before the first row.
    virtual void readChangedRows(RowCursor& rows, const std::optional<QStringList>& keys) = 0;
};

// A result set whose rows feed a view, and which writes a changed field of one row back
// to its table by key, then announces the completed change.
class DataSet : public QObject
{
    Q_OBJECT
public:
    explicit DataSet(Connection& connection, QObject* parent = nullptr);

    Query& command() { return m_query; }
    const Query& command() const { return m_query; }

    // Table and key columns a row is written back to.
    void setUpdateTarget(const QString& table, const QStringList& keyFields);
    const QStringList& keyFields() const { return m_keyFields; }

    // With a reader, each opening hands it the rows and holds none (rows() stays empty); without one,
    // the rows are held. The reader must outlive the set or be taken away first.
    void setRowReader(RowReader* reader) { m_rowReader = reader; }
    RowReader* rowReader() const { return m_rowReader; }

    // Opens with the command text and parameter values as they stand; announces opened() once the
    // rows are held or read.
    void open();
    void close();
    // Closes and opens again with the same command and values.
    void reopen();
    bool isOpen() const { return m_query.isOpen(); }
    const QVector<QSqlRecord>& rows() const { return m_query.rows(); }

    struct FieldValue
    {
        QString field;
        QVariant value;
        ParamType type = ParamType::Text;
    };
    // Writes field := value for each of values into the table row of rows()[row], matched by the key
    // fields, in one statement. When a row changed, updates the held row and emits
    // recordChangeComplete. Returns the number of table rows changed; raises DatabaseError on failure.
    int writeFields(int row, const QList<FieldValue>& values);
    // As writeFields, in the same one statement, but the table row is changed only while each of
    // heldFields still holds the value the held row has: NULL as NULL, text with its letter case,
    // so that a change someone else made since the rows were read is never overwritten.
    int writeFieldsIfUnchanged(int row, const QList<FieldValue>& values, const QStringList& heldFields);
    // The same for a row that was read but not held: asRead gives the row's value of every key field,
    // which names the table row, and of each field that must still hold its value there.
    int writeFieldsIfUnchanged(const QList<FieldValue>& asRead, const QList<FieldValue>& values);
    // Deletes the row that asRead's key fields name, only while it holds every other value of asRead, matched
    // as writeFieldsIfUnchanged matches them. Returns the number of table rows deleted.
    int deleteIfUnchanged(const QList<FieldValue>& asRead);
    // Inserts a row of values, which give every key field; a row that already has the key fails the insert.
    int insertRow(const QList<FieldValue>& values);
    // Called inside the transaction of each write that changed a row, with the row's key values, so that
    // what it sends is committed or rolled back with the change. Without one, a write is a statement of
    // its own.
    void setWriteCompanion(std::function<void(const QList<FieldValue>& keys)> companion)
    {
        m_writeCompanion = std::move(companion);
    }

    // The held row whose field holds value (text compared exactly), or -1.
    int findRow(const QString& field, const QString& value) const;

signals:
    void opened();
    void closed();
    void recordChangeComplete();

private:
    int write(int row, const QList<FieldValue>& values, const QStringList& heldFields);
    // One UPDATE of values where the key fields and the other fields of asRead hold its values.
    int writeWhere(const QList<FieldValue>& asRead, const QList<FieldValue>& values);
    // The row asRead names, as it was read: its key and every other field of asRead still holding its value.
    struct RowCondition
    {
        QString sqlServer;
        QString sqlite;
        QString postgres;
        QList<FieldValue> keys;
        QList<FieldValue> held;
    };
    RowCondition rowCondition(const QList<FieldValue>& asRead) const;
    // A statement of head followed by condition, with the condition's values bound.
    Query conditionalStatement(const QString& head, const RowCondition& condition);
    // Sends a write, with the write companion inside its transaction when it changed a row.
    int sendWrite(Query& statement, const QList<FieldValue>& keys);

    Query m_query;
    RowReader* m_rowReader = nullptr;
    QString m_updateTable;
    QStringList m_keyFields;
    std::function<void(const QList<FieldValue>& keys)> m_writeCompanion;
};

// A write of values to the row that asRead's key fields name, made only while that row still holds the other
// values of asRead: what DataSet::writeFieldsIfUnchanged takes, as plain values.
struct ConditionalWrite
{
    QList<DataSet::FieldValue> asRead;
    QList<DataSet::FieldValue> values;
};

} // namespace platform

Q_DECLARE_METATYPE(platform::ConditionalWrite)
