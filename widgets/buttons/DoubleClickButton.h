#pragma once

#include <QPushButton>

// A push button that reports double clicks of the left button. No double
// click, of any button, is passed on as a press, so it never clicks twice.
class DoubleClickButton : public QPushButton
{
    Q_OBJECT
public:
    DoubleClickButton(const QIcon &icon, const QString &text, QWidget *parent = nullptr);
    explicit DoubleClickButton(const QString &text, QWidget *parent = nullptr);
    explicit DoubleClickButton(QWidget *parent = nullptr);

signals:
    void doubleClicked();

protected:
    void mouseDoubleClickEvent(QMouseEvent *event) override;
};
