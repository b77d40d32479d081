#include "TextContrast.h"

#include "platformgui/ReadableColors.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QGroupBox>
#include <QHash>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QStyle>
#include <QStyleFactory>

#include <functional>
#include <memory>

namespace testlib {

namespace {

// Typed into empty boxes: strokes across and along, which no smoothing of the letters' edges can thin.
const QString sampleText = QStringLiteral("TEHl");

constexpr QPalette::ColorRole textRoles[] = {
    QPalette::WindowText, QPalette::Text,
    QPalette::ButtonText, QPalette::PlaceholderText,
    QPalette::BrightText, QPalette::HighlightedText,
    QPalette::Link,       QPalette::LinkVisited,
};

using PixelFilter = std::function<bool(int, int)>;

QString describe(const QWidget* control, const QString& which)
{
    QString name = control->accessibleName();
    if (name.isEmpty())
        name = control->objectName();
    return QStringLiteral("%1 \"%2\": %3")
        .arg(QLatin1String(control->metaObject()->className()), name, which);
}

QRect placeIn(const QWidget* window, const QWidget* control, const QRect& area)
{
    return area.translated(control->mapTo(window, QPoint(0, 0)));
}

QImage rendering(QWidget* window, const QRect& place)
{
    return window->grab(place).toImage().convertToFormat(QImage::Format_RGB32);
}

// The colour most of the counted pixels have.
QRgb commonest(const QImage& picture, const PixelFilter& counted)
{
    QHash<QRgb, int> counts;
    QRgb best = 0;
    int bestCount = 0;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            if (!counted(x, y))
                continue;
            const QRgb pixel = picture.pixel(x, y);
            const int count = ++counts[pixel];
            if (count > bestCount) {
                best = pixel;
                bestCount = count;
            }
        }
    }
    return best;
}

// A cell's or a section's text from one rendering: its fill is its commonest colour, its ink the pixel
// that stands out most from that.
TextReading readPicture(const QString& text, const QImage& picture)
{
    const auto all = [](int, int) { return true; };
    const QColor fill(commonest(picture, all));
    TextReading reading{text, fill, fill, 1};
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            const QColor pixel(picture.pixel(x, y));
            const double contrast = platform::contrastRatio(pixel, fill);
            if (contrast > reading.contrast) {
                reading.ink = pixel;
                reading.contrast = contrast;
            }
        }
    }
    return reading;
}

// The pixels of a control that belong to it, not to the children drawn over it.
PixelFilter ownPixels(const QWidget* control, const QRect& area)
{
    QRegion own(area);
    for (const QWidget* child : control->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (child->isVisible() && !child->isWindow())
            own -= child->geometry();
    }
    own.translate(-area.topLeft());
    return [own](int x, int y) { return own.contains(QPoint(x, y)); };
}

// The text of a control is what differs between the two renderings. Its fill is what lies beneath most
// of it, and its ink the pixel that stands out most from what lies beneath it on that fill (a fill may
// run through shades, as a button's does).
TextReading compared(const QString& text, const QImage& with, const QImage& without, const PixelFilter& own)
{
    const auto changed = [&](int x, int y) { return own(x, y) && with.pixel(x, y) != without.pixel(x, y); };
    const QColor fill(commonest(without, changed));
    TextReading reading{text, QColor(), fill, 1};
    for (int y = 0; y < with.height(); ++y) {
        for (int x = 0; x < with.width(); ++x) {
            if (!changed(x, y))
                continue;
            const QColor beneath(without.pixel(x, y));
            if (platform::contrastRatio(beneath, fill) > 1.1)
                continue; // drawn on something else, such as a radio button's dot on its circle
            const double contrast = platform::contrastRatio(QColor(with.pixel(x, y)), beneath);
            if (!reading.ink.isValid() || contrast > reading.contrast) {
                reading.ink = QColor(with.pixel(x, y));
                reading.contrast = contrast;
            }
        }
    }
    if (!reading.ink.isValid()) // nothing changed: the text is drawn in its fill's very colour, or not at all
        reading.fill = QColor(commonest(without, own));
    return reading;
}

