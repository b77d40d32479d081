/*
 * Builds the data module's one connection with the data sets and queries that share it, and
 * connects through the data-link file found from the program folder. ConnectDatabase first clears
 * the connection, the write companion and the status, so a failed lookup keeps nothing from an
 * earlier connection. On success it opens the connection, adds the notice companion where the
 * connection carries notifications, and records the status. Otherwise it warns and records the
 * missing-file status. After that, the stateChanged handler keeps the status text current.
 */
#include "KBDataModule.h"
#include "TaskNotices.h"

#include "platform/DataLink.h"
#include "platform/Dialogs.h"
#include "platform/LockTimeout.h"
#include "platform/Notifications.h"

#include <QFileInfo>
#include <QStringList>

namespace store {

const QString missingDataLinkStatus =
    QStringLiteral("DB connection failed - UDL file not found. Also check UDLKEY path ");

QString missingDataLinkText(const QString& udlFolder)
{
    // The parts are joined with carriage returns. The empty last part makes the text end in one,
    // and the folder is followed by a blank.
    return QStringList{QStringLiteral("No Database connection established."),
                       QStringLiteral("You will not be able to use VL-KANBAN."),
                       QStringLiteral("  "),
                       QStringLiteral("REASON:The file ZRVelora.udl is"),
                       QStringLiteral("not found in the application directory: ") + udlFolder +
                           QLatin1Char(' '),
                       QStringLiteral("Make sure that name is spelt correctly and it exist."),
                       QString()}
        .join(QLatin1Char('\r'));
}

} // namespace store

// Each data set and query is built on ADOKbConnect, which is declared before them, so the
// connection exists before any of them.
TKBDataModule::TKBDataModule(WorkContext& workContext, CurrentTask& currentTask, QString programFolder,
                             QObject* parent)
    : QObject(parent), ADOKBDataSet(ADOKbConnect), ADOAgentsInternDataSet(ADOKbConnect),
      VLQuery(ADOKbConnect), VLQuery2(ADOKbConnect), ADOLetterDataSet(ADOKbConnect),
      m_workContext(workContext), m_currentTask(currentTask), m_programFolder(std::move(programFolder))
{
    // Writes through ADOKBDataSet match their row by both KBGuidKey and KBCoId, so a key from
    // another company matches nothing.
    ADOKBDataSet.setUpdateTarget(QStringLiteral("VL_KANBAN"),
                                 {QStringLiteral("KBGuidKey"), QStringLiteral("KBCoId")});
    connect(&ADOKBDataSet, &platform::DataSet::recordChangeComplete, this,
            &TKBDataModule::ADOKBDataSetRecordChangeComplete);
    connect(
        &ADOKbConnect, &platform::Connection::stateChanged, this, [this](platform::Connection::State state) {
            // Once connected, the status follows a connection lost and opened again.
            if (!m_dbConnected || state == platform::Connection::State::Closed)
                return;
            // m_udlFolder is set by ConnectDatabase, so the path named here is the one the last
            // successful connect used.
            m_statusText = platform::connectionStatusText(state, m_udlFolder + platform::dataLinkFileName);
            emit statusTextChanged();
        });
}

void TKBDataModule::DataModuleCreate()
{
    ConnectDatabase();
}

void TKBDataModule::ConnectDatabase()
{
    // ConnectDatabase may run again, so the old connection string and companion go first. Without
    // that, a missing file would leave them in place.
    ADOKbConnect.close();
    ADOKbConnect.setConnectionString(QString());
    ADOKBDataSet.setWriteCompanion({});
    m_dbConnected = false;
    m_statusText.clear();

    m_udlFolder = platform::dataLinkFolder(m_programFolder);
    const QString dataLinkPath = m_udlFolder + platform::dataLinkFileName;
    // isFile() follows a link to its target.
    if (QFileInfo(dataLinkPath).isFile()) {
        ADOKbConnect.setConnectionString(QStringLiteral("File Name=") + dataLinkPath);
        ADOKbConnect.setLockTimeout(platform::lockTimeoutSetting(m_programFolder));
        // If open() raises, the lines below are skipped: m_dbConnected stays false and the status
        // stays empty.
        ADOKbConnect.open();
        // A card moved or edited in place tells the company's other boards in its own transaction.
        if (platform::carriesNotifications(ADOKbConnect))
            ADOKBDataSet.setWriteCompanion([this](const QList<platform::DataSet::FieldValue>& keys) {
                // keys.first() is the task's key, since KBGuidKey is the first key field given to
                // setUpdateTarget.
                store::noticeTaskChange(ADOKbConnect, m_workContext.CompanyCode,
                                        keys.first().value.toString());
            });
        m_statusText = platform::connectionStatusText(ADOKbConnect.state(), dataLinkPath);
        m_dbConnected = true;
    } else {
        // m_dbConnected stays false here, so the stateChanged handler ignores every later state.
        platform::Dialogs::warning(store::missingDataLinkText(m_udlFolder));
        m_statusText = store::missingDataLinkStatus;
    }
}

void TKBDataModule::ADOKBDataSetRecordChangeComplete()
{
    emit statisticsRefreshRequested();
}
