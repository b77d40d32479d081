/*
 * Holds the text of each statement the task store sends, one function per operation, with
 * parameters written as :P names for the caller to bind. Most statements have a single form.
 * deleteKBItem adds its own forms for SQLite and PostgreSQL, and fetchSelectedKBItemWithAgent is
 * written for PostgreSQL alone. The searches all read VL_KANBAN for one company through :PCoId,
 * but their column lists differ, so a reader of the results must not assume one shape.
 */
#include "KanbanStatements.h"

// Runs of blanks and the tab characters are part of the statements as the product writes them.
namespace store::statements {

using platform::Statement;

Statement fetchItems()
{
    // The cards' default set is 19 columns of one company, ordered by KBPriority. KBPersonType and
    // KBAgentID are not read here.
    return "SELECT  KBGuidKey\t, KBCoId, KBColumnNo, KBTitle, KBText,KBTextBGColor, KBItemExpanded, "
           "KBItemExpandable, \t KBBitMapName, KBMarkerColor, KBMarkerSize,KBTitleColor,KBMarkerTop,"
           "KBConsultName,KBAdhocName,  KBBitmap, KBPriority, KBTitleBackup, KBSortKey  "
           "FROM VL_KANBAN WHERE  KBCoId  = :PCoId Order by KBPriority Asc";
}

Statement insertKBItem()
{
    // There are 21 columns, each bound from a parameter named after it with a P in front.
    return "INSERT INTO VL_KANBAN (KBGuidKey, KBCoid, KBColumnNo, KBTitle, KBText, KBTextBGColor, "
           "KBPriority, KBBitmap,KBBitmapName,KBAgentID,KBConsultName,KBAdhocName,       KBPersonType,"
           "KBItemExpanded,KBItemExpandable,KBMarkerColor,      KBMarkerSize,KBTitleColor,KBMarkerTop, "
           "KBTitleBackup, KBSortKey ) VALUES(:PKBGuidKey,:PKBCoId,  :PKBColumnNo,:PKBTitle,:PKBText, "
           ":PKBTextBGColor, :PKBPriority, :PKBBitmap,:PKBBitmapName,:PKBAgentID,:PKBConsultName,"
           ":PKBAdhocName, :PKBPersonType,:PKBItemExpanded,:PKBItemExpandable,:PKBMarkerColor, "
           ":PKBMarkerSize,:PKBTitleColor,:PKBMarkerTop, :PKBTitleBackup, :PKBSortKey ) ";
}

Statement updateKanbanItem()
{
    // Only the listed fields change. KBColumnNo, the expanded flags, KBMarkerSize and KBMarkerTop
    // stay as they are. A row already gone matches nothing and changes 0 rows.
    return " UPDATE VL_KANBAN SET  KBPersonType  = :PKBPersonType, KBConsultName = :PKBConsultName,  "
           "KBAdhocName   = :PKBAdhocName , KBBitmap = :PKBBitmap,  KBBitmapName  = :PKBBitmapName, "
           "KBAgentID  = :PKBAgentID,  KBTitle       = :PKBTitle,     KBText = :PKBText,  "
           "KBTextBGColor = :PKBTextBGColor, KBPriority = :PKBPriority,  KBMarkerColor = :PKBMarkerColor,   "
           "KBTitleColor  = :PKBTitleColor, KBTitleBackup = :PKBTitleBackup,  KBSortKey     = :PKBSortKey  "
           "WHERE  (KBGuidKey = :PKBGuidKey) AND  (KBCoId    = :PKBCoId) ";
}

Statement deleteKBItem()
{
    // SQLite and PostgreSQL know no DELETE without FROM.
    return Statement(" DELETE VL_KANBAN WHERE (KBGuidKey =  :PKBGuidKey ) AND (KBCoId    =  :PKBCoID) ")
        .onSqlite(" DELETE FROM VL_KANBAN WHERE (KBGuidKey =  :PKBGuidKey ) AND (KBCoId    =  :PKBCoID) ")
        .onPostgres(" DELETE FROM VL_KANBAN WHERE (KBGuidKey =  :PKBGuidKey ) AND (KBCoId    =  :PKBCoID) ");
}

Statement fetchSelectedKBItem()
{
    // This is the editor's read of 21 columns, including KBPersonType and KBAgentID, matched on
    // both task keys.
    return "SELECT  KBGuidKey, KBCoId, KBColumnNo, KBTitle, KBText,KBTextBGColor, KBItemExpanded, "
           "KBItemExpandable, \t KBBitMapName, KBMarkerColor,KBMarkerSize,KBTitleColor,KBMarkerTop, "
           "KBConsultName, KBAdhocName,  KBBitmap, KBPriority, KBPersonType, KBTitleBackup, KBAgentID, "
           "KBSortKey  FROM VL_KANBAN WHERE  (KBGuidKey = :PKBGuidKey) AND  (KBCoId    = :PKBCoId) ";
}

Statement fetchSelectedKBItemWithAgent()
{
    // PostgreSQL only: the editor's task and its consultant in one round trip. The consultant is matched as
    // fetchAgent matches the trimmed KBAgentID, without regard to case.
    return "SELECT  t.KBGuidKey, t.KBCoId, t.KBColumnNo, t.KBTitle, t.KBText, t.KBTextBGColor, "
           "t.KBItemExpanded, "
           "t.KBItemExpandable, t.KBBitMapName, t.KBMarkerColor, t.KBMarkerSize, t.KBTitleColor, "
           "t.KBMarkerTop, "
           "t.KBConsultName, t.KBAdhocName, t.KBBitmap, t.KBPriority, t.KBPersonType, t.KBTitleBackup, "
           "t.KBAgentID, t.KBSortKey, a.AgId, a.AgName, a.AgCommPerc, a.AgAdd1, a.AgEmail, a.AgTown, "
           "a.AgCounty, a.AgCountry, a.AgCoId, a.AGTypeInd, a.AgPhoto FROM VL_KANBAN t LEFT JOIN VL_AGENTS a "
           "ON a.AgCoId = t.KBCoId AND LOWER(CAST(a.AgId AS TEXT)) = LOWER(REGEXP_REPLACE(CAST(t.KBAgentID "
           "AS "
           "TEXT), '^[\\x01-\\x20]+|[\\x01-\\x20]+$', '', 'g')) WHERE (t.KBGuidKey = :PKBGuidKey) AND "
           "(t.KBCoId = :PKBCoId) ";
}

Statement checkIfTargetExist()
{
    // A row comes back only when the task exists and is not already in :PKBTargetCol. For a task
    // in column 2 with target 2, nothing is returned, the same as for a task that is gone.
    return "SELECT  KBGuidKey, KBCoId, KBColumnNo, KBTitle, KBText,KBTextBGColor, KBItemExpanded, "
           "KBItemExpandable, \t KBBitMapName, KBMarkerColor,KBMarkerSize,KBTitleColor,KBMarkerTop, "
           "KBConsultName, KBAdhocName,  KBBitmap, KBPriority, KBPersonType, KBTitleBackup, KBAgentID  "
           "FROM VL_KANBAN WHERE  (KBGuidKey  = :PKBGuidKey) AND  (KBColumnNo <> :PKBTargetCol) AND  "
           "(KBCoId     = :PKBCoId) ";
}

Statement adHocByName()
{
    // This matches KBAdhocName with LIKE against the caller's pattern, and it reads KBSortKey,
    // which the consultant and priority searches do not.
    return "SELECT  KBGuidKey\t, KBCoId, KBColumnNo, KBTitle, KBText,KBTextBGColor, KBItemExpanded, "
           "KBItemExpandable, \t KBBitMapName, KBMarkerColor, KBMarkerSize,KBTitleColor,KBMarkerTop,"
           "KBConsultName,KBAdhocName,  KBBitmap, KBPriority, KBSortKey  "
           "FROM VL_KANBAN WHERE  (KBCoId      = :PCoId) AND  (KBAdhocName LIKE :PSearchCrit ) ";
}

Statement adHocAll()
{
    // The "all" searches filter KBPersonType rather than a name. The data module supplies "Adhoc"
    // or "Cons" for an empty criterion.
    return "SELECT  KBGuidKey\t, KBCoId, KBColumnNo, KBTitle, KBText,KBTextBGColor, KBItemExpanded, "
           "KBItemExpandable, \t KBBitMapName, KBMarkerColor, KBMarkerSize,KBTitleColor,KBMarkerTop,"
           "KBConsultName,KBAdhocName,  KBBitmap, KBPriority, KBSortKey  "
           "FROM VL_KANBAN WHERE  (KBCoId      = :PCoId) AND  (KBPersonType  LIKE :PSearchCrit ) ";
}

Statement consultantByName()
{
    return "SELECT  KBGuidKey\t, KBCoId, KBColumnNo, KBTitle, KBText,KBTextBGColor, KBItemExpanded, "
           "KBItemExpandable, \t KBBitMapName, KBMarkerColor, KBMarkerSize,KBTitleColor,KBMarkerTop,"
           "KBConsultName,KBAdhocName,  KBBitmap, KBPriority  "
           "FROM VL_KANBAN WHERE  (KBCoId      = :PCoId) AND  (KBConsultName LIKE :PSearchCrit ) ";
}

Statement consultantAll()
{
    return "SELECT  KBGuidKey\t, KBCoId, KBColumnNo, KBTitle, KBText,KBTextBGColor, KBItemExpanded, "
           "KBItemExpandable, \t KBBitMapName, KBMarkerColor, KBMarkerSize,KBTitleColor,KBMarkerTop,"
           "KBConsultName,KBAdhocName,  KBBitmap, KBPriority  "
           "FROM VL_KANBAN WHERE  (KBCoId      = :PCoId) AND  (KBPersonType  LIKE :PSearchCrit ) ";
}

Statement priorityByPrefix()
{
    // This is a LIKE on KBPriority, so whether it matches a prefix depends on the pattern the
    // caller binds.
    return "SELECT  KBGuidKey\t, KBCoId, KBColumnNo, KBTitle, KBText,KBTextBGColor, KBItemExpanded, "
           "KBItemExpandable, \t KBBitMapName, KBMarkerColor, KBMarkerSize,KBTitleColor,KBMarkerTop,"
           "KBConsultName,KBAdhocName,  KBBitmap, KBPriority  "
           "FROM VL_KANBAN WHERE  (KBCoId  = :PCoId ) AND  (KBPriority LIKE :PSearchCrit ) ";
}

Statement consultants()
{
    // Consultants are filtered by :PAgentInd and sorted by name. AgEmail and AgPhoto are not read,
    // unlike fetchAgent.
    return " SELECT AgId, AgName, AgCommPerc,AgAdd1, AgTown, AgCounty, AgCountry, AgCoId, AGTypeInd  "
           "FROM VL_AGENTS WHERE  (VL_AGENTS.AgCoId    =  :PCoId ) AND  "
           "(VL_AGENTS.AGTypeInd =  :PAgentInd )  ORDER BY AgName ";
}

Statement fetchAgent()
{
    // AGId is matched exactly, without the trimming and case folding of the joined read.
    return " SELECT AgId, AgName,  AgCommPerc,AgAdd1, AgEmail,  AgTown, AgCounty, AgCountry, AgCoId, "
           "AGTypeInd, AgPhoto  FROM VL_AGENTS WHERE  (VL_AGENTS.AgCoId    =  :PCoId ) AND   "
           "(VL_AGENTS.AGId      =  :PAgId)  ORDER BY AgName ";
}

Statement taskStatistics()
{
    // Each column with tasks gives one row. Tasks in columns 1, 1 and 3 give (1, 2) and (3, 1),
    // and columns with no tasks are absent.
    return " SELECT KbColumnNo,  COUNT (KbColumnNo) AS TaskCount  FROM VL_KANBAN WHERE   KBCoId = :PCoId  "
           "Group By KbColumnNo  order by KBColumnNo ";
}

} // namespace store::statements
