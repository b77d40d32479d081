/*
 * Connects the board's selection, drop, write-back and keyboard-move signals to the window, and
 * turns the database's answers into results for the board and undo steps. A drop first passes
 * VLKanBanBoardBeforeDropItem, which stores a guard (selected key, source and target column) in
 * m_dropGuards under the adapter's next ticket. When the adapter asks for writes with that ticket,
 * the guard is taken out and sent with the writes through m_requests.writeCards. writesAnswered
 * then either refuses the whole ticket or hands each write's result back to the adapter, and the
 * stored writes become an undo step.
 */
#include "BoardColumns.h"
#include "FrmKanban.h"

#include "platform/Dialogs.h"
#include "platform/UncaughtErrors.h"
#include "widgets/ElidedLabel.h"
#include "widgets/KanbanBoard.h"
#include "widgets/KanbanColumnView.h"
#include "widgets/KanbanDatabaseAdapter.h"

#include <QApplication>
#include <QLabel>
#include <QShortcut>

#include <optional>

namespace {

const QString updatedByAnotherUserText =
    QStringLiteral("The selected item has been updated by another user.\r"
                   "Click Refresh to see the changes and continue.");
const QString updatedOrAlreadyThereText =
    QStringLiteral("The selected item has been updated by another user, OR\r"
                   "it already exists in the respective column.\r"
                   "Click Refresh to see the changes and continue.");

// Finds a header in board::boardColumns by exact text. An unknown header gives nullopt, and the
// caller then keeps its previous column number.
std::optional<int> columnNumber(const QString& header)
{
    for (const board::BoardColumn& column : board::boardColumns) {
        if (column.header == header)
            return column.number;
    }
    return std::nullopt;
}

} // namespace

void TfrmKanban::connectMoves()
{
    connect(VLKanBanBoard, &widgets::KanbanBoard::itemSelected, this,
            [this](int column, const widgets::KanbanCard& card) { VLKanBanBoardSelectItem(column, card); });
    // A guard that could not decide lets nothing through.
    connect(VLKanBanBoard, &widgets::KanbanBoard::beforeDropItem, this,
            [this](widgets::KanbanDropEvent* event) {
                // runReportingErrors returns false when the guard threw, and the drop is then
                // refused.
                if (!platform::runReportingErrors([&] { VLKanBanBoardBeforeDropItem(event); }))
                    event->canDrop = false;
            });
    connect(KBDBAdapter, &widgets::KanbanDatabaseAdapter::writesWanted, this,
            [this](quint64 ticket, const QList<platform::ConditionalWrite>& writes, bool isDrop) {
                // The guard is erased for every ticket it is found under, so m_dropGuards does not
                // keep entries for tickets whose writes turn out not to be a drop. Only a drop
                // sends the guard to the database.
                std::optional<store::DropGuard> guard;
                if (const auto found = m_dropGuards.find(ticket); found != m_dropGuards.end()) {
                    if (isDrop)
                        guard = found->second;
                    m_dropGuards.erase(found);
                }
                m_requests.writeCards(
                    guard, writes, [this, ticket, guard, writes, isDrop](const store::MoveOutcome& outcome) {
                        writesAnswered(ticket, guard, outcome);
                        QList<store::CardWrite> stored;
                        // Results and writes are paired by index. For example, results {Stored,
                        // Refused, Stored} keep writes 0 and 2 for the undo step.
                        for (qsizetype i = 0; i < outcome.results.size(); ++i) {
                            if (outcome.results.at(i) == store::WriteResult::Stored)
                                stored.append(writes.value(i));
                        }
                        recordStep(board::cardStep(stored, isDrop));
                    });
            });
    connect(KBDBAdapter, &widgets::KanbanDatabaseAdapter::rowChangedElsewhere, this,
            [this](const widgets::KanbanCard& card) {
                showStoredTask(card.key);
                reportRowChangedElsewhere();
            });
    // A drag whose card another user moved or deleted meanwhile is refused alike.
    connect(&VLKanBanBoard->model(), &widgets::KanbanModel::dropOutdated, this,
            &TfrmKanban::reportRowChangedElsewhere);
    for (const auto& [keys, step] : {std::pair{QKeyCombination(Qt::CTRL, Qt::Key_Left), -1},
                                     std::pair{QKeyCombination(Qt::CTRL, Qt::Key_Right), 1}}) {
        auto* shortcut = new QShortcut(QKeySequence(keys), VLKanBanBoard);
        // The keys act only while the focus is in the board or one of its children, such as a
        // column view.
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        connect(shortcut, &QShortcut::activated, this,
                [this, step = step] { platform::runReportingErrors([&] { MoveSelectedCards(step); }); });
    }
}

