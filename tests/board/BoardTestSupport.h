#pragma once

#include "ScriptedGuiDialogs.h"
#include "TestDatabases.h"

#include "board/FrmKanban.h"
#include "mail/MailHandover.h"
#include "store/BoardRequests.h"
#include "store/CurrentTask.h"
#include "store/KBDataModule.h"
#include "store/WorkContext.h"

#include <QSqlDatabase>
#include <QSqlRecord>
#include <QTemporaryDir>

#include <memory>
#include <utility>

namespace widgets {
class KanbanBoard;
class KanbanDatabaseAdapter;
class BarChart;
} // namespace widgets

namespace boardtest {

// The demo company's board window over a fresh database, as the program builds it: a program folder
// with the data-link and settings files, the data module after its creation step, and the window after
// its creation step. Boxes are recorded, never shown. moreSettings is added to IniVelora.ini.
struct BoardWindow
{
    explicit BoardWindow(testlib::Backend backend, testlib::Content content = testlib::Content::Demo,
                         bool withDataLink = true, const QByteArray& moreSettings = {});
    bool isReady() const { return ready; }
    // Shows the window, which loads the board; returns once it is exposed and the board is loaded.
    bool show();
    // Waits until the database side answered everything asked of it and no card waits to be written;
    // false when that took too long.
    bool settle();

    widgets::KanbanBoard& board() const;
    widgets::BarChart& chart() const;
    // What each bar of the chart tells a screen reader ("To-Do: 2"), in order.
    QStringList chartBars() const;
    // Keys of the cards a column shows, in order; all columns together when column is -1.
    QStringList shownKeys(int column = -1) const;
    // Keys of the demo company's tasks that a condition on VL_KANBAN selects, in key order.
    QStringList keysWhere(const QString& condition);
    // What chartBars() should say of the tasks as stored: a bar for each column that holds any.
    QStringList storedChartBars();
    // A task as stored, read through the test's own connection; empty when it is not there.
    QSqlRecord taskRow(const QString& key);
    // Runs a statement of the test's own (another user's change); fails the test when it fails.
    bool execDirect(const QString& statement);
    template <typename Control> Control* control(const char* objectName) const
    {
        return window->findChild<Control*>(QString::fromLatin1(objectName));
    }
    // Where the board shows the card with key: {column, row}, or {-1, -1}.
    std::pair<int, int> cardPlace(const QString& key) const;
    // Selects the card with key as a click would; false when the board does not show it.
    bool selectCard(const QString& key);
    // Opens the consultant lookup and chooses the row showing name with Enter (no row: Enter in an empty
    // grid); false when there is no such row.
    bool chooseConsultant(const QString& name);
    QSqlDatabase& direct() { return database.direct(); }

    testlib::ScriptedGuiDialogs dialogs;
    testlib::FreshDatabase database;
    QTemporaryDir folder;
    QString programFolder;
    WorkContext work;
    CurrentTask task;
    store::BoardRequests requests;
    std::unique_ptr<TfrmKanban> window;
    // The composer stands in as a record of what it was handed each time it opened.
    mail::MailHandover handover;
    QList<mail::MailHandover> composerOpenings;
    bool ready = false;
};

// Another user of the board window's database, with a connection and a program folder of its own:
// its writes go through the task store's operations and, for moves and in-place edits, through the
// conditional write of a board's cards, with the task as stored read just before.
struct Colleague
{
    explicit Colleague(BoardWindow& of);
    bool isReady() const { return ready; }

    // As a board's write-back: the task moves to column, or gets title in place. True once stored.
    bool move(const QString& key, int column);
    bool editInPlace(const QString& key, const QString& title);
    // Through the store, as its task editor saves and deletes: a new task in "To Do" (its key returned,
    // empty on failure), a task's every field, a task removed.
    QString add(const QString& title);
    bool change(const QString& key, const QString& title, const QString& priority = QStringLiteral("Med"));
    bool remove(const QString& key);

    QTemporaryDir folder;
    QString programFolder;
    WorkContext work;
    CurrentTask task;
    TKBDataModule module;
    bool ready = false;

private:
    // The task's title, text and column as stored now, and its new ones, written back if still so.
    bool writeBack(const QString& key,
                   const std::function<void(QList<platform::DataSet::FieldValue>&)>& change);
};

QString demoCompany();

} // namespace boardtest
