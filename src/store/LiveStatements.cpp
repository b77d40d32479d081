#include "LiveStatements.h"

#include <QStringList>

namespace store::statements {

using platform::Statement;

Statement tasksByKey(int keyCount)
{
    QStringList keys;
    for (int i = 0; i < keyCount; ++i)
        keys.append(QStringLiteral(":PKey%1").arg(i));
    return QStringLiteral(
               "SELECT KBGuidKey, KBCoId, KBColumnNo, KBTitle, KBText, KBTextBGColor, "
               "KBItemExpanded, KBItemExpandable, KBBitMapName, KBMarkerColor, KBMarkerSize, "
               "KBTitleColor, KBMarkerTop, KBConsultName, KBAdhocName, KBBitmap, KBPriority, "
               "KBTitleBackup, KBSortKey FROM VL_KANBAN WHERE KBCoId = :PCoId AND KBGuidKey IN (") +
           keys.join(QStringLiteral(", ")) + QLatin1Char(')');
}

Statement taskChecksum()
{
    // SQL Server: BINARY_CHECKSUM tells letter case apart, where CHECKSUM follows the column's collation;
    // it reads only the first 255 characters of a string but the whole of a varbinary(max); and a dirty
    // read costs at most a needless look at the rows, where waiting for a colleague's lock would hold the
    // board. PostgreSQL: a row's text tells NULL from empty text and the fields apart. SQLite has no hash
    // function: its value is the rows' text itself.
    return Statement(
               "SELECT COUNT(*) AS TaskCount, CHECKSUM_AGG(BINARY_CHECKSUM(KBGuidKey, KBColumnNo, "
               "KBTitle, CAST(KBText AS varbinary(max)), KBTextBGColor, KBItemExpandable, KBBitmapName, "
               "KBTitleColor, KBMarkerColor, KBBitmap, KBPriority, KBPersonType, KBAdhocName, "
               "KBConsultName)) AS TaskChecksum FROM VL_KANBAN WITH (NOLOCK) WHERE KBCoId = :PCoId")
        .onPostgres(
            "SELECT COUNT(*) AS TaskCount, CAST(SUM(CAST(CAST('x' || LEFT(MD5(CAST(ROW(KBGuidKey, "
            "KBColumnNo, KBTitle, KBText, KBTextBGColor, KBItemExpandable, KBBitmapName, KBTitleColor, "
            "KBMarkerColor, KBBitmap, KBPriority, KBPersonType, KBAdhocName, KBConsultName) AS TEXT)), "
            "15) AS BIT(60)) AS BIGINT)) AS TEXT) AS TaskChecksum FROM VL_KANBAN WHERE KBCoId = :PCoId")
        .onSqlite(
            "SELECT COUNT(*) AS TaskCount, GROUP_CONCAT(TaskRow, CHAR(30)) AS TaskChecksum FROM (SELECT "
            "QUOTE(KBGuidKey) || ',' || QUOTE(KBColumnNo) || ',' || QUOTE(KBTitle) || ',' || "
            "QUOTE(KBText) || ',' || QUOTE(KBTextBGColor) || ',' || QUOTE(KBItemExpandable) || ',' || "
            "QUOTE(KBBitmapName) || ',' || QUOTE(KBTitleColor) || ',' || QUOTE(KBMarkerColor) || ',' || "
            "QUOTE(KBBitmap) || ',' || QUOTE(KBPriority) || ',' || QUOTE(KBPersonType) || ',' || "
            "QUOTE(KBAdhocName) || ',' || QUOTE(KBConsultName) AS TaskRow FROM VL_KANBAN "
            "WHERE KBCoId = :PCoId ORDER BY KBGuidKey)");
}

} // namespace store::statements
