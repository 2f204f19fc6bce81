#pragma once

#include <QTableWidget>

// A table on which a right-button press does nothing: the selection and the
// current cell stay, so a context menu acts on what was selected before.
class RightClickTable : public QTableWidget
{
    Q_OBJECT
public:
    explicit RightClickTable(QWidget *parent = nullptr);

protected:
    void mousePressEvent(QMouseEvent *event) override;
};
