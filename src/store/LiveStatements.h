#pragma once

#include "platform/Statement.h"

// The statements with which a board keeps up with changes made elsewhere. They are the board's own,
// beside those the product sends; each holds its SQL Server text, with SQLite's or PostgreSQL's
// beside it where those cannot take it.
namespace store::statements {

// The largest number of keys tasksByKey() takes.
inline constexpr int mostKeysRead = 200;

// The company's tasks of keyCount keys (:PKey0, :PKey1, ...), with the fields of fetchItems().
platform::Statement tasksByKey(int keyCount);

// The company's task count (TaskCount) and one value over the fields a card shows or a search
// selects by (TaskChecksum): any change to those fields of any task changes one of the two.
platform::Statement taskChecksum();

} // namespace store::statements
