#pragma once

#include "BoardTestSupport.h"

#include <QTest>

#include <functional>
#include <map>

namespace widgets {
class KanbanDatabaseAdapter;
}

namespace boardtest {

// What someone else does to the demo company's tasks; selected is the card the user selected. True once
// it is stored.
using Change = std::function<bool(BoardWindow& w, Colleague& colleague, const QString& selected)>;

extern const QString updatedText;

// A data row named "sqlite: what" or "postgres: what", its backend given.
QTestData& newRow(testlib::Backend backend, const char* what);

// Where each of the demo company's tasks stands, with its title and colour: {key: "column|title|colour"}.
using Placement = std::map<QString, QString>;
// The tasks of the board's columns as stored that a condition on VL_KANBAN selects.
Placement stored(BoardWindow& w, const QString& condition = QStringLiteral("1 = 1"));
// Every card the board holds, shown or filtered out.
Placement onBoard(BoardWindow& w);

widgets::KanbanDatabaseAdapter& adapter(BoardWindow& w);

// SQLite's boards look at the database file's change count every half second: the test looks at once,
// and waits until the board applied what it found. PostgreSQL's are told; QTRY_ then waits for the notice.
bool lookNow(BoardWindow& w);

// A colleague's statements committed as one transaction; on PostgreSQL with the notice its board sends for
// each task key, inside the transaction, so that the others hear of them all at once.
bool commitAsColleague(BoardWindow& w, QStringList statements, const QStringList& keys);

} // namespace boardtest

Q_DECLARE_METATYPE(boardtest::Change)
