/*
 * Checks that a focus mark in a panel draws a ring of its own colour around the panel control that
 * has keyboard focus, with a margin of gap plus ringWidth on every side. It also checks that the
 * mark follows focus inside the panel, hides when focus leaves it, and moves with its control.
 * PanelWindow builds the shown window each test uses. The tests wait for that window to be active
 * before giving focus, because focus events reach only an active window. They poll with QTRY
 * macros because the mark updates only after events are processed.
 */
#include "widgets/FocusMark.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

using widgets::FocusMark;

namespace {

// Pixels just beyond the ring are compared against this colour to prove the ring ends where it
// should.
const QColor panelBlue(0, 64, 128);

// A window with a dark blue panel of controls, one of them inside a box of its own, and a field
// outside the panel.
struct PanelWindow
{
    PanelWindow()
    {
        panel = new QWidget(&window);
        // Without its own background the grabbed image would not show the blue around the ring.
        panel->setAutoFillBackground(true);
        QPalette colours = panel->palette();
        colours.setColor(QPalette::Window, panelBlue);
        panel->setPalette(colours);
        field = new QLineEdit(panel);
        field->setObjectName("field");
        button = new QPushButton(QStringLiteral("Save"), panel);
        button->setObjectName("button");
        box = new QComboBox(panel);
        box->setObjectName("editable box");
        box->setEditable(true);
        // The tool button sits in a box of its own beside a spacer, so widening the spacer moves
        // the button inside the box without moving the box.
        auto* inner = new QWidget(panel);
        toolButton = new QToolButton(inner);
        toolButton->setObjectName("tool button in a box");
        toolButton->setText(QStringLiteral("..."));
        auto* innerLayout = new QHBoxLayout(inner);
        spacer = new QWidget(inner);
        innerLayout->addWidget(spacer);
        innerLayout->addWidget(toolButton);
        auto* panelLayout = new QVBoxLayout(panel);
        for (QWidget* control :
             {static_cast<QWidget*>(field), static_cast<QWidget*>(button), static_cast<QWidget*>(box), inner})
            panelLayout->addWidget(control);
        // Created after the controls, the mark stacks above them among the panel's children; the
        // childAt check in the first test confirms that clicks inside the ring still reach the
        // control.
        mark = new FocusMark(panel);

        outside = new QLineEdit(&window);
        auto* layout = new QHBoxLayout(&window);
        layout->addWidget(panel);
        layout->addWidget(outside);
        window.resize(420, 220);
        window.show();
        QApplication::setActiveWindow(&window);
    }

    // Looks the control up by object name, which matches the data row names of the first test.
    QWidget* control(const QString& name) const { return panel->findChild<QWidget*>(name); }

    // Where the control lies in the panel, and the ring around it.
    QRect placeOf(QWidget* control) const { return {control->mapTo(panel, QPoint(0, 0)), control->size()}; }

    QWidget window;
    QWidget* panel = nullptr;
    QLineEdit* field = nullptr;
    QPushButton* button = nullptr;
    QComboBox* box = nullptr;
    QToolButton* toolButton = nullptr;
    QWidget* spacer = nullptr;
    QLineEdit* outside = nullptr;
    FocusMark* mark = nullptr;
};

} // namespace

class TestFocusMark : public QObject
{
    Q_OBJECT

private slots:
    void aRingOfItsOwnColourSurroundsTheFocusedControl_data()
    {
        QTest::addColumn<QString>("control");
        // The rows cover a line edit, a push button, an editable combo box and a tool button
        // nested one level deeper.
        for (const char* name : {"field", "button", "editable box", "tool button in a box"})
            QTest::newRow(name) << QString::fromLatin1(name);
    }

