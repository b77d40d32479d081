/*
 * Helps tests of a board that watches its database change underneath it. Tasks as stored and cards
 * as shown are both reduced to maps from key to "column|title|#rrggbb", so the two can be compared
 * directly. Other helpers make the board look for changes at once, and commit another user's
 * statements in one transaction.
 */
#include "LiveBoardSupport.h"

#include "platformgui/ColorValue.h"
#include "store/TaskNotices.h"
#include "widgets/KanbanBoard.h"
#include "widgets/KanbanDatabaseAdapter.h"

#include <QSqlError>
#include <QSqlQuery>

namespace boardtest {

namespace {

// For example, column 1, title "Call" and a red colour give "1|Call|#ff0000".
QString placed(int column, const QString& title, const QColor& colour)
{
    return QString::number(column) + QLatin1Char('|') + title + QLatin1Char('|') + colour.name();
}

} // namespace

const QString updatedText = QStringLiteral("The selected item has been updated by another user.\r"
                                           "Click Refresh to see the changes and continue.");

QTestData& newRow(testlib::Backend backend, const char* what)
{
    return QTest::addRow("%s: %s", qPrintable(testlib::backendName(backend)), what) << backend;
}

// Only the demo company's tasks in columns 0 to 3 are read, and a null colour becomes -1 before
// conversion.
Placement stored(BoardWindow& w, const QString& condition)
{
    QSqlQuery query(w.direct());
    Placement tasks;
    if (!query.exec(
            QStringLiteral("SELECT KBGuidKey, KBColumnNo, KBTitle, KBTextBGColor FROM VL_KANBAN WHERE "
                           "KBCoId = '%1' AND KBColumnNo BETWEEN 0 AND 3 AND (%2)")
                .arg(demoCompany(), condition)))
        QTest::qFail(qPrintable(query.lastQuery()), __FILE__, __LINE__);
    while (query.next()) {
        const int colour = query.value(3).isNull() ? -1 : query.value(3).toInt();
        tasks[query.value(0).toString()] =
            placed(query.value(1).toInt(), query.value(2).toString(), platform::colorFromValue(colour));
    }
    return tasks;
}

Placement onBoard(BoardWindow& w)
{
    const widgets::KanbanModel& model = w.board().model();
    Placement cards;
    for (int column = 0; column < model.boardColumnCount(); ++column) {
        for (const widgets::KanbanCard& card : model.columnCards(column))
            cards[card.key] = placed(column, card.title, card.color);
    }
    return cards;
}

widgets::KanbanDatabaseAdapter& adapter(BoardWindow& w)
{
    return *w.window->findChild<widgets::KanbanDatabaseAdapter*>();
}

bool lookNow(BoardWindow& w)
{
    w.requests.lookForChanges();
    return w.settle();
}

// On PostgreSQL one pg_notify per key on the company's task channel is appended inside the same
// transaction, so listeners are told only once it commits. A failing statement fails the test and
// rolls everything back.
bool commitAsColleague(BoardWindow& w, QStringList statements, const QStringList& keys)
{
    if (w.database.backend() == testlib::Backend::Postgres) {
        for (const QString& key : keys)
            statements.append(
                QStringLiteral("SELECT pg_notify('%1', '%2')").arg(store::taskChannel(demoCompany()), key));
    }
    QSqlDatabase& db = w.direct();
    if (!db.transaction())
        return false;
    QSqlQuery query(db);
    for (const QString& statement : std::as_const(statements)) {
        if (!query.exec(statement)) {
            QTest::qFail(qPrintable(statement + QLatin1Char(' ') + query.lastError().text()), __FILE__,
                         __LINE__);
            db.rollback();
            return false;
        }
    }
    return db.commit();
}

} // namespace boardtest
