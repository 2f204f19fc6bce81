#pragma once

#include <QTextEdit>

// A multi-line editor that reports gaining and losing the keyboard focus and
// being resized, so a table holding it as a cell widget can react.
class TextEditAdapter : public QTextEdit
{
    Q_OBJECT
public:
    explicit TextEditAdapter(QWidget *parent = nullptr);
    explicit TextEditAdapter(const QString &text, QWidget *parent = nullptr);

signals:
    void focusGained();
    void focusLost();
    void resized();

protected:
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
};
