#pragma once

#include <QObject>
#include <QPointer>

class BaseDravisoneMainWindow;
class QSplashScreen;
class QWindow;

// The program's event loop for as long as its main window is open: the
// program ends when that window closes, whatever else runs at that moment.
//
// The toolkit alone does not promise that. Its quit on the last closed
// window is not armed before the application's loop runs, and a quit asked
// then reaches no loop, so a window closed while the start still handled
// events of its own (the splash waiting for the window to appear) left the
// loop to run afterwards with no window, for ever. A message box of the start
// or the splash still up kept the program alive as another window.
//
// Make it once the main window is shown, then exec() it.
// GUI thread only.
class MainWindowLoop : public QObject
{
    Q_OBJECT
public:
    explicit MainWindowLoop(BaseDravisoneMainWindow *window, QObject *parent = nullptr);
    ~MainWindowLoop() override;

    // Runs the application's loop until the main window closes, and closes
    // the splash (when given and shown) as soon as the window has appeared
    // on the screen and painted, at the latest after a second. Returns the
    // loop's code, or 0 at once when the window was closed already.
    int exec(QSplashScreen *splash = nullptr);

    bool windowClosed() const { return m_closed; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void closeSplash();

    QPointer<BaseDravisoneMainWindow> m_window;
    QPointer<QSplashScreen> m_splash;
    QPointer<QWindow> m_handle;
    bool m_closed = false;
};
