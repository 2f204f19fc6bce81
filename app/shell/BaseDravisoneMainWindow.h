#pragma once

#include "GlobalConsoleTotalWidget.h"
#include "ModifiersAtPress.h"

#include <QMainWindow>
#include <QPointer>
#include <QRect>

#include <functional>
#include <optional>

class DravisoneModel;
class QCloseEvent;
class QKeyEvent;
class QShowEvent;

// What the main window does without its pages: title and size, full-screen
// mode (the FullScreen setting), the restart question after a language
// change, the close check, the window hot keys, the console window and a
// second device window. Key releases it does not take itself go out through
// keyPressed, which the live view listens to for its scale keys.
//
// Hot keys act on release, once per press however long the key is held:
// X11 sends a release with every repeat of a held key, and ModifiersAtPress
// tells those apart.
//
// One main window per process; GUI thread only.
class BaseDravisoneMainWindow : public QMainWindow
{
    Q_OBJECT
public:
    // Starts the program again after the language question; AppHelper::restart
    // when empty. A test installs its own so that nothing is started.
    static inline std::function<void()> restartApplication;

    explicit BaseDravisoneMainWindow(DravisoneModel *model, QWidget *parent = nullptr);
    ~BaseDravisoneMainWindow() override;

    // The newest main window; null before the first and after it is gone.
    static BaseDravisoneMainWindow *instance();

    DravisoneModel *model() const { return m_model; }
    // Null while none is open; both are deleted when they are closed.
    GlobalConsoleTotalWidget *consoleWindow() const { return m_console; }
    QWidget *deviceWindow() const { return m_deviceWindow; }

signals:
    // Once, at the first show.
    void startupShown();
    // The window has agreed to close.
    void closing();
    // A released key the window did not take, once per press. Connect
    // directly: a receiver that takes the key sets decline to true.
    void keyPressed(Qt::Key key, bool ctrl, bool alt, bool &decline);

protected:
    // Every key release that is not one of the window's hot keys, before
    // keyPressed goes out.
    virtual void handleKey(QKeyEvent *event);
    // False keeps the window open when the user closes it.
    virtual bool canClose();
    // The second device window for Ctrl+F1 (top-level, no parent), or null
    // for none. The base window owns what comes back.
    virtual QWidget *createDeviceWindow();

    void keyReleaseEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    // True when the key was one of the window's own.
    bool handleHotKey(int key, bool ctrl);
    void showConsole();
    void showDeviceWindow();
    void closeSideWindows();
    void applyFullScreen();
    void switchMaximised();
    void askLanguageRestart();

    DravisoneModel *m_model = nullptr;
    QPointer<GlobalConsoleTotalWidget> m_console;
    QPointer<QWidget> m_deviceWindow;
    bool m_shown = false;
    // Whoever lets Ctrl go a moment before F1 still pressed Ctrl+F1, and
    // holding it opens one window.
    ModifiersAtPress m_modifiersAtPress;
    // The normal-state geometry full-screen mode returns to.
    std::optional<QRect> m_normalGeometry;
};
