// The updater's data module on its own, as a program without a screen runs it: a view stands in for the
// window and records what the window would show.

#include "ScriptedDialogs.h"
#include "TestDatabases.h"

#include "platform/TextTrim.h"
#include "updaterdata/UpdaterDataModule.h"

#include <QTemporaryDir>
#include <QTest>

using testlib::Backend;

namespace {

class RecordingView : public updater::UpdaterView
{
public:
    const QString& VersionId() const override { return versionId; }
    void showConnectionStatus(const QString& text) override { statuses.append(text); }
    void restoreCursor() override { ++cursorsRestored; }
    QWidget* boxOwner() override { return nullptr; }

    QString versionId;
    QStringList statuses;
    int cursorsRestored = 0;
};

// The identifiers of the flag rows the data module finds for its view's version.
QStringList flagsFound(updater::TVLDataMod& dataModule)
{
    dataModule.ReadUpdateFlag();
    platform::Query& query = dataModule.VLQuery();
    query.open();
    QStringList found;
    for (query.first(); !query.eof(); query.next())
        found.append(platform::trimmed(query.fieldByName(QStringLiteral("UpdVerNo")).toString()));
    query.close();
    return found;
}

} // namespace

class TestUpdaterDataModule : public QObject
{
    Q_OBJECT

private slots:
    void upgradesAndUndoesTheViewsVersion_data() { testlib::addBackendRows(); }

    // The version's identifier comes from the view, so another one than the window's proves it.
    void upgradesAndUndoesTheViewsVersion()
    {
        QFETCH(Backend, backend);
        VELORA_SKIP_UNLESS_AVAILABLE(backend);
        testlib::FreshDatabase database(backend);
        QTemporaryDir programFolder;
        QVERIFY(database.isValid() && programFolder.isValid());
        const QString dataLink = database.writeDataLinkFile(programFolder.path());
        QVERIFY(!dataLink.isEmpty());

        testlib::ScriptedDialogs dialogs;
        RecordingView view;
        view.versionId = QStringLiteral("VerHeadless");
        updater::TVLDataMod dataModule(view, programFolder.path());
        QCOMPARE(view.statuses, QStringList{QStringLiteral("DB connection OK - ") + dataLink});
        QCOMPARE(flagsFound(dataModule), QStringList());

        dataModule.ApplyDatabaseUpdates();
        QCOMPARE(dialogs.texts(), QStringList{QStringLiteral(
                                      "Database Updates SUCCESSFULLY COMPLETED...\r Click OK to finish.")});
        QCOMPARE(view.cursorsRestored, 1);
        QCOMPARE(flagsFound(dataModule), QStringList{view.versionId});

        dialogs.clear();
        dataModule.UndoDatabaseUpdates();
        QCOMPARE(dialogs.texts(), QStringList{QStringLiteral("Database Updates have been UNDONE...\r")});
        QCOMPARE(view.cursorsRestored, 2);
        QCOMPARE(flagsFound(dataModule), QStringList());
    }
};

QTEST_GUILESS_MAIN(TestUpdaterDataModule)
#include "tst_updaterdatamodule.moc"
