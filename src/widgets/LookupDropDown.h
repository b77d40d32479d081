#pragma once

#include <QFrame>

class QAbstractItemModel;
class QTableView;

namespace widgets {

// The drop-down of a lookup: a grid with a title row in a resizable pop-up. Enter or a click
// chooses a row; Esc, F4 or a click outside closes it without choosing.
class LookupDropDown : public QFrame
{
    Q_OBJECT
public:
    LookupDropDown(QAbstractItemModel* model, QWidget* owner);

    QTableView* grid() const { return m_grid; }

    // Opens under anchor (above it when the screen ends below) with row current; -1 for none.
    void popUp(const QWidget* anchor, int row);

signals:
    // The row chosen, or -1 when a choice was made in a grid without rows.
    void rowChosen(int row);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void choose(int row);
    // Tells screen readers that the owner is expanded or collapsed.
    void reportOwnerExpansion();

    QTableView* m_grid = nullptr;
};

} // namespace widgets
