#pragma once

#include "EqualCellLayout.h"

// A grid of equal cells whose column count is chosen so that items of
// itemSize's aspect ratio come out as large as possible in the area (the
// fewer columns on a tie). With Qt::KeepAspectRatio the cells keep that
// ratio; with any other mode they split the whole area evenly. Items fill
// the grid row by row.
class UniformGridLayout : public EqualCellLayout
{
    Q_OBJECT
public:
    // An empty itemSize counts as square for the ratio.
    UniformGridLayout(QSize itemSize, Qt::AspectRatioMode aspectMode, QWidget *parent = nullptr);

    QSize itemSize() const { return itemMinimumSize(); }
    Qt::AspectRatioMode aspectMode() const { return mode; }

    void setGeometry(const QRect &rect) override;

private:
    // The largest cell of the item ratio for that many columns in the area.
    QSize keptRatioCell(QSize area, int columns) const;
    int bestColumnCount(QSize area) const;

    Qt::AspectRatioMode mode;
    double ratio;
};
