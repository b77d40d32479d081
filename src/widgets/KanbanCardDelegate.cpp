/*
 * Paints each card of a column view from the KanbanCard that its KanbanColumnModel gives for an
 * index, and edits the card's title or text in place. layoutOf places every part inside the item
 * rectangle. paint, the hit tests in editorEvent and editor placement all use it, and sizeHint
 * repeats its vertical arithmetic, so the height and the hit areas agree. editorEvent records in
 * m_nextEdit which part a click landed on, and a later createEditor reads it to choose a one-line
 * title editor or a multi-line text editor. Edits pass through the EditRole as a two-item list of
 * title and text.
 */
#include "KanbanCardDelegate.h"

#include "CardColors.h"
#include "KanbanColumnModel.h"
#include "KanbanModel.h"

#include "platformgui/ReadableColors.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QTextLayout>

namespace widgets {

namespace {

// Card geometry in pixels. layoutOf and sizeHint both use these, so changing one moves the card's
// height and its hit areas together.
constexpr int padding = 6;
constexpr int pictureSize = 35;
constexpr int titleLines = 2;
constexpr int textLines = 3;
constexpr int expanderSize = 12;
constexpr int editorMinimumHeight = 90;
constexpr int focusRingWidth = 2;

// Every delegate method goes through this and does nothing when the index's model is not a
// KanbanColumnModel or gives no card.
const KanbanCard* cardOf(const QModelIndex& index)
{
    const auto* column = qobject_cast<const KanbanColumnModel*>(index.model());
    return column ? column->card(index) : nullptr;
}

// Lays text out in lines of rect's width, at most maxLines; the last one ends in an ellipsis
// when text runs on.
void drawWrapped(QPainter* painter, const QRect& rect, const QFont& font, const QString& text, int maxLines)
{
    QTextLayout layout(text, font);
    QTextOption option;
    // A word longer than the width is broken mid-word rather than running past the rectangle.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    const QFontMetrics metrics(font);
    layout.beginLayout();
    qreal y = 0;
    QList<QTextLine> lines;
    // Lines are made only up to maxLines, so layout stops early on a long text. Each line is
    // placed one line spacing below the one before.
    for (QTextLine line = layout.createLine(); line.isValid() && lines.size() < maxLines;
         line = layout.createLine()) {
        line.setLineWidth(rect.width());
        line.setPosition(QPointF(0, y));
        y += metrics.lineSpacing();
        lines.append(line);
    }
    layout.endLayout();
    painter->setFont(font);
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QTextLine& line = lines.at(i);
        const bool last = i == lines.size() - 1;
        const int end = line.textStart() + line.textLength();
        if (last && end < text.size()) {
            const QString rest = text.mid(line.textStart()).simplified();
            const QString elided = metrics.elidedText(rest, Qt::ElideRight, rect.width());
            // drawText places text by its baseline, so the ascent is added to the line's top to
            // match where line.draw would put it.
            painter->drawText(QPointF(rect.left(), rect.top() + line.y() + metrics.ascent()), elided);
        } else {
            line.draw(painter, rect.topLeft());
        }
    }
}

// The keyboard's card: a solid ring just inside its edge, clear of a selected card's border, in the
// palette's highlight where that stands out from the card's fill as WCAG asks of such marks (3:1), else
// in black or white.
void drawFocusRing(QPainter* painter, const QRect& card, const QColor& fill, const QPalette& palette)
{
    QColor ring = palette.color(QPalette::Highlight);
    // When the highlight is too close to the fill, with a ratio under 3, the ring takes whichever
    // of black or white has the higher ratio against that fill.
    if (platform::contrastRatio(ring, fill) < 3.0)
        ring = platform::contrastRatio(Qt::black, fill) >= platform::contrastRatio(Qt::white, fill)
                   ? Qt::black
                   : Qt::white;
    // The 3 px inset keeps the ring inside a selected card's 2 px border. Antialiasing is off so
    // the four filled strips keep hard pixel edges.
    const QRect outer = card.adjusted(3, 3, -3, -3);
    painter->setRenderHint(QPainter::Antialiasing, false);
    painter->fillRect(outer.left(), outer.top(), outer.width(), focusRingWidth, ring);
    // QRect's bottom and right are inclusive, hence the +1. With outer.top() 10 and height 50,
    // bottom() is 59 and the strip covers rows 58 and 59.
    painter->fillRect(outer.left(), outer.bottom() - focusRingWidth + 1, outer.width(), focusRingWidth, ring);
    painter->fillRect(outer.left(), outer.top(), focusRingWidth, outer.height(), ring);
    painter->fillRect(outer.right() - focusRingWidth + 1, outer.top(), focusRingWidth, outer.height(), ring);
}

} // namespace

KanbanCardDelegate::KanbanCardDelegate(QObject* parent) : QStyledItemDelegate(parent)
{
    // Sets the fonts and the cached line heights before any card is measured; the line heights
    // stay zero until then.
    setFont(QApplication::font());
}

