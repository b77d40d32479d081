#pragma once

#include <QFont>
#include <QRect>
#include <QStyledItemDelegate>

namespace widgets {

struct KanbanCard;

// Paints a card and edits its title or text in place. A card's height depends only on whether
// it shows its text, so a column of any length is laid out without measuring text: the title
// wraps to two lines and the text to three, each cut short with an ellipsis where it runs on.
class KanbanCardDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit KanbanCardDelegate(QObject* parent = nullptr);

    // Where each part of a card stands inside its item rectangle.
    struct Layout
    {
        QRect card;
        QRect marker;
        QRect picture;
        QRect title;
        QRect text;
        QRect expander;
    };
    Layout layoutOf(const QRect& itemRect, const KanbanCard& card) const;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const override;

protected:
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;
    bool eventFilter(QObject* object, QEvent* event) override;

private:
    enum class EditedPart
    {
        Title,
        Text
    };

    void setFont(const QFont& font);

    QFont m_textFont;
    QFont m_titleFont;
    int m_textLine = 0;
    int m_titleLine = 0;
    EditedPart m_nextEdit = EditedPart::Title; // chosen by where the click that starts editing lands
};

} // namespace widgets
