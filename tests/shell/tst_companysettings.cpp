/*
 * Checks that the shell's settings readers take their values from INI files in a program folder:
 * the company code, user and entity from IniVelora.ini, the live-update intervals from the same
 * file, and the gallery home folder from ZRVeloraGallery.ini. Each test writes a file into a
 * temporary folder only when its row has content, so an empty row stands for a missing file. It
 * then calls the reader with the folder path ending in '/', and compares what comes back.
 */
#include "shell/CompanySettings.h"
#include "shell/LiveUpdateSettingsFile.h"
#include "TestFiles.h"

#include <QTemporaryDir>
#include <QTest>

class TestCompanySettings : public QObject
{
    Q_OBJECT

private slots:
    // Section and key names match in any letter case. A quoted value keeps its blanks and tabs
    // exactly as read. A company of blanks only is read but does not count as active, and a
    // Company key under any section but SELCOMPANY is not read at all.
    void companyIsReadAndChecked_data()
    {
        QTest::addColumn<QByteArray>("ini"); // empty: no file at all
        QTest::addColumn<QString>("company");
        QTest::addColumn<bool>("active");

        QTest::newRow("all three values") << QByteArray("[USERID]\nUser=anna\n[SELENTITY]\nEntity=VELORA\n"
                                                        "[SELCOMPANY]\nCompany=VEL01\n")
                                          << "VEL01" << true;
        QTest::newRow("sections and keys in any case")
            << QByteArray("[selcompany]\ncompany=VEL02\n") << "VEL02" << true;
        QTest::newRow("no file") << QByteArray() << "" << false;
        QTest::newRow("company of blanks only")
            << QByteArray("[SELCOMPANY]\nCompany=\"   \"\n") << "   " << false;
        QTest::newRow("company with a tab around it is kept as read")
            << QByteArray("[SELCOMPANY]\nCompany=\"\tVEL01 \"\n") << "\tVEL01 " << true;
        QTest::newRow("company key under another section")
            << QByteArray("[SELENTITY]\nCompany=VEL01\n") << "" << false;
    }

    void companyIsReadAndChecked()
    {
        QFETCH(QByteArray, ini);
        QFETCH(QString, company);
        QFETCH(bool, active);
        QTemporaryDir folder;
        // The readers append the file name straight to the folder, so the folder must already end
        // in a separator.
        const QString programFolder = folder.path() + '/';
        // With no bytes, no file is written, which tests the reader's missing-file path.
        if (!ini.isEmpty())
            QVERIFY(testlib::writeBytes(programFolder + "IniVelora.ini", ini));

        WorkContext workContext;
        // The reader fills the given WorkContext in place, and hasActiveCompany then judges the
        // code as it was stored there.
        shell::ReadCompanySettings(programFolder, workContext);
        QCOMPARE(workContext.CompanyCode, company);
        QCOMPARE(shell::hasActiveCompany(workContext), active);
    }

    void userAndEntityAreKept()
    {
        QTemporaryDir folder;
        // Blanks around an unquoted value are dropped, so the user comes back without them. A
        // comma inside the entity value is kept as part of it.
        QVERIFY(testlib::writeBytes(folder.path() + "/IniVelora.ini",
                                    "[USERID]\nUser = anna \n[SELENTITY]\nEntity=VELORA, Cape Town\n"));
        WorkContext workContext;
        shell::ReadCompanySettings(folder.path() + '/', workContext);
        QCOMPARE(workContext.UserId, QString("anna"));
        QCOMPARE(workContext.Entity, QString("VELORA, Cape Town"));
    }

    // Intervals are written in seconds and may be fractional; they come back in milliseconds, so
    // 0.5 gives 500 and 45 gives 45000. Each key falls back to its own default (5000 and 30000)
    // when the file, the section or the key is missing. It also falls back when the value is
    // rejected: -3, 3601, 0.01 and a word all are, while 0 is kept and turns the interval off.
    void liveUpdateIntervals_data()
    {
        QTest::addColumn<QByteArray>("ini"); // empty: no file at all
        QTest::addColumn<int>("colleagues"); // milliseconds
        QTest::addColumn<int>("otherPrograms");
        QTest::newRow("no file") << QByteArray() << 5000 << 30000;
        QTest::newRow("no section") << QByteArray("[SELCOMPANY]\nCompany=VEL01\n") << 5000 << 30000;
        QTest::newRow("seconds, any case")
            << QByteArray("[liveupdate]\ncolleagues=2\nOTHERPROGRAMS=45\n") << 2000 << 45000;
        QTest::newRow("fractions") << QByteArray("[LIVEUPDATE]\nColleagues=0.5\nOtherPrograms=0.25\n") << 500
                                   << 250;
        QTest::newRow("off") << QByteArray("[LIVEUPDATE]\nColleagues=0\nOtherPrograms=0\n") << 0 << 0;
        QTest::newRow("one key") << QByteArray("[LIVEUPDATE]\nOtherPrograms=60\n") << 5000 << 60000;
        QTest::newRow("out of range or no number")
            << QByteArray("[LIVEUPDATE]\nColleagues=-3\nOtherPrograms=3601\n") << 5000 << 30000;
        QTest::newRow("too short, or words")
            << QByteArray("[LIVEUPDATE]\nColleagues=0.01\nOtherPrograms=often\n") << 5000 << 30000;
    }

    void liveUpdateIntervals()
    {
        QFETCH(QByteArray, ini);
        QFETCH(int, colleagues);
        QFETCH(int, otherPrograms);
        QTemporaryDir folder;
        if (!ini.isEmpty())
            QVERIFY(testlib::writeBytes(folder.path() + "/IniVelora.ini", ini));
        // The reader returns durations, and count() gives their milliseconds for the comparison.
        const store::LiveUpdateSettings read = shell::ReadLiveUpdateSettings(folder.path() + '/');
        QCOMPARE(read.colleagues.count(), colleagues);
        QCOMPARE(read.otherPrograms.count(), otherPrograms);
    }

    // The home folder comes back exactly as written, with or without a trailing separator. Without
    // the file, a fixed prompt text is returned instead.
    void galleryFolderIsUsedAsWritten_data()
    {
        QTest::addColumn<QByteArray>("ini");
        QTest::addColumn<QString>("galleryHome");

        QTest::newRow("no file") << QByteArray() << "Path not found. Please define it";
        QTest::newRow("folder with separator")
            << QByteArray("[ZRVELORA GALLERY]\nZRVLGALLERYHOME=/srv/pics/\n") << "/srv/pics/";
        QTest::newRow("folder without separator stays so")
            << QByteArray("[zrvelora gallery]\nzrvlgalleryhome=/srv/pics\n") << "/srv/pics";
    }

    void galleryFolderIsUsedAsWritten()
    {
        QFETCH(QByteArray, ini);
        QFETCH(QString, galleryHome);
        QTemporaryDir folder;
        if (!ini.isEmpty())
            QVERIFY(testlib::writeBytes(folder.path() + "/ZRVeloraGallery.ini", ini));
        QCOMPARE(shell::ReadGallerySettings(folder.path() + '/'), galleryHome);
    }
};

QTEST_GUILESS_MAIN(TestCompanySettings)
#include "tst_companysettings.moc"
