#include "FrmKanban.h"

#include "platform/Dialogs.h"
#include "platform/UncaughtErrors.h"
#include "widgets/KanbanDatabaseAdapter.h"

#include <QKeySequence>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>

namespace {

const QString notUndoneText = QStringLiteral("Another user has changed or deleted the task since.\r"
                                             "Your change was not undone.");
const QString notRedoneText = QStringLiteral("Another user has changed or deleted the task since.\r"
                                             "Your change was not redone.");

} // namespace

void TfrmKanban::connectUndo()
{
    using board::UndoDirection;
    for (const auto& [keys, direction] :
         {std::pair{QKeySequence(Qt::CTRL | Qt::Key_Z), UndoDirection::Undo},
          std::pair{QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), UndoDirection::Redo},
          std::pair{QKeySequence(Qt::CTRL | Qt::Key_Y), UndoDirection::Redo}}) {
        auto* shortcut = new QShortcut(keys, this);
        connect(shortcut, &QShortcut::activated, this, [this, direction = direction] {
            // A text box takes its own undo; one that cannot be typed in leaves nothing to take back either.
            const QWidget* focused = focusWidget();
            if (qobject_cast<const QLineEdit*>(focused) || qobject_cast<const QPlainTextEdit*>(focused))
                return;
            platform::runReportingErrors([&] { takeStep(direction); });
        });
    }
    const auto afterWrites = [this] {
        if (!m_stepAfterWrites || m_requests.writesUnderWay() > 0 || KBDBAdapter->hasWritesUnderWay())
            return;
        const board::UndoDirection direction = *std::exchange(m_stepAfterWrites, std::nullopt);
        platform::runReportingErrors([&] { takeStep(direction); });
    };
    // Queued: the answer that settled the writes records its step first.
    connect(&m_requests, &store::BoardRequests::writesSettled, this, afterWrites, Qt::QueuedConnection);
    connect(KBDBAdapter, &widgets::KanbanDatabaseAdapter::writesSettled, this, afterWrites,
            Qt::QueuedConnection);
    showHistory();
}

void TfrmKanban::btnKBUndoClick()
{
    takeStep(board::UndoDirection::Undo);
}

void TfrmKanban::btnKBRedoClick()
{
    takeStep(board::UndoDirection::Redo);
}

void TfrmKanban::recordStep(std::optional<board::UndoStep> step)
{
    if (!step)
        return;
    m_history.record(std::move(*step));
    m_historyNote.clear();
    showHistory();
    showWork();
}

// A change whose write is still under way becomes a step only once stored: the step waits for it, so that
// it takes that change back and not the one before.
void TfrmKanban::takeStep(board::UndoDirection direction)
{
    if (m_stepUnderWay)
        return;
    if (m_requests.writesUnderWay() > 0 || KBDBAdapter->hasWritesUnderWay()) {
        m_stepAfterWrites = direction;
        return;
    }
    if (!m_history.has(direction))
        return;
    const board::UndoStep step = m_history.next(direction);
    const bool undo = direction == board::UndoDirection::Undo;
    m_stepUnderWay = true;
    showHistory();
    // Each card shows it waits; once answered it shows its task as stored, whatever the answer.
    std::vector<quint64> ownWrites;
    const auto answered = [this, direction, step](const QList<store::WriteResult>& results,
                                                  const std::vector<quint64>& own) {
        for (const quint64 ticket : own)
            KBDBAdapter->ownWriteAnswered(ticket);
        stepAnswered(direction, step, results);
    };
    if (!step.added.isEmpty()) {
        const QString key = step.keys().constFirst();
        // Brought back, its card shows at once from the row it had.
        platform::RowBatch row{{}, {{}}};
        for (const platform::DataSet::FieldValue& field : step.added) {
            row.fields.append(field.field);
            row.rows.first().append(field.value);
        }
        ownWrites.push_back(KBDBAdapter->beginOwnWrite(key, undo ? std::nullopt : std::optional(row)));
        chartFollowsCards();
        const auto written = [answered, ownWrites](store::WriteResult result) {
            answered({result}, ownWrites);
        };
        if (undo)
            m_requests.deleteTaskIfUnchanged(step.added, written);
        else
            m_requests.insertTaskAgain(step.added, written);
        return;
    }
    for (const QString& key : step.keys())
        ownWrites.push_back(KBDBAdapter->beginOwnWrite(key, platform::RowBatch{}));
    m_requests.writeCards(
        std::nullopt, step.writes(undo),
        [answered, ownWrites](const store::MoveOutcome& outcome) { answered(outcome.results, ownWrites); });
}

void TfrmKanban::stepAnswered(board::UndoDirection direction, const board::UndoStep& step,
                              const QList<store::WriteResult>& results)
{
    m_stepUnderWay = false;
    const bool undo = direction == board::UndoDirection::Undo;
    QStringList refused;
    const QStringList keys = step.keys();
    for (qsizetype i = 0; i < results.size(); ++i) {
        if (results.at(i) == store::WriteResult::Refused)
            refused.append(keys.value(i));
    }
    if (results.count(store::WriteResult::Stored) == results.size()) {
        m_history.taken(direction, step.id);
        m_historyNote = (undo ? QStringLiteral("Undone: ") : QStringLiteral("Redone: ")) + step.what;
    } else if (!refused.isEmpty() || results.contains(store::WriteResult::Stored)) {
        // Partly written or met another user's change: the step no longer stands as it was.
        m_history.drop(direction, step.id, refused);
    }
    // A step that only failed (reported) stays, to be tried again.
    showHistory();
    showWork();
    if (!refused.isEmpty())
        platform::Dialogs::information(undo ? notUndoneText : notRedoneText, this);
}

void TfrmKanban::showHistory()
{
    using board::UndoDirection;
    for (const auto& [button, direction, verb] :
         {std::tuple{btnKBUndo, UndoDirection::Undo, QStringLiteral("Undo")},
          std::tuple{btnKBRedo, UndoDirection::Redo, QStringLiteral("Redo")}}) {
        const bool can = m_history.has(direction);
        const QString name = can ? verb + QLatin1Char(' ') + m_history.next(direction).what : verb;
        button->setEnabled(can && !m_stepUnderWay);
        button->setToolTip(name);
        button->setAccessibleName(name);
    }
}
