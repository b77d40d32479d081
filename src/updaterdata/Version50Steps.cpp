/*
 * Defines the 5.0 schema change as ordered steps. Each step holds SQL Server text and may hold
 * SQLite and PostgreSQL replacements. The column lists for the three altered tables are kept once
 * and expanded into ADD and DROP statements per dialect, with SQL Server types converted where a
 * dialect lacks them. The upgrade inserts the VL_UPDATER flag row first and the undo deletes it
 * first, and the flag query and the undo's delete share one matching rule per dialect. Both step
 * lists are built on first use and kept for the life of the program.
 */
#include "Version50Steps.h"

namespace updater {

using platform::Dialect;

namespace {

// A column added by the upgrade; its SQL Server type is the source from which each dialect's type
// is derived.
struct AddedColumn
{
    QString name;
    QString sqlServerType;
};

const QString parmsTable = QStringLiteral("VL_PARMS");
const QString supplierTable = QStringLiteral("VL_SUPPLIER");
const QString tourTable = QStringLiteral("VL_TOURPROD");

// The order here drives only the generated SQLite and PostgreSQL statements. The SQL Server step
// below lists the same columns by hand, so the two must be changed together.
const QList<AddedColumn>& parmsColumns()
{
    static const QList<AddedColumn> columns = {
        {QStringLiteral("ParmItinNotify"), QStringLiteral("BIT")},
        {QStringLiteral("ParmItinImagePath"), QStringLiteral("VarChar(256)")},
        {QStringLiteral("ParmItinServerBaseUrl"), QStringLiteral("VarChar(256)")},
        {QStringLiteral("ParmCatlCovImage1"), QStringLiteral("VarChar(60)")},
        {QStringLiteral("ParmCatlCovImage2"), QStringLiteral("VarChar(60)")},
        {QStringLiteral("ParmCatlCovImage3"), QStringLiteral("VarChar(60)")},
        {QStringLiteral("ParmShowSustProfile"), QStringLiteral("Bit")},
        {QStringLiteral("ParmCatlTitleTxt"), QStringLiteral("VarChar(100)")},
        {QStringLiteral("ParmSuppId"), QStringLiteral("Char(20)")},
        {QStringLiteral("ParmCatlAccommTxt"), QStringLiteral("VarChar(Max)")},
        {QStringLiteral("ParmCatlBodyTxt"), QStringLiteral("VarChar(Max)")},
    };
    return columns;
}

// Kept in step with the hand-written VL_SUPPLIER ADD and DROP texts below.
const QList<AddedColumn>& supplierColumns()
{
    static const QList<AddedColumn> columns = {
        {QStringLiteral("SuppPubAccomm"), QStringLiteral("BIT")},
        {QStringLiteral("SuppSustProfileDesc"), QStringLiteral("Varchar(max)")},
    };
    return columns;
}

// Kept in step with the hand-written VL_TOURPROD ADD and DROP texts below.
const QList<AddedColumn>& tourColumns()
{
    static const QList<AddedColumn> columns = {
        {QStringLiteral("TourPublish"), QStringLiteral("BIT")},
        {QStringLiteral("TourIsEvent"), QStringLiteral("BIT")},
    };
    return columns;
}

// Neither takes VarChar(Max). PostgreSQL's BIT is a bit string that "= 0" cannot set, so it gets
// boolean, as the demo schema stores SQL Server's BIT there.
QString standInType(const QString& sqlServerType, Dialect dialect)
{
    // VarChar(Max) in any letter case becomes text, so "Varchar(max)" for SuppSustProfileDesc
    // matches as well.
    if (sqlServerType.compare(QLatin1String("VarChar(Max)"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("text");
    if (dialect == Dialect::Postgres && sqlServerType.compare(QLatin1String("BIT"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("boolean");
    // Every other type passes through unchanged: VarChar(256) and Char(20) stay as written, and
    // BIT stays BIT on SQLite.
    return sqlServerType;
}

// SQLite adds one column per statement.
QStringList sqliteAdd(const QString& table, const QList<AddedColumn>& columns)
{
    // For tourColumns this gives two statements: "ALTER TABLE VL_TOURPROD ADD COLUMN TourPublish
    // BIT" and the same for TourIsEvent.
    QStringList commands;
    for (const AddedColumn& column : columns)
        commands.append(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 %3")
                            .arg(table, column.name, standInType(column.sqlServerType, Dialect::Sqlite)));
    return commands;
}

// PostgreSQL wants ADD before every column.
QStringList postgresAdd(const QString& table, const QList<AddedColumn>& columns)
{
    // All the columns go into one statement; for the supplier list it reads "ALTER TABLE
    // VL_SUPPLIER ADD SuppPubAccomm boolean, ADD SuppSustProfileDesc text".
    QStringList clauses;
    for (const AddedColumn& column : columns)
        clauses.append(QStringLiteral("ADD %1 %2")
                           .arg(column.name, standInType(column.sqlServerType, Dialect::Postgres)));
    return {QStringLiteral("ALTER TABLE %1 %2").arg(table, clauses.join(QStringLiteral(", ")))};
}

QStringList sqliteDrop(const QString& table, const QList<AddedColumn>& columns)
{
    // One statement per column, as in sqliteAdd.
    QStringList commands;
    for (const AddedColumn& column : columns)
        commands.append(QStringLiteral("ALTER TABLE %1 DROP COLUMN %2").arg(table, column.name));
    return commands;
}

QStringList postgresDrop(const QString& table, const QList<AddedColumn>& columns)
{
    // For tourColumns this gives "ALTER TABLE VL_TOURPROD DROP COLUMN TourPublish, DROP COLUMN
    // TourIsEvent".
    QStringList clauses;
    for (const AddedColumn& column : columns)
        clauses.append(QStringLiteral("DROP COLUMN %1").arg(column.name));
    return {QStringLiteral("ALTER TABLE %1 %2").arg(table, clauses.join(QStringLiteral(", ")))};
}

// SQL Server's = ignores trailing blanks and, under the product's collation, letter case; the
// stand-ins match the flag row the same way, so the probe and the undo see the same rows.
const QString sqliteFlagMatch = QStringLiteral("rtrim(UpdVerNo) = :PVerID COLLATE NOCASE");
// Both sides are upper-cased, and trailing blanks are trimmed only from the stored value: a stored
// "vervl50  " matches :PVerID "VerVL50".
const QString postgresFlagMatch = QStringLiteral("upper(rtrim(UpdVerNo)) = upper(:PVerID)");

// The steps are listed in the order they run. A replacement written {} stays empty, so commandsFor
// sends the SQL Server text unchanged; QStringList() is an empty list, so that dialect sends
// nothing for the step, as with QuoteNotes on SQLite.
QList<SchemaStep> buildUpgradeSteps()
{
    const QString tab = QStringLiteral("\t");
    // The flag insert runs first and as written on every dialect; because the whole list runs in
    // one transaction, a later failure rolls the insert back too.
    return {
        {QStringLiteral("INSERT INTO VL_UPDATER (UpdVerNo, UpdDate ) VALUES (:PVerID, :PDateTime ) "),
         {},
         {}},
        {QStringLiteral(" ALTER TABLE VL_PARMS ADD  ParmItinNotify         BIT,   ParmItinImagePath      "
                        "VarChar(256),  ParmItinServerBaseUrl  VarChar(256),  ParmCatlCovImage1      "
                        "VarChar(60),  ParmCatlCovImage2      VarChar(60),  ParmCatlCovImage3      "
                        "VarChar(60),  ParmShowSustProfile    Bit,          ParmCatlTitleTxt       "
                        "VarChar(100), ParmSuppId             Char(20), ParmCatlAccommTxt      "
                        "VarChar(Max),  ParmCatlBodyTxt        VarChar(Max) "),
         sqliteAdd(parmsTable, parmsColumns()), postgresAdd(parmsTable, parmsColumns())},
        // SQLite does not enforce declared lengths: the column already takes any text.
        {QStringLiteral(" ALTER TABLE VL_QUOTE  ALTER COLUMN QuoteNotes VARCHAR(MAX) NULL"), QStringList(),
         QStringList{
             QStringLiteral("ALTER TABLE VL_QUOTE ALTER COLUMN QuoteNotes TYPE text, ALTER COLUMN QuoteNotes "
                            "DROP NOT NULL")}},
        {QStringLiteral(
             " ALTER TABLE VL_SUPPLIER ADD  SuppPubAccomm  BIT ,   SuppSustProfileDesc Varchar(max) "),
         sqliteAdd(supplierTable, supplierColumns()), postgresAdd(supplierTable, supplierColumns())},
        {QStringLiteral(" UPDATE VL_SUPPLIER  SET SuppPubAccomm = 0 "),
         {},
         QStringList{QStringLiteral("UPDATE VL_SUPPLIER SET SuppPubAccomm = false")}},
        {QStringLiteral(" ALTER TABLE VL_TOURPROD ADD  TourPublish    BIT ,   TourIsEvent    BIT   "),
         sqliteAdd(tourTable, tourColumns()), postgresAdd(tourTable, tourColumns())},
        {QStringLiteral(" UPDATE VL_TOURPROD   SET TourPublish = 0,      TourIsEvent = 0 "),
         {},
         QStringList{QStringLiteral("UPDATE VL_TOURPROD SET TourPublish = false, TourIsEvent = false")}},
        {QStringLiteral(" CREATE TABLE VL_SUSTAINABLEMAST  (SustGuidKey  char(40) NOT NULL PRIMARY KEY,  "
                        "SustPractice  VarChar(60),  SustDateTime") +
             tab + QStringLiteral("DateTime ) "),
         {},
         QStringList{
             QStringLiteral("CREATE TABLE VL_SUSTAINABLEMAST (SustGuidKey char(40) NOT NULL PRIMARY KEY, "
                            "SustPractice VarChar(60), SustDateTime timestamp)")}},
        {QStringLiteral(
             " CREATE TABLE VL_SUPPSUSTPRACTICE   (SUPPSUSTGUIDKEY  Char(40)  NOT NULL PRIMARY KEY,  "
             "SuppIdSustFK      Char(20),  SuppSustPractice  VarChar (60) ,  SuppSustComments  "
             "VarChar (250) ,  SustDateTime") +
             tab + QStringLiteral("DateTime ) "),
         {},
         QStringList{
             QStringLiteral("CREATE TABLE VL_SUPPSUSTPRACTICE (SUPPSUSTGUIDKEY Char(40) NOT NULL PRIMARY "
                            "KEY, SuppIdSustFK Char(20), SuppSustPractice VarChar(60), SuppSustComments "
                            "VarChar(250), SustDateTime timestamp)")}},
    };
}

// The flag row is deleted first, then the added columns, then the two new tables. The two DROP
// TABLE steps run as written on every dialect.
QList<SchemaStep> buildUndoSteps()
{
    return {
        {QStringLiteral("DELETE VL_UPDATER WHERE UpdVerNo = :PVerID  "),
         QStringList{QStringLiteral("DELETE FROM VL_UPDATER WHERE ") + sqliteFlagMatch},
         QStringList{QStringLiteral("DELETE FROM VL_UPDATER WHERE ") + postgresFlagMatch}},
        {QStringLiteral(" ALTER TABLE VL_SUPPLIER DROP COLUMN   SuppPubAccomm, SuppSustProfileDesc "),
         sqliteDrop(supplierTable, supplierColumns()), postgresDrop(supplierTable, supplierColumns())},
        {QStringLiteral(" ALTER TABLE VL_TOURPROD DROP COLUMN  TourPublish, TourIsEvent  "),
         sqliteDrop(tourTable, tourColumns()), postgresDrop(tourTable, tourColumns())},
        {QStringLiteral(
             " ALTER TABLE VL_PARMS DROP COLUMN  ParmItinNotify         ,  ParmItinImagePath      ,  "
             "ParmItinServerBaseUrl  ,  ParmCatlCovImage1      ,  ParmCatlCovImage2      ,  "
             "ParmCatlCovImage3      ,  ParmShowSustProfile    ,  ParmCatlTitleTxt       ,  "
             "ParmSuppId             ,  ParmCatlAccommTxt      ,  ParmCatlBodyTxt        "),
         sqliteDrop(parmsTable, parmsColumns()), postgresDrop(parmsTable, parmsColumns())},
        {QStringLiteral("DROP TABLE VL_SUSTAINABLEMAST"), {}, {}},
        {QStringLiteral(" DROP TABLE VL_SUPPSUSTPRACTICE "), {}, {}},
    };
}

} // namespace

// A present replacement wins even when it is empty, in which case nothing is sent; any other
// dialect, SQL Server included, gets the single SQL Server text.
QStringList SchemaStep::commandsFor(Dialect dialect) const
{
    if (dialect == Dialect::Sqlite && sqlite)
        return *sqlite;
    if (dialect == Dialect::Postgres && postgres)
        return *postgres;
    return {sqlServer};
}

// On SQL Server the plain = is used, which relies on that server's own handling of trailing blanks
// and its collation; the two replacements copy that behaviour.
platform::Statement flagQuery()
{
    return platform::Statement(QStringLiteral("SELECT UpdVerNo FROM VL_UPDATER  WHERE UpdVerNo = :PVerID"))
        .onSqlite(QStringLiteral("SELECT UpdVerNo FROM VL_UPDATER WHERE ") + sqliteFlagMatch)
        .onPostgres(QStringLiteral("SELECT UpdVerNo FROM VL_UPDATER WHERE ") + postgresFlagMatch);
}

// The list is built on the first call; initialising a local static is thread-safe in C++, and the
// reference stays valid until the program ends.
const QList<SchemaStep>& upgradeSteps()
{
    static const QList<SchemaStep> steps = buildUpgradeSteps();
    return steps;
}

const QList<SchemaStep>& undoSteps()
{
    static const QList<SchemaStep> steps = buildUndoSteps();
    return steps;
}

} // namespace updater
