#pragma once

#include <QLineEdit>

// A single-line editor that reports gaining and losing the keyboard focus, so
// a table holding it as a cell widget can react.
class LineEditAdapter : public QLineEdit
{
    Q_OBJECT
public:
    explicit LineEditAdapter(QWidget *parent = nullptr);

signals:
    void focusGained();
    void focusLost();

protected:
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
};
