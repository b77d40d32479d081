/*
 * Builds undo steps from stored card writes, editor saves and added tasks, and keeps them on an
 * undo stack and a redo stack. cardStep and savedStep split what was written into a TaskChange of
 * keys, fields as they were and fields as they became, and keepChanged trims both lists to the
 * fields that really differ. UndoHistory::record gives each step a fresh id and pushes it on the
 * undo side. next shows the top of a side; once the caller has written it, taken moves it across,
 * while drop and forget remove steps that can no longer be written. UndoStep::writes turns a step
 * into card writes of one side, carrying the other side as asRead.
 */
#include "UndoHistory.h"

#include "BoardColumns.h"

#include <algorithm>

namespace board {

namespace {

const QString keyField = QStringLiteral("KBGuidKey");
const QString companyField = QStringLiteral("KBCoId");
const QString titleField = QStringLiteral("KBTitle");
const QString columnField = QStringLiteral("KBColumnNo");

// NULL and an empty text differ, as the database tells them apart; numbers read back may come wider.
bool sameValue(const QVariant& one, const QVariant& other)
{
    // Compares as text, so a stored 3 read back as a wider integer still matches, but NULL against
    // "" does not.
    return one.isNull() == other.isNull() && one.toString() == other.toString();
}

QVariant valueOf(const store::TaskFields& fields, const QString& name)
{
    // Field names match case-insensitively and the first match wins; a missing field gives a null
    // QVariant.
    const auto found =
        std::find_if(fields.cbegin(), fields.cend(), [&](const platform::DataSet::FieldValue& f) {
            return f.field.compare(name, Qt::CaseInsensitive) == 0;
        });
    return found == fields.cend() ? QVariant() : found->value;
}

bool isKey(const QString& field)
{
    // The key and company fields identify the task, so cardStep puts them in keys and never in
    // before.
    return field.compare(keyField, Qt::CaseInsensitive) == 0 ||
           field.compare(companyField, Qt::CaseInsensitive) == 0;
}

QString quoted(const QString& title)
{
    return QLatin1Char('\'') + title + QLatin1Char('\'');
}

QString columnHeader(const QVariant& number)
{
    for (const BoardColumn& column : boardColumns) {
        // Compares as text, so a column number read back as another numeric type still finds its
        // header; an unknown number is shown as its own text.
        if (QVariant(column.number).toString() == number.toString())
            return column.header;
    }
    return number.toString();
}

// Only the fields whose values differ, so that an undo compares and writes nothing the change left alone.
void keepChanged(UndoStep::TaskChange& change)
{
    // Walks backwards so that removeAt(i) never shifts an entry not yet visited. A field in before
    // with no match in after is compared against a null value and kept unless it was NULL too.
    for (qsizetype i = change.before.size() - 1; i >= 0; --i) {
        if (sameValue(change.before.at(i).value, valueOf(change.after, change.before.at(i).field))) {
            change.after.removeIf([&](const platform::DataSet::FieldValue& f) {
                return f.field.compare(change.before.at(i).field, Qt::CaseInsensitive) == 0;
            });
            change.before.removeAt(i);
        }
    }
}

store::TaskFields taskKeys(const QString& key, const QString& company)
{
    return {{keyField, key, platform::ParamType::Text}, {companyField, company, platform::ParamType::Text}};
}

} // namespace

QStringList UndoStep::keys() const
{
    // An added task's key comes from its whole stored row; it has no changes.
    if (!added.isEmpty())
        return {valueOf(added, keyField).toString()};
    QStringList keys;
    for (const TaskChange& change : changes)
        keys.append(valueOf(change.keys, keyField).toString());
    return keys;
}

QList<store::CardWrite> UndoStep::writes(bool undo) const
{
    QList<store::CardWrite> writes;
    for (const TaskChange& change : changes) {
        // Undo writes before and expects after as read; redo does the reverse.
        store::CardWrite write{change.keys, undo ? change.before : change.after};
        write.asRead.append(undo ? change.after : change.before);
        writes.append(write);
    }
    return writes;
}

void UndoHistory::record(UndoStep step)
{
    // A new change ends the redo chain, because its steps assumed the fields as they were before
    // it.
    m_redo.clear();
    step.id = m_nextId++;
    m_undo.push_back(std::move(step));
    // The 101st step pushes out the oldest, so at most depth steps can be undone.
    if (m_undo.size() > depth)
        m_undo.pop_front();
}

bool UndoHistory::has(UndoDirection direction) const
{
    return !side(direction).empty();
}

const UndoStep& UndoHistory::next(UndoDirection direction) const
{
    return side(direction).back();
}

void UndoHistory::taken(UndoDirection direction, quint64 id)
{
    std::deque<UndoStep>& from = side(direction);
    // Looked up by id, not taken from the back, since other steps may have come or gone while it
    // was written; an id no longer on that side does nothing.
    const auto step = std::find_if(from.begin(), from.end(), [&](const UndoStep& s) { return s.id == id; });
    if (step == from.end())
        return;
    side(direction == UndoDirection::Undo ? UndoDirection::Redo : UndoDirection::Undo)
        .push_back(std::move(*step));
    from.erase(step);
}

void UndoHistory::drop(UndoDirection direction, quint64 id, const QStringList& keys)
{
    std::deque<UndoStep>& steps = side(direction);
    // Only this side is pruned; the other side keeps its steps for those tasks.
    std::erase_if(steps, [&](const UndoStep& step) {
        if (step.id == id)
            return true;
        const QStringList touched = step.keys();
        return std::any_of(touched.cbegin(), touched.cend(),
                           [&](const QString& key) { return keys.contains(key); });
    });
}

void UndoHistory::forget(const QString& key)
{
    // A deleted task's steps go from both sides, whatever their direction.
    for (std::deque<UndoStep>* steps : {&m_undo, &m_redo})
        std::erase_if(*steps, [&](const UndoStep& step) { return step.keys().contains(key); });
}

std::optional<UndoStep> cardStep(const QList<store::CardWrite>& stored, bool isDrop)
{
    UndoStep step;
    QString title;
    QVariant toColumn;
    for (const store::CardWrite& write : stored) {
        UndoStep::TaskChange change;
        for (const platform::DataSet::FieldValue& field : write.asRead)
            (isKey(field.field) ? change.keys : change.before).append(field);
        change.after = write.values;
        keepChanged(change);
        // A write that changed nothing leaves no change in the step.
        if (change.before.isEmpty())
            continue;
        // title, toColumn and what are overwritten by each changed write, so with several writes
        // they describe the last one.
        title = valueOf(write.asRead, titleField).toString();
        toColumn = valueOf(write.values, columnField);
        const QString newTitle = valueOf(write.values, titleField).toString();
        step.what = title != newTitle
                        ? QStringLiteral("renaming %1 to %2").arg(quoted(title), quoted(newTitle))
                        : QStringLiteral("editing the text of %1").arg(quoted(title));
        step.changes.push_back(std::move(change));
    }
    if (step.changes.empty())
        return std::nullopt;
    if (isDrop) {
        // Three cards dropped on one column give "moving 3 tasks to" that column's header; one
        // card gives its quoted title.
        const QString moved =
            step.changes.size() == 1 ? quoted(title) : QStringLiteral("%1 tasks").arg(step.changes.size());
        step.what = QStringLiteral("moving %1 to %2").arg(moved, columnHeader(toColumn));
    }
    return step;
}

std::optional<UndoStep> savedStep(const CurrentTask& saved, const QString& company,
                                  const platform::RowBatch& asRead)
{
    // The same fields the save wrote give both after and, taken from the row as read, before.
    const store::TaskFields written = store::savedTaskFields(saved);
    UndoStep::TaskChange change{taskKeys(saved.SelectedGuidKey, company),
                                store::fieldsAsRead(written, asRead), written};
    keepChanged(change);
    if (change.before.isEmpty())
        return std::nullopt;
    UndoStep step;
    step.what = QStringLiteral("editing %1").arg(quoted(saved.Title));
    step.changes.push_back(std::move(change));
    return step;
}

void takeSaved(platform::RowBatch& asRead, const CurrentTask& saved)
{
    // With no row read there is nothing to update; otherwise only the first row is changed.
    if (asRead.isEmpty())
        return;
    for (const platform::DataSet::FieldValue& field : store::savedTaskFields(saved)) {
        // Saved fields that the row as read lacks are skipped.
        if (const int at = asRead.indexOf(field.field); at >= 0)
            asRead.rows[0][at] = field.value;
    }
}

UndoStep addedStep(const CurrentTask& added, const QString& company)
{
    UndoStep step;
    step.what = QStringLiteral("adding %1").arg(quoted(added.Title));
    // The whole row with the company goes into added, so undoing it has the keys it needs.
    step.added = store::addedTaskFields(added, company);
    return step;
}

} // namespace board