void KanbanCardDelegate::setFont(const QFont& font)
{
    m_textFont = font;
    m_titleFont = font;
    m_titleFont.setBold(true);
    // The line spacings are cached because layoutOf and sizeHint need them for every card.
    m_textLine = QFontMetrics(m_textFont).lineSpacing();
    m_titleLine = QFontMetrics(m_titleFont).lineSpacing();
}

KanbanCardDelegate::Layout KanbanCardDelegate::layoutOf(const QRect& itemRect, const KanbanCard& card) const
{
    Layout layout;
    // One pixel inside the item rectangle on each side, which is the 2 that sizeHint adds to the
    // height.
    layout.card = itemRect.adjusted(1, 1, -1, -1);
    // A negative markerSize counts as no marker.
    const int marker = qMax(0, card.markerSize);
    layout.marker = QRect(layout.card.left(), layout.card.top(), layout.card.width(), marker);
    const QRect content = layout.card.adjusted(padding, marker + padding, -padding, -padding);
    int left = content.left();
    // A picture takes the content's top-left 35 x 35 and pushes the title and the text right by
    // its width plus the padding.
    if (!card.picture.isNull()) {
        layout.picture = QRect(content.left(), content.top(), pictureSize, pictureSize);
        left += pictureSize + padding;
    }
    // The title stops 2 px short of the expander. The text sits below the expander, so it may run
    // to the content's right edge.
    const int right = content.right() - (card.expandable ? expanderSize + 2 : 0);
    layout.title =
        QRect(QPoint(left, content.top()), QPoint(right, content.top() + titleLines * m_titleLine - 1));
    // A hidden or empty text leaves layout.text a null rectangle, which paint and
    // updateEditorGeometry treat as having no text area. A null rectangle also contains no point,
    // so a click never lands on it.
    if (card.expanded && !card.text.isEmpty()) {
        layout.text = QRect(QPoint(left, layout.title.bottom() + 4),
                            QPoint(content.right(), layout.title.bottom() + 3 + textLines * m_textLine));
    }
    if (card.expandable)
        layout.expander =
            QRect(content.right() - expanderSize + 1, content.top(), expanderSize, expanderSize);
    return layout;
}

QSize KanbanCardDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const
{
    const KanbanCard* card = cardOf(index);
    if (!card)
        return {};
    // Only the marker, whether the text shows and the picture change the height, never the length
    // of the text. Example: with a title line of 16, a text line of 14, no marker and the text
    // shown, content is 32 + 4 + 42 = 78 and the height is 2 + 0 + 12 + 78 = 92.
    int content = titleLines * m_titleLine;
    if (card->expanded && !card->text.isEmpty())
        content += 4 + textLines * m_textLine;
    if (!card->picture.isNull())
        content = qMax(content, pictureSize);
    return {120, 2 + qMax(0, card->markerSize) + 2 * padding + content};
}

void KanbanCardDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                               const QModelIndex& index) const
{
    const KanbanCard* card = cardOf(index);
    if (!card)
        return;
    const Layout layout = layoutOf(option.rect, *card);
    const bool selected = option.state.testFlag(QStyle::State_Selected);

    // save and restore keep this card's opacity, clip, pens and render hints from reaching the
    // next card.
    painter->save();
    // A card whose write waits for the database shows faded until the answer.
    if (card->saving)
        painter->setOpacity(0.55);
    painter->setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    // Shrinking by half a pixel puts the 1 px antialiased border on pixel centres.
    shape.addRoundedRect(QRectF(layout.card).adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
    const QColor fill = card->defaultLook ? option.palette.base().color() : card->color;
    painter->fillPath(shape, fill);
    // Clipping to the rounded shape lets the square marker strip follow the card's rounded top
    // corners.
    painter->setClipPath(shape);
    if (!layout.marker.isEmpty())
        painter->fillRect(layout.marker, card->markerColor);
    painter->setClipping(false);
    painter->setPen(
        QPen(selected ? option.palette.highlight().color() : QColor(0xc8, 0xcd, 0xd2), selected ? 2 : 1));
    painter->drawPath(shape);
    // Antialiasing is off for the picture and the text, and is turned on again only for the
    // expander's chevron.
    painter->setRenderHint(QPainter::Antialiasing, false);

    if (!layout.picture.isNull())
        painter->drawPixmap(layout.picture, card->picture);
    painter->setPen(cardTitleColor(*card, option.palette));
    drawWrapped(painter, layout.title, m_titleFont, card->title, titleLines);
    if (!layout.text.isNull()) {
        // Cards in the default look take the palette's text colour, while cards with their own
        // fill always get black text.
        painter->setPen(card->defaultLook ? option.palette.text().color() : QColor(Qt::black));
        drawWrapped(painter, layout.text, m_textFont, card->text, textLines);
    }
    if (!layout.expander.isNull()) {
        painter->setPen(QPen(QColor(0x60, 0x60, 0x60), 1.5));
        painter->setRenderHint(QPainter::Antialiasing);
        const QRectF e = QRectF(layout.expander).adjusted(2, 3, -2, -3);
        // The chevron points up while the text is shown and down while it is hidden.
        const QPointF tip =
            card->expanded ? QPointF(e.center().x(), e.top()) : QPointF(e.center().x(), e.bottom());
        const qreal base = card->expanded ? e.bottom() : e.top();
        painter->drawPolyline(QPolygonF{{e.left(), base}, tip, {e.right(), base}});
    }
    // Drawn last so the ring lies over the card's content.
    if (option.state.testFlag(QStyle::State_HasFocus))
        drawFocusRing(painter, layout.card, fill, option.palette);
    painter->restore();
}

bool KanbanCardDelegate::editorEvent(QEvent* event, QAbstractItemModel* model,
                                     const QStyleOptionViewItem& option, const QModelIndex& index)
{
    auto* column = qobject_cast<KanbanColumnModel*>(model);
    const KanbanCard* card = column ? column->card(index) : nullptr;
    if (!card)
        return false;
    // Both the press and the release on the expander are consumed, so the view neither selects nor
    // starts an edit from them. Only the release toggles, so one click toggles once.
    if (event->type() == QEvent::MouseButtonRelease || event->type() == QEvent::MouseButtonPress) {
        const QPoint at = static_cast<QMouseEvent*>(event)->position().toPoint();
        const Layout layout = layoutOf(option.rect, *card);
        if (layout.expander.contains(at)) {
            if (event->type() == QEvent::MouseButtonRelease)
                column->board().setExpanded(column->column(), index.row(), !card->expanded);
            return true;
        }
        // Any other click records the part under the pointer for a createEditor that may follow,
        // since returning false lets the view handle the click.
        m_nextEdit = layout.text.contains(at) ? EditedPart::Text : EditedPart::Title;
    } else if (event->type() == QEvent::KeyPress) {
        // Editing started from the keyboard always opens the title.
        m_nextEdit = EditedPart::Title;
    }
    return false;
}

QWidget* KanbanCardDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                          const QModelIndex&) const
{
    QWidget* editor = nullptr;
    // Nothing resets m_nextEdit, so an editor opened without a new click or key here edits the
    // same part as the last one.
    if (m_nextEdit == EditedPart::Text) {
        auto* text = new QPlainTextEdit(parent);
        text->setAccessibleName(tr("Card text"));
        editor = text;
    } else {
        auto* title = new QLineEdit(parent);
        title->setAccessibleName(tr("Card title"));
        editor = title;
    }
    // The editor fills its own background so the painted card does not show through it.
    editor->setAutoFillBackground(true);
    return editor;
}

void KanbanCardDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    // The EditRole is read as [title, text]; any other shape leaves the editor empty as created.
    const QStringList titleAndText = index.data(Qt::EditRole).toStringList();
    if (titleAndText.size() != 2)
        return;
    if (auto* text = qobject_cast<QPlainTextEdit*>(editor))
        text->setPlainText(titleAndText.at(1));
    else if (auto* title = qobject_cast<QLineEdit*>(editor))
        title->setText(titleAndText.at(0));
}

void KanbanCardDelegate::setModelData(QWidget* editor, QAbstractItemModel* model,
                                      const QModelIndex& index) const
{
    // Only the edited part is replaced and the other keeps the model's value. setData is skipped
    // when nothing changed, for example when an editor closes with its text untouched.
    QStringList titleAndText = index.data(Qt::EditRole).toStringList();
    if (titleAndText.size() != 2)
        return;
    const QStringList before = titleAndText;
    if (auto* text = qobject_cast<QPlainTextEdit*>(editor))
        titleAndText[1] = text->toPlainText();
    else if (auto* title = qobject_cast<QLineEdit*>(editor))
        titleAndText[0] = title->text();
    if (titleAndText != before)
        model->setData(index, titleAndText, Qt::EditRole);
}

void KanbanCardDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                              const QModelIndex& index) const
{
    const KanbanCard* card = cardOf(index);
    if (!card)
        return;
    const Layout layout = layoutOf(option.rect, *card);
    if (qobject_cast<QPlainTextEdit*>(editor)) {
        // The text editor covers the text area, or the title when the text is hidden. It is at
        // least 90 px tall, so it may reach past the card's bottom.
        QRect area = layout.text.isNull() ? layout.title : layout.text;
        area.setHeight(qMax(area.height(), editorMinimumHeight));
        editor->setGeometry(area);
    } else {
        // The title editor takes the title's width but its own preferred height, not the two-line
        // title box.
        editor->setGeometry(layout.title.left(), layout.title.top(), layout.title.width(),
                            editor->sizeHint().height());
    }
}

bool KanbanCardDelegate::eventFilter(QObject* object, QEvent* event)
{
    // Enter writes a new line in the text; Ctrl+Enter finishes editing it.
    auto* text = qobject_cast<QPlainTextEdit*>(object);
    if (text && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
            key->modifiers().testFlag(Qt::ControlModifier)) {
            // The data is committed before the editor closes so the text reaches the model. The
            // event is consumed so no new line is inserted.
            emit commitData(text);
            emit closeEditor(text);
            return true;
        }
    }
    // Every other event, including a plain Enter in the text editor, goes to the base filter.
    return QStyledItemDelegate::eventFilter(object, event);
}

} // namespace widgets
