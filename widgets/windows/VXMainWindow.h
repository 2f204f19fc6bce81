#pragma once

#include <QMainWindow>

// A main window that reports its window-state changes, its closing and its
// resizing as signals. As the application's last window it tears down the
// application-wide bindings when destroyed: every connection kept by
// ConnectionHelper::Global() and every theme binding of StyleHelper.
//
// Change events are handled here alone; none reaches the base window.
class VXMainWindow : public QMainWindow
{
    Q_OBJECT
public:
    explicit VXMainWindow(QWidget *parent = nullptr);
    ~VXMainWindow() override;

signals:
    // With the state before the change.
    void windowStateChanged(Qt::WindowStates state);
    // The window closes after it; nobody can keep it open.
    void closing();
    void resized();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;
};