    void aRingOfItsOwnColourSurroundsTheFocusedControl()
    {
        QFETCH(QString, control);
        PanelWindow w;
        QVERIFY(QTest::qWaitForWindowActive(&w.window));
        QWidget* focused = w.control(control);
        QVERIFY(focused);

        focused->setFocus(Qt::TabFocusReason);

        QTRY_COMPARE(w.mark->markedControl(), focused);
        QVERIFY(w.mark->isVisible());
        const QRect place = w.placeOf(focused);
        // For a control at (10, 20) sized 100 by 30, the mark's geometry is (10 - margin, 20 -
        // margin) sized 100 + 2·margin by 30 + 2·margin.
        const int margin = FocusMark::gap + FocusMark::ringWidth;
        QCOMPARE(w.mark->geometry(), place.adjusted(-margin, -margin, margin, margin));
        const QImage shot = w.panel->grab().toImage();
        // On a high-DPI screen the grab holds more pixels than logical points, so each logical
        // coordinate is scaled before sampling.
        const qreal scale = shot.devicePixelRatio();
        const auto pixel = [&](int x, int y) { return shot.pixelColor(int(x * scale), int(y * scale)); };
        // The ring shows on every side; the panel keeps its blue just beyond it.
        const int ringX = place.left() - FocusMark::gap - 1;
        const int ringY = place.top() - FocusMark::gap - 1;
        QCOMPARE(pixel(ringX, place.center().y()), w.mark->color());
        // QRect::right() is left + width - 1, so right() + gap + 1 mirrors the left-hand ringX.
        QCOMPARE(pixel(place.right() + FocusMark::gap + 1, place.center().y()), w.mark->color());
        QCOMPARE(pixel(place.center().x(), ringY), w.mark->color());
        QCOMPARE(pixel(place.center().x(), place.bottom() + FocusMark::gap + 1), w.mark->color());
        // ringX - ringWidth is the first column outside the ring's outer edge.
        QCOMPARE(pixel(ringX - FocusMark::ringWidth, place.center().y()), panelBlue);
        // A click inside the ring still reaches the control.
        QWidget* hit = w.panel->childAt(place.center());
        // childAt can return a child of the focused control, such as the combo box's own line
        // edit, so an ancestor also counts as a hit.
        QVERIFY(hit == focused || focused->isAncestorOf(hit));
    }

    void theRingFollowsTheFocusAndLeavesWithIt()
    {
        PanelWindow w;
        QVERIFY(QTest::qWaitForWindowActive(&w.window));
        w.field->setFocus(Qt::TabFocusReason);
        QTRY_COMPARE(w.mark->markedControl(), w.field);

        // Tab moves focus from the field to the button, the next control in the panel.
        QTest::keyClick(w.field, Qt::Key_Tab);
        QTRY_COMPARE(w.mark->markedControl(), w.button);

        w.outside->setFocus(Qt::MouseFocusReason);
        // Focus outside the panel clears the marked control and hides the mark. hasFocus then
        // confirms that the mark took no focus itself.
        QTRY_VERIFY(!w.mark->markedControl());
        QVERIFY(!w.mark->isVisible());
        QVERIFY(w.outside->hasFocus());
    }

    void theRingMovesWithItsControl()
    {
        PanelWindow w;
        QVERIFY(QTest::qWaitForWindowActive(&w.window));
        w.toolButton->setFocus(Qt::TabFocusReason);
        QTRY_COMPARE(w.mark->markedControl(), w.toolButton);
        const QPoint before = w.mark->pos();

        // The button moves inside its box, then the box with the window's height.
        w.spacer->setFixedWidth(w.spacer->width() + 40);
        w.window.resize(w.window.width() + 80, w.window.height() + 60);

        // Layout passes can run more than once after a resize, so the new geometry is also polled
        // rather than checked once.
        QTRY_VERIFY(w.mark->pos() != before);
        const int margin = FocusMark::gap + FocusMark::ringWidth;
        QTRY_COMPARE(w.mark->geometry(), w.placeOf(w.toolButton).adjusted(-margin, -margin, margin, margin));
    }
};

QTEST_MAIN(TestFocusMark)
#include "tst_focusmark.moc"
