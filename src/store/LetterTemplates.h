#pragma once

#include <QString>

#include <optional>

class TKBDataModule;

namespace store {

// One letter template of VL_LETTERS, trimmed as the composer merges it.
struct LetterTemplate
{
    QString salutation;
    QString subject;
    QString text;
};

// Opens ADOLetterDataSet on every template, ordered by description; reports a failure in an
// error box and returns false.
bool openLetterTemplates(TKBDataModule& dataModule);

// Sets VLQuery on the template keyed letterGuid and runs it once in a transaction of its own;
// reports a failure in an error box.
void fetchLetter(TKBDataModule& dataModule, const QString& letterGuid);

// Opens VLQuery as fetchLetter left it and reads its first row; raises DatabaseError when it
// cannot be opened. Nothing when the template is gone.
std::optional<LetterTemplate> readFetchedLetter(TKBDataModule& dataModule);

} // namespace store