// Renders place with control's text colours made transparent: the fill alone.
QImage withoutTextColours(QWidget* window, QWidget* control, const QRect& place)
{
    const QPalette kept = control->palette();
    QPalette clear = kept;
    for (const QPalette::ColorRole role : textRoles) {
        for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
            clear.setColor(group, role, Qt::transparent);
    }
    control->setPalette(clear);
    const QImage picture = rendering(window, place);
    control->setPalette(kept);
    return picture;
}

// Takes a control's text away while the returned object lives, for a text whose colour a style sheet sets.
std::unique_ptr<QObject> textTakenAway(QWidget* control)
{
    const QSignalBlocker quiet(control);
    auto restore = std::make_unique<QObject>();
    const auto onRestore = [&restore](auto* widget, auto putBack) {
        QObject::connect(restore.get(), &QObject::destroyed, widget, putBack);
    };
    if (auto* label = qobject_cast<QLabel*>(control);
        label && label->metaObject() == &QLabel::staticMetaObject) {
        onRestore(label, [label, text = label->text()] { label->setText(text); });
        label->setText(QString());
    } else if (auto* button = qobject_cast<QAbstractButton*>(control)) {
        onRestore(button, [button, text = button->text()] { button->setText(text); });
        button->setText(QString());
    } else if (auto* box = qobject_cast<QGroupBox*>(control)) {
        onRestore(box, [box, text = box->title()] { box->setTitle(text); });
        box->setTitle(QString());
    } else {
        return nullptr;
    }
    return restore;
}

// The text that control draws in area of drawnIn: the control itself, or the viewport of a text box.
TextReading readControl(QWidget* window, QWidget* control, QWidget* drawnIn, const QString& text)
{
    const QRect area = drawnIn->rect();
    const QRect place = placeIn(window, drawnIn, area);
    const PixelFilter own = ownPixels(drawnIn, area);
    const QImage with = rendering(window, place);
    TextReading reading = compared(text, with, withoutTextColours(window, control, place), own);
    if (reading.ink.isValid())
        return reading;
    if (const std::unique_ptr<QObject> restore = textTakenAway(control))
        return compared(text, with, rendering(window, place), own);
    return reading;
}

// A box's typed text, read with a sample where it is empty, and its placeholder where it shows one.
template <typename Box>
void readBox(QWidget* window, Box* box, QWidget* drawnIn, QString (Box::*text)() const,
             void (Box::*setText)(const QString&), QList<TextReading>& readings)
{
    const bool empty = (box->*text)().isEmpty();
    if (empty && !box->placeholderText().isEmpty())
        readings.append(readControl(window, box, drawnIn, describe(box, QStringLiteral("placeholder"))));
    const auto typeQuietly = [&](const QString& typed) {
        const QSignalBlocker quiet(box);
        (box->*setText)(typed);
    };
    if (empty)
        typeQuietly(sampleText);
    readings.append(readControl(window, box, drawnIn, describe(box, QStringLiteral("text"))));
    if (empty)
        typeQuietly(QString());
}

void readCells(QWidget* window, QAbstractItemView* view, QList<TextReading>& readings)
{
    const QAbstractItemModel* model = view->model();
    if (!model)
        return;
    const QRect visible = view->viewport()->rect();
    for (int row = 0; row < model->rowCount(); ++row) {
        for (int column = 0; column < model->columnCount(); ++column) {
            const QModelIndex cell = model->index(row, column);
            const QString text = cell.data().toString();
            // Clear of the grid's lines and the cell's edges.
            const QRect area = view->visualRect(cell).intersected(visible).adjusted(2, 1, -2, -1);
            if (area.isEmpty() || text.isEmpty())
                continue;
            readings.append(readPicture(describe(view, QStringLiteral("cell \"%1\"").arg(text)),
                                        rendering(window, placeIn(window, view->viewport(), area))));
        }
    }
}

