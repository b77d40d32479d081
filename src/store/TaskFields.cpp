/*
 * Builds task writes as lists of column name, value and parameter type: one list for an insert and
 * one for an editor save. The three helpers only pair a name with the type it binds as.
 * fieldsAsRead keeps each entry's name and type and swaps in the value from a row that was read,
 * so the written list and the read list line up field by field.
 */
#include "TaskFields.h"

namespace store {

using platform::ParamType;

namespace {

platform::DataSet::FieldValue text(const char* field, const QString& value)
{
    return {QString::fromLatin1(field), value, ParamType::Text};
}

platform::DataSet::FieldValue number(const char* field, int value)
{
    return {QString::fromLatin1(field), value, ParamType::Integer};
}

platform::DataSet::FieldValue flag(const char* field, bool value)
{
    return {QString::fromLatin1(field), value, ParamType::Boolean};
}

} // namespace

TaskFields addedTaskFields(const CurrentTask& task, const QString& company)
{
    // The entries follow the same order in which DoInsertKBItem binds its parameters.
    return {text("KBGuidKey", task.NewGuidKey),
            text("KBCoId", company),
            number("KBColumnNo", task.ColumnNo),
            text("KBTitle", task.Title),
            text("KBText", task.Text),
            number("KBTextBGColor", task.TextBGColor),
            text("KBPriority", task.Priority),
            text("KBBitmap", task.Bitmap),
            text("KBBitmapName", task.BitmapName),
            text("KBAgentID", task.AgentID),
            text("KBConsultName", task.ConsultName),
            text("KBAdhocName", task.AdhocName),
            text("KBPersonType", task.PersonType),
            flag("KBItemExpanded", task.ItemExpanded),
            flag("KBItemExpandable", task.ItemExpandable),
            number("KBMarkerColor", task.MarkerColor),
            number("KBMarkerSize", task.MarkerSize),
            number("KBTitleColor", task.TitleColor),
            number("KBMarkerTop", task.MarkerTop),
            text("KBTitleBackup", task.TitleBackup),
            number("KBSortKey", task.SortKey)};
}

TaskFields savedTaskFields(const CurrentTask& task)
{
    // These are the fourteen values DoUpdateKanbanItem binds besides key and company, in another
    // order. Column, expansion, marker size and marker top are left out, as the update binds none
    // of them.
    return {text("KBPersonType", task.PersonType),
            text("KBConsultName", task.ConsultName),
            text("KBAdhocName", task.AdhocName),
            text("KBBitmap", task.Bitmap),
            text("KBBitmapName", task.BitmapName),
            text("KBAgentID", task.AgentID),
            text("KBTitle", task.Title),
            text("KBText", task.Text),
            number("KBTextBGColor", task.TextBGColor),
            text("KBPriority", task.Priority),
            number("KBMarkerColor", task.MarkerColor),
            number("KBTitleColor", task.TitleColor),
            text("KBTitleBackup", task.TitleBackup),
            number("KBSortKey", task.SortKey)};
}

TaskFields fieldsAsRead(const TaskFields& fields, const platform::RowBatch& row)
{
    TaskFields read = fields;
    for (platform::DataSet::FieldValue& field : read) {
        // Values are looked up by name in the first row, so the order of the row's columns does
        // not matter.
        const QVariant value = row.value(0, field.field);
        // Every NULL becomes the same invalid QVariant, whatever type the driver gave it.
        field.value = value.isNull() ? QVariant() : value;
    }
    return read;
}

} // namespace store
