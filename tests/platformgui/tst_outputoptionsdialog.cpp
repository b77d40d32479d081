/*
 * Checks the output options dialog built from an OutputRequest. The tests cover which destination
 * it opens on, when its OK button is enabled, what choice() reports, and the name a screen reader
 * hears for each control. Every test builds its request with requestWith, changing only the
 * printer list. Controls are found by their object names, so renaming a control in the dialog
 * breaks these tests. The dialog is never shown or executed: the tests change its widgets directly
 * and read choice() back afterwards.
 */
#include "platformgui/QtPresenterOutputOptions.h"

#include <QAccessible>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

using platform::OutputDestination;

namespace {

// The two formats give the file-format combo two entries, so index 1 means plain text.
platform::OutputRequest requestWith(const QStringList& printers)
{
    platform::OutputRequest request;
    request.title = "Output Options";
    request.printers = printers;
    request.formats = {{"Adobe Acrobat (PDF)", "*.pdf"}, {"Plain text", "*.txt"}};
    return request;
}

// The tests rely on the dialog having one QDialogButtonBox with an OK button; findChild returns
// the first box it finds.
QPushButton* okButton(const QDialog& dialog)
{
    return dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok);
}

} // namespace

class TestOutputOptionsDialog : public QObject
{
    Q_OBJECT

private slots:
    void opensOnThePrinterWhereThereIsOne_data()
    {
        QTest::addColumn<QStringList>("printers");
        QTest::addColumn<OutputDestination>("destination");

        // With printers installed, the dialog opens on Printer with the first one selected. With
        // none, the printer radio button is disabled and the dialog opens on Preview.
        QTest::newRow("printers installed") << QStringList{"Office", "Hall"} << OutputDestination::Printer;
        QTest::newRow("no printer") << QStringList{} << OutputDestination::Preview;
    }

    void opensOnThePrinterWhereThereIsOne()
    {
        QFETCH(QStringList, printers);
        QFETCH(OutputDestination, destination);

        platform::OutputOptionsDialog dialog(requestWith(printers));

        QCOMPARE(dialog.windowTitle(), QString("Output Options"));
        QCOMPARE(dialog.findChild<QRadioButton*>("radPrinter")->isEnabled(), !printers.isEmpty());
        QCOMPARE(dialog.choice().destination, destination);
        // On an empty list, QStringList::value(0) gives an empty string, so the no-printer row
        // expects an empty printer name.
        QCOMPARE(dialog.choice().printer, printers.value(0));
        QVERIFY(okButton(dialog)->isEnabled());
    }

    void fileNeedsAName()
    {
        platform::OutputOptionsDialog dialog(requestWith({}));
        auto* fileName = dialog.findChild<QLineEdit*>("edtFileName");
        // The file name box is enabled only while File is the destination.
        QVERIFY(!fileName->isEnabled());

        dialog.findChild<QRadioButton*>("radFile")->setChecked(true);
        QVERIFY(fileName->isEnabled());
        // With File chosen, OK stays disabled until the name has more than blanks in it.
        QVERIFY(!okButton(dialog)->isEnabled());
        QTest::keyClicks(fileName, "   ");
        QVERIFY(!okButton(dialog)->isEnabled());
        // keyClicks appends to the text already there, so the box holds "   board report ".
        // choice() reports it trimmed, as checked below.
        QTest::keyClicks(fileName, "board report ");
        QVERIFY(okButton(dialog)->isEnabled());
        dialog.findChild<QComboBox*>("cboFileFormat")->setCurrentIndex(1);

        const platform::OutputChoice choice = dialog.choice();
        QCOMPARE(choice.destination, OutputDestination::File);
        QCOMPARE(choice.format, 1);
        QCOMPARE(choice.fileName, QString("board report"));
    }

    void controlsAreNamedForScreenReaders_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("name");

        QTest::newRow("printer destination") << "radPrinter"
                                             << "Printer";
        QTest::newRow("printer list") << "cboPrinter"
                                      << "Printer";
        QTest::newRow("preview destination") << "radPreview"
                                             << "Preview";
        QTest::newRow("file destination") << "radFile"
                                          << "File";
        QTest::newRow("file formats") << "cboFileFormat"
                                      << "File format";
        QTest::newRow("file name") << "edtFileName"
                                   << "File name";
        QTest::newRow("browse") << "btnBrowse"
                                << "Browse...";
    }

    void controlsAreNamedForScreenReaders()
    {
        QFETCH(QString, control);
        QFETCH(QString, name);

        platform::OutputOptionsDialog dialog(requestWith({"Office"}));
        auto* widget = dialog.findChild<QWidget*>(control);
        QVERIFY(widget);
        // A name of its own, or the one the toolkit derives from a caption.
        const QString derived = QAccessible::queryAccessibleInterface(widget)->text(QAccessible::Name);
        // A control without its own accessible name is judged by the name Qt's accessibility layer
        // derives from its caption.
        QCOMPARE(widget->accessibleName().isEmpty() ? derived : widget->accessibleName(), name);
    }
};

QTEST_MAIN(TestOutputOptionsDialog)
#include "tst_outputoptionsdialog.moc"