// The column argument is not used. Only the card's key, title and text are kept.
void TfrmKanban::VLKanBanBoardSelectItem(int, const widgets::KanbanCard& AItem)
{
    m_currentTask.Text.clear();
    LastSelectedKey = AItem.key;
    lblGuidKey->setText(AItem.key);
    lblKBTaskName->setFullText(AItem.title);
    m_currentTask.Text = AItem.text;
}

// The drop shows at once; the guard examines the card last selected, which for a drag of several cards is
// one of them, on the database's side before the cards are written. The others are kept from overwriting a
// change by the write-back, which changes a row only as it was read.
void TfrmKanban::VLKanBanBoardBeforeDropItem(widgets::KanbanDropEvent* event)
{
    // A header missing from the table leaves FromColumnNo or TargetColumnNo at its last value.
    m_currentTask.SelectedGuidKey = LastSelectedKey;
    if (const auto from = columnNumber(event->fromColumnHeader))
        FromColumnNo = *from;
    if (const auto to = columnNumber(event->toColumnHeader))
        m_currentTask.TargetColumnNo = *to;
    // The guard is stored under nextTicket(), and the writesWanted handler looks it up by the
    // ticket it receives.
    m_dropGuards[KBDBAdapter->nextTicket()] =
        store::DropGuard{m_currentTask.SelectedGuidKey, FromColumnNo, m_currentTask.TargetColumnNo};
}

void TfrmKanban::writesAnswered(quint64 ticket, const std::optional<store::DropGuard>& guard,
                                const store::MoveOutcome& outcome)
{
    // Any verdict other than Passed refuses every write of the ticket. Only NoTask and OtherColumn
    // show a message; other verdicts refuse without one.
    if (outcome.guard != store::GuardVerdict::Passed) {
        KBDBAdapter->refuseWrites(ticket);
        if (outcome.guard == store::GuardVerdict::NoTask)
            platform::Dialogs::information(updatedOrAlreadyThereText, this);
        else if (outcome.guard == store::GuardVerdict::OtherColumn)
            platform::Dialogs::information(updatedByAnotherUserText, this);
        // Once the drop is taken back, the card shows what the database holds.
        if (guard)
            showStoredTask(guard->key);
        return;
    }
    QList<widgets::CardWriteResult> results;
    for (const store::WriteResult result : outcome.results) {
        // Any result other than Stored or Refused reaches the board as Failed.
        results.append(result == store::WriteResult::Stored    ? widgets::CardWriteResult::Stored
                       : result == store::WriteResult::Refused ? widgets::CardWriteResult::Refused
                                                               : widgets::CardWriteResult::Failed);
    }
    KBDBAdapter->answerWrites(ticket, results);
}

void TfrmKanban::reportRowChangedElsewhere()
{
    // Reports arriving before the queued call runs are merged into one dialog. For example, a drag
    // of three cards that were all changed elsewhere shows the message once.
    if (m_rowChangedReportPending)
        return;
    m_rowChangedReportPending = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            // The flag is cleared before the dialog opens, so a report that comes in while the
            // dialog is showing queues one more message.
            m_rowChangedReportPending = false;
            platform::Dialogs::information(updatedByAnotherUserText, this);
        },
        Qt::QueuedConnection);
}

void TfrmKanban::MoveSelectedCards(int step)
{
    // Only the column view that has focus acts. A focused edge column whose target lies outside
    // the board, such as column 0 with step -1, moves nothing.
    for (int column = 0; column < VLKanBanBoard->columnCount(); ++column) {
        widgets::KanbanColumnView* view = VLKanBanBoard->columnView(column);
        const int target = column + step;
        if (!view->hasFocus() || target < 0 || target >= VLKanBanBoard->columnCount())
            continue;
        const QModelIndex current = view->currentIndex();
        const QList<int> rows = view->selectedRows();
        // With no current card or no selected rows, nothing moves.
        if (!current.isValid() || rows.isEmpty())
            return;
        // The key is read before the drop, because the drop changes the rows.
        const QString key = current.data(widgets::KanbanModel::KeyRole).toString();
        VLKanBanBoard->dropCards(column, rows, target, -1);
        // The card stays selected where it now is, moved or not, so the keys can take it further.
        const widgets::KanbanModel& model = VLKanBanBoard->model();
        // The target column is searched first. If the drop was refused, the card is still in its
        // own column and is selected there.
        for (const int shownIn : {target, column}) {
            for (int row = 0; row < model.cardCount(shownIn); ++row) {
                if (model.card(shownIn, row).key == key) {
                    VLKanBanBoard->selectCard(shownIn, row);
                    return;
                }
            }
        }
        return;
    }
}