void readSections(QWidget* window, QHeaderView* header, QList<TextReading>& readings)
{
    if (!header->model())
        return;
    const bool across = header->orientation() == Qt::Horizontal;
    for (int section = 0; section < header->count(); ++section) {
        const QString text = header->model()->headerData(section, header->orientation()).toString();
        if (header->isSectionHidden(section) || text.isEmpty())
            continue;
        const int start = header->sectionViewportPosition(section);
        const int size = header->sectionSize(section);
        const QRect whole =
            across ? QRect(start, 0, size, header->height()) : QRect(0, start, header->width(), size);
        // Clear of the lines between sections.
        const QRect area = whole.intersected(header->viewport()->rect()).adjusted(3, 2, -3, -2);
        if (area.isEmpty())
            continue;
        readings.append(readPicture(describe(header, QStringLiteral("section \"%1\"").arg(text)),
                                    rendering(window, placeIn(window, header->viewport(), area))));
    }
}

bool insideSkipped(const QWidget* control, const QList<const QWidget*>& skipped)
{
    for (const QWidget* widget = control; widget; widget = widget->parentWidget()) {
        if (skipped.contains(widget))
            return true;
    }
    return false;
}

} // namespace

QList<TextReading> readTexts(QWidget* window, const QList<const QWidget*>& skipped)
{
    QList<TextReading> readings;
    for (QWidget* control : window->findChildren<QWidget*>()) {
        if (!control->isVisible() || control->window() != window || insideSkipped(control, skipped))
            continue;
        if (auto* header = qobject_cast<QHeaderView*>(control)) {
            readSections(window, header, readings);
        } else if (auto* view = qobject_cast<QAbstractItemView*>(control)) {
            readCells(window, view, readings);
        } else if (!control->isEnabled()) {
            continue; // WCAG asks nothing of inactive controls
        } else if (auto* edit = qobject_cast<QLineEdit*>(control)) {
            readBox(window, edit, edit, &QLineEdit::text, &QLineEdit::setText, readings);
        } else if (auto* memo = qobject_cast<QPlainTextEdit*>(control)) {
            readBox(window, memo, memo->viewport(), &QPlainTextEdit::toPlainText,
                    &QPlainTextEdit::setPlainText, readings);
        } else if (auto* label = qobject_cast<QLabel*>(control); label && !label->text().isEmpty()) {
            readings.append(readControl(window, label, label, describe(label, label->text())));
        } else if (auto* button = qobject_cast<QAbstractButton*>(control);
                   button && !button->text().isEmpty()) {
            readings.append(readControl(window, button, button, describe(button, button->text())));
        } else if (auto* box = qobject_cast<QGroupBox*>(control); box && !box->title().isEmpty()) {
            readings.append(readControl(window, box, box, describe(box, box->title())));
        }
    }
    return readings;
}

void drawTextUnsmoothed()
{
    QFont font = QApplication::font();
    font.setStyleStrategy(QFont::NoAntialias);
    QApplication::setFont(font);
}

QPalette lightDesktopPalette()
{
    const std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("Fusion")));
    return fusion->standardPalette();
}

QPalette darkDesktopPalette()
{
    // The scheme's colours in the order of QPalette's roles, from WindowText to PlaceholderText.
    const char* const scheme[] = {"#ffffff", "#424245", "#979797",  "#5e5c5b", "#302f2e", "#4a4947",
                                  "#ffffff", "#ffffff", "#ffffff",  "#3d3d3d", "#222020", "#e7e4e0",
                                  "#12608a", "#f9f9f9", "#0986d3",  "#a70b06", "#5c5b5a", "#ffffff",
                                  "#3f3f36", "#ffffff", "#80ffffff"};
    QPalette palette;
    for (int role = 0; role < int(std::size(scheme)); ++role) {
        if (role == QPalette::NoRole)
            continue;
        const QColor colour = QColor::fromString(QLatin1String(scheme[role]));
        for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive})
            palette.setColor(group, QPalette::ColorRole(role), colour);
        // The scheme greys the texts of inactive controls.
        const bool text = role == QPalette::WindowText || role == QPalette::Text ||
                          role == QPalette::ButtonText || role == QPalette::HighlightedText;
        palette.setColor(QPalette::Disabled, QPalette::ColorRole(role),
                         text ? QColor(0x80, 0x80, 0x80) : colour);
    }
    return palette;
}

} // namespace testlib
