#pragma once

#include "ConnectionHelper.h"

#include <QPointer>
#include <QWidget>

class QPushButton;
class VXMainWindow;

// Minimise, maximise-or-restore and close buttons for a window drawn without
// the system's title bar. The maximise button shows the restore icon while
// the window is exactly maximised. With no window (or once it is gone) the
// buttons do nothing.
class WindowStateControlWidget : public QWidget
{
    Q_OBJECT
public:
    // The window is not owned.
    explicit WindowStateControlWidget(VXMainWindow *window, QWidget *parent = nullptr);

    QPushButton *minimizeButton() const { return minimize; }
    QPushButton *maximizeButton() const { return maximize; }
    QPushButton *closeButton() const { return close; }

private:
    void updateMaximizeIcon();

    QPushButton *minimize = nullptr;
    QPushButton *maximize = nullptr;
    QPushButton *close = nullptr;
    ConnectionHelper connections;
    QPointer<VXMainWindow> window;
};
