#pragma once

#include "EqualCellLayout.h"

// Places its items in a grid of equal squares, columns by rows, row by row:
// the side is the largest that fits the grid into the area less the contents
// margins, and the grid is centred in the area. Items beyond columns x rows
// are kept but not placed. The layout owns (and deletes) its items.
class SquareLayout : public EqualCellLayout
{
    Q_OBJECT
public:
    explicit SquareLayout(int columns, int rows, QWidget *parent = nullptr);

    // The smallest size that holds every item's minimum size, plus margins;
    // without items, the margins.
    QSize minimumSize() const override;
    Qt::Orientations expandingDirections() const override;
    bool hasHeightForWidth() const override;
    void setGeometry(const QRect &rect) override;

private:
    int columns;
    int rows;
};
