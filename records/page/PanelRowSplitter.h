#pragma once

#include <QSplitter>

// The splitter of the records page's row of panels. Its handles draw a thin
// rule in the theme's grid colour down the middle: panels side by side read
// apart, their titles too where, at the panels' least widths, one title
// ends at its panel's edge and the next begins at the other side of the
// handle. The rule costs the row no width.
class PanelRowSplitter : public QSplitter
{
    Q_OBJECT
public:
    explicit PanelRowSplitter(QWidget *parent = nullptr);

protected:
    QSplitterHandle *createHandle() override;
};
