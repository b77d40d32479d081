#pragma once

#include "ScriptedDialogs.h"
#include "TestDatabases.h"

#include "board/FrmKanban.h"
#include "mail/MailHandover.h"
#include "store/CurrentTask.h"
#include "store/KBDataModule.h"
#include "store/WorkContext.h"

#include <QSqlDatabase>
#include <QTemporaryDir>

#include <memory>

namespace widgets {
class KanbanBoard;
class BarChart;
} // namespace widgets

namespace boardtest {

// The demo company's board window over a fresh database, as the program builds it: a program folder
// with the data-link and settings files, the data module after its creation step, and the window after
// its creation step. Boxes are recorded, never shown.
struct BoardWindow
{
    explicit BoardWindow(testlib::Backend backend, testlib::Content content = testlib::Content::Demo,
                         bool withDataLink = true);
    bool isReady() const { return ready; }
    // Shows the window, which loads the board; returns once it is exposed.
    bool show();

    widgets::KanbanBoard& board() const;
    widgets::BarChart& chart() const;
    // Keys of the cards a column shows, in order; all columns together when column is -1.
    QStringList shownKeys(int column = -1) const;
    // Keys of the demo company's tasks that a condition on VL_KANBAN selects, in key order.
    QStringList keysWhere(const QString& condition);
    QSqlDatabase& direct() { return database.direct(); }

    testlib::ScriptedDialogs dialogs;
    testlib::FreshDatabase database;
    QTemporaryDir folder;
    QString programFolder;
    WorkContext work;
    CurrentTask task;
    TKBDataModule module;
    std::unique_ptr<TfrmKanban> window;
    // The composer stands in as a record of what it was handed each time it opened.
    mail::MailHandover handover;
    QList<mail::MailHandover> composerOpenings;
    bool ready = false;
};

QString demoCompany();

} // namespace boardtest
