/*
 * Owns the updater's connection and query. It connects while being constructed, using the
 * data-link file in the program's folder, and then serves the window's three requests: read the
 * version flag, apply the upgrade, or undo it. Upgrade and undo each send every command of the
 * dialect's step list inside one runInTransaction call, which reports its own failure message.
 * Success is announced in a box, and the window's cursor is restored in either case. After a
 * successful connect, later connection state changes keep the window's status bar current.
 */
#include "UpdaterDataModule.h"

#include "Version50Steps.h"

#include "platform/DataLink.h"
#include "platform/Dialogs.h"
#include "platform/LockTimeout.h"
#include "platform/Transactions.h"
#include "platform/UncaughtErrors.h"

#include <QFileInfo>

namespace updater {

namespace {

// Binds the version flag's parameters wherever the statement has them.
void bindVersionParameters(platform::Query& query, const QString& versionId, const QDateTime& appliedAt)
{
    // Parameter names are compared without regard to case, so :pverid and :PVERID get the same
    // binding; any other parameter name is not set here.
    for (const QString& name : query.parameterNames()) {
        if (name.compare(QLatin1String("PVerID"), Qt::CaseInsensitive) == 0)
            query.setParam(name, versionId, platform::ParamType::Text);
        else if (name.compare(QLatin1String("PDateTime"), Qt::CaseInsensitive) == 0)
            query.setParam(name, appliedAt, platform::ParamType::DateTime);
    }
}

} // namespace

TVLDataMod::TVLDataMod(UpdaterView& window, const QString& programFolder)
    : m_window(window), m_programFolder(programFolder)
{
    platform::runReportingErrors([this] { DataModuleCreate(); });
    // The handler is connected only after the first connect attempt, so the states passed through
    // while connecting never reach the window; that first outcome is shown once, by
    // DataModuleCreate.
    QObject::connect(&m_connection, &platform::Connection::stateChanged, &m_connection,
                     [this](platform::Connection::State state) {
                         // Once connected, the status follows a connection lost and opened again.
                         if (!m_statusFollowsConnection || state == platform::Connection::State::Closed)
                             return;
                         // A Closed state is skipped above, so the last status text stays on
                         // screen when the connection closes.
                         m_statusText =
                             platform::connectionStatusText(state, m_udlFolder + platform::dataLinkFileName);
                         m_window.showConnectionStatus(m_statusText);
                     });
}

void TVLDataMod::DataModuleCreate()
{
    ConnectDatabase();
    m_window.showConnectionStatus(m_statusText);
}

void TVLDataMod::ConnectDatabase()
{
    // Whatever a previous attempt left behind is cleared first, so a missing file leaves no old
    // connection string in place.
    m_connection.setConnectionString(QString());
    m_statusText.clear();
    m_udlFolder.clear();

    // The program's own folder, never the working folder.
    m_udlFolder = platform::dataLinkFolder(m_programFolder);
    const QString dataLinkPath = m_udlFolder + platform::dataLinkFileName;
    // Only a regular file counts: a folder with the data-link file's name takes the missing-file
    // branch.
    if (QFileInfo(dataLinkPath).isFile()) {
        m_connection.setConnectionString(QStringLiteral("File Name=") + dataLinkPath);
        m_connection.setLockTimeout(platform::lockTimeoutSetting(m_programFolder));
        m_connection.open();
        m_statusText = platform::connectionStatusText(m_connection.state(), dataLinkPath);
        m_connection.open();
        m_statusFollowsConnection = true;
    } else {
        showMissingDataLinkBox();
        // m_statusFollowsConnection stays false on this branch, so this text is never replaced by
        // a connection state.
        m_statusText = QStringLiteral("DB connection failed - UDL file not found. Also check UDLKEY path ");
    }
}

void TVLDataMod::showMissingDataLinkBox()
{
    // The box is owned by the window, which is why the window must exist before this module does.
    platform::BoxRequest box;
    box.kind = platform::BoxKind::Error;
    box.title = QStringLiteral("UDL file not found");
    box.text =
        QStringList{
            QStringLiteral("The UDL datalink file: ZRVelora.udl is not found"),
            QStringLiteral("in the application directory: ") + m_udlFolder + QLatin1Char(' '),
            QStringLiteral("Make sure that name is correctly spelt and that the file exist."),
            QStringLiteral(" "),
            QStringLiteral("THE DB UPDATER MUST BE EXECUTED FROM THE FOLDER WHERE VELORA IS INSTALLED."),
        }
            .join(QLatin1Char('\r'));
    box.owner = m_window.boxOwner();
    platform::Dialogs::show(box);
}

void TVLDataMod::ReadUpdateFlag()
{
    m_query.clear();
    m_query.setText(flagQuery());
    // PVerID is set by name from the window, so VersionId must already hold the identifier;
    // btnUpdate1Click assigns it before calling this.
    m_query.setParam(QStringLiteral("PVerID"), m_window.VersionId(), platform::ParamType::Text);
    platform::runInTransaction(m_connection, QStringLiteral("Cannot Find Velora Update Flag : Details\r"),
                               [this] { m_query.execSQL(); });
}

void TVLDataMod::ApplyDatabaseUpdates()
{
    // One timestamp for the whole run; it is bound to :PDateTime in the flag insert.
    const QDateTime appliedAt = QDateTime::currentDateTime();
    if (platform::runInTransaction(m_connection,
                                   QStringLiteral("DB Update error ..... Rolling Back. Details: \r"),
                                   [&] { runSteps(upgradeSteps(), appliedAt); }))
        platform::Dialogs::information(
            QStringLiteral("Database Updates SUCCESSFULLY COMPLETED...\r Click OK to finish."),
            m_window.boxOwner());
    // The cursor is restored whatever the outcome, and after the box when one was shown.
    m_window.restoreCursor();
}

void TVLDataMod::UndoDatabaseUpdates()
{
    if (platform::runInTransaction(
            m_connection, QStringLiteral("DB error in undoing updates ..... Rolling Back. Details: \r"),
            [&] { runSteps(undoSteps(), QDateTime()); }))
        platform::Dialogs::information(QStringLiteral("Database Updates have been UNDONE...\r"),
                                       m_window.boxOwner());
    m_window.restoreCursor();
}

// Every command goes on its own, the query's text cleared and replaced each time; the first
// failure ends the run, leaving the rest unsent.
void TVLDataMod::runSteps(const QList<SchemaStep>& steps, const QDateTime& appliedAt)
{
    // The dialect is read once per run. Each command is then prepared and bound on its own, since
    // the commands differ in which parameters they contain.
    const platform::Dialect dialect = m_connection.dialect();
    for (const SchemaStep& step : steps) {
        for (const QString& command : step.commandsFor(dialect)) {
            m_query.clear();
            m_query.setText(platform::Statement(command));
            bindVersionParameters(m_query, m_window.VersionId(), appliedAt);
            m_query.execSQL();
        }
    }
}

} // namespace updater
