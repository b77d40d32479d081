/*
 * Sorts a lookup's rows on their display text with a case-insensitive locale collator. When a
 * row-painting hook is set, it is asked for a row's background and text colours on each request
 * for either role. Each request starts the hook from a fresh look holding only the row number.
 */
#include "LookupGridModel.h"

#include "platformgui/ReadableColors.h"

#include <QBrush>
#include <QGuiApplication>
#include <QPalette>

namespace widgets {

LookupGridModel::LookupGridModel(QObject* parent) : QSortFilterProxyModel(parent)
{
    m_collator.setCaseSensitivity(Qt::CaseInsensitive);
    sort(0, Qt::AscendingOrder);
}

void LookupGridModel::setDrawPropHook(DrawPropHook hook)
{
    m_drawProp = std::move(hook);
    // Views repaint only on dataChanged, so all the colours are reported as changed for the new
    // hook.
    if (rowCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1),
                         {Qt::BackgroundRole, Qt::ForegroundRole});
}

bool LookupGridModel::lessThan(const QModelIndex& left, const QModelIndex& right) const
{
    return m_collator.compare(left.data().toString(), right.data().toString()) < 0;
}

QVariant LookupGridModel::data(const QModelIndex& index, int role) const
{
    if (!m_drawProp || (role != Qt::BackgroundRole && role != Qt::ForegroundRole))
        return QSortFilterProxyModel::data(index, role);
    GridRowLook look;
    // The row is the proxy's sorted row plus one for the title row, so the hook sees rows as the
    // grid shows them.
    look.row = index.row() + 1;
    m_drawProp(look);
    // A row given a fill of its own and no text colour is written in one that reads on that fill.
    if (look.background.isValid() && !look.text.isValid())
        look.text =
            platform::readableTextColor(look.background, QGuiApplication::palette().color(QPalette::Text));
    const QColor& colour = role == Qt::BackgroundRole ? look.background : look.text;
    return colour.isValid() ? QVariant(QBrush(colour)) : QVariant();
}

} // namespace widgets
