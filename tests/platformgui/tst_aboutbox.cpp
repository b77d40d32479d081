// The About box: what this release says of itself, how a window offers the box, and the Qt dialog.

#include "platformgui/AboutBox.h"
#include "platformgui/QtDialogPresenter.h"
#include "ScriptedGuiDialogs.h"

#include <QApplication>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>

namespace {

platform::AboutRequest sampleRequest()
{
    // Two shortcuts, so the dialog case can check that the table keeps their order.
    return platform::aboutThisRelease(QStringLiteral("Sample Program"), QStringLiteral("Does samples."),
                                      {{QStringLiteral("F1"), QStringLiteral("This box")},
                                       {QStringLiteral("Ctrl+Right"), QStringLiteral("Onwards")}});
}

// A window with a field and the About button, as the programs offer it.
struct OfferingWindow
{
    OfferingWindow()
    {
        // Field and button are the window's only controls, so whether Tab leaves the field depends
        // only on the button's focus policy.
        auto* layout = new QHBoxLayout(&window);
        layout->addWidget(field);
        button = platform::aboutButton(&window, &window, sampleRequest());
        layout->addWidget(button);
    }
    QWidget window;
    // window is declared before field, so it already exists when the field is created with it as
    // parent, and it deletes the field.
    QLineEdit* field = new QLineEdit(&window);
    QToolButton* button = nullptr;
};

} // namespace

class TestAboutBox : public QObject
{
    Q_OBJECT

private slots:
    void theReleaseNamesItsVersionLicenceAndAddresses()
    {
        const platform::AboutRequest request = sampleRequest();
        QCOMPARE(request.programName, QStringLiteral("Sample Program"));
        // The version, homepage and problem-report address come from build-time macros and must be
        // copied unchanged.
        QCOMPARE(request.version, QStringLiteral(VELORA_VERSION));
        QVERIFY(request.licence.contains(QLatin1String("GPL-3.0-or-later")));
        QCOMPARE(request.homepage, QStringLiteral(VELORA_HOMEPAGE));
        QCOMPARE(request.problemReports, QStringLiteral(VELORA_BUG_TRACKER));
        QVERIFY(request.problemReports.startsWith(QLatin1String("https://")));
        QCOMPARE(request.shortcuts.size(), 2);
    }

    void theButtonAndF1OpenTheBoxOfTheWindow_data()
    {
        QTest::addColumn<bool>("byKey");
        QTest::newRow("button") << false;
        QTest::newRow("F1 in a field") << true;
    }

    void theButtonAndF1OpenTheBoxOfTheWindow()
    {
        QFETCH(bool, byKey);
        // Collects About requests so the case can count them and read their owner.
        testlib::ScriptedGuiDialogs dialogs;
        OfferingWindow offering;
        offering.window.show();
        // Waiting until the window is active makes sure the click and the key reach it.
        QVERIFY(QTest::qWaitForWindowActive(&offering.window));
        offering.field->setFocus();

        if (byKey)
            QTest::keyClick(offering.field, Qt::Key_F1);
        else
            QTest::mouseClick(offering.button, Qt::LeftButton);

        QCOMPARE(dialogs.aboutRequests().size(), 1);
        // The request names the offering window as its owner.
        QCOMPARE(dialogs.aboutRequests().constFirst().owner, &offering.window);
        QCOMPARE(dialogs.aboutRequests().constFirst().programName, QStringLiteral("Sample Program"));
        QCOMPARE(offering.button->accessibleName(), QStringLiteral("About Sample Program"));
        QVERIFY(offering.button->toolTip().contains(QLatin1String("F1")));
    }

    // F1 reaches the box from anywhere; Tab goes on among the window's own controls.
    void theButtonStaysOutOfTheTabOrder()
    {
        testlib::ScriptedGuiDialogs dialogs;
        OfferingWindow offering;
        offering.window.show();
        QVERIFY(QTest::qWaitForWindowActive(&offering.window));
        offering.field->setFocus();
        QTest::keyClick(offering.field, Qt::Key_Tab);
        // Focus staying on the field shows the button takes no Tab focus.
        QCOMPARE(QApplication::focusWidget(), offering.field);
    }

    void theQtDialogShowsEverythingTheRequestHolds()
    {
        platform::AboutRequest request = sampleRequest();
        QStringList labels;
        QStringList cells;
        QString title;
        QTimer reader;
        // showAbout returns only after the box closes, so this timer, ticking inside the box's
        // event loop every 10 ms, reads the box and rejects it.
        reader.setInterval(10);
        connect(&reader, &QTimer::timeout, this, [&] {
            auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!box)
                return;
            reader.stop();
            title = box->windowTitle();
            for (const QLabel* label : box->findChildren<QLabel*>())
                labels << label->text();
            const auto* table = box->findChild<QTableWidget*>();
            // A missing table leaves cells empty, so the final comparison fails instead of
            // crashing.
            for (int row = 0; table && row < table->rowCount(); ++row)
                cells << table->item(row, 0)->text() + QLatin1String(": ") + table->item(row, 1)->text();
            box->reject();
        });
        reader.start();

        platform::QtDialogPresenter().showAbout(request);

        QCOMPARE(title, QStringLiteral("About Sample Program"));
        const QString shown = labels.join(QLatin1Char('\n'));
        // Each part must appear in some label; the version is looked for with its "Version "
        // prefix.
        for (const QString& part :
             {request.programName, QStringLiteral("Version ") + request.version, request.summary,
              request.licence, request.homepage, request.problemReports})
            QVERIFY2(shown.contains(part), qPrintable(part + QStringLiteral(" not in\n") + shown));
        // One row per shortcut, key then description, in the request's order.
        QCOMPARE(cells, QStringList({"F1: This box", "Ctrl+Right: Onwards"}));
    }
};

QTEST_MAIN(TestAboutBox)
#include "tst_aboutbox.moc"
