#pragma once

#include <QCollator>
#include <QColor>
#include <QSortFilterProxyModel>

#include <functional>

namespace widgets {

// The look of one data row of a lookup grid as it is about to be painted; a hook may set it.
struct GridRowLook
{
    int row = 0;       // the grid's row: the title row is 0, so the first data row is 1
    QColor background; // left invalid: the grid's own
    QColor text;       // left invalid: the grid's own, or with a background set, a colour that reads on it
};

using DrawPropHook = std::function<void(GridRowLook& look)>;

// The rows of a lookup's list as its grid shows them: sorted on the first column in the
// locale's order without regard to case, and coloured by the row-painting hook.
class LookupGridModel : public QSortFilterProxyModel
{
    Q_OBJECT
public:
    explicit LookupGridModel(QObject* parent = nullptr);

    void setDrawPropHook(DrawPropHook hook);

    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

protected:
    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override;

private:
    DrawPropHook m_drawProp;
    QCollator m_collator;
};

} // namespace widgets
