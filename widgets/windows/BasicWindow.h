#pragma once

#include <QMainWindow>

class QCloseEvent;

// A plain main window that announces its close event. The window closes
// whatever a receiver does with the event.
class BasicWindow : public QMainWindow
{
    Q_OBJECT
public:
    explicit BasicWindow(QWidget *parent = nullptr);

signals:
    void closing(BasicWindow *sender, QCloseEvent *e);

protected:
    void closeEvent(QCloseEvent *event) override;
};
