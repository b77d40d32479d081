#pragma once

#include <QTableView>

namespace mail {

// The read-only grid of letter templates: a fixed header row and a fixed indicator column before the
// data, whole rows selected, every other row banded. It reports a double click (or Enter on the
// current cell) in the grid's own coordinates, in which row 0 is the header row and column 0 the
// indicator column.
class LetterGrid : public QTableView
{
    Q_OBJECT
public:
    LetterGrid(QAbstractItemModel* model, QWidget* parent);

signals:
    void dblClickCell(int ARow, int ACol);

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

} // namespace mail
