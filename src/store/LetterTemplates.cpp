/*
 * Reads letter templates for the composer through the data module's components. The list opens
 * ADOLetterDataSet. One template is read in two steps on VLQuery: fetchLetter runs the statement
 * in a transaction, then readFetchedLetter opens the query, trims the first row's fields and
 * closes it.
 */
#include "LetterTemplates.h"

#include "KBDataModule.h"
#include "platform/TextTrim.h"
#include "platform/Transactions.h"

namespace store {

namespace {

QString trimmedField(const platform::Query& query, const QString& name)
{
    return platform::trimmed(query.fieldByName(name).toString());
}

} // namespace

bool openLetterTemplates(TKBDataModule& dataModule)
{
    // On any failure inside the lambda, runReportingFailure reports it with this prefix and
    // returns false.
    return platform::runReportingFailure(
        QStringLiteral("GetEmailTemplates: fetch templates failed - retry. Details: "), [&] {
            dataModule.ADOLetterDataSet.command().setText(
                " SELECT LetterGUID,LetterDesc,LetterSalu,LetterSubj,  LetterDateTime FROM VL_LETTERS ORDER "
                "BY "
                "LetterDesc Asc ");
            dataModule.ADOLetterDataSet.open();
        });
}

void fetchLetter(TKBDataModule& dataModule, const QString& letterGuid)
{
    platform::Query& query = dataModule.VLQuery;
    // VLQuery is shared with other operations of the data module, so nothing else may set its text
    // between fetchLetter and readFetchedLetter.
    query.setText(
        "SELECT LetterGUID,LetterDesc,LetterSalu,LetterSubj,LetterText,LetterDateTime   FROM VL_LETTERS "
        "WHERE VL_LETTERS.LetterGUID  = :PLetGuid ");
    query.setParam(QStringLiteral("PLetGuid"), letterGuid, platform::ParamType::Text);
    platform::runInTransaction(dataModule.ADOKbConnect,
                               QStringLiteral("FetchLet: Problem while fetching letter: Details\r"),
                               [&] { query.execSQL(); });
}

std::optional<LetterTemplate> readFetchedLetter(TKBDataModule& dataModule)
{
    platform::Query& query = dataModule.VLQuery;
    query.open();
    std::optional<LetterTemplate> letter;
    // No rows leaves letter empty, which the caller takes as a template that is gone.
    if (query.recordCount() > 0) {
        query.first();
        letter = LetterTemplate{trimmedField(query, QStringLiteral("LetterSalu")),
                                trimmedField(query, QStringLiteral("LetterSubj")),
                                trimmedField(query, QStringLiteral("LetterText"))};
    }
    // The query is closed after reading, so the next user of VLQuery finds it closed.
    query.close();
    return letter;
}

} // namespace store
