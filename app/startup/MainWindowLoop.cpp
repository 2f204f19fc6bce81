#include "MainWindowLoop.h"

#include "BaseDravisoneMainWindow.h"

#include <QCoreApplication>
#include <QEvent>
#include <QSplashScreen>
#include <QTimer>
#include <QWindow>

namespace {

// As long as the toolkit's own splash waits for a window that never shows.
constexpr int SplashLimitMs = 1000;

} // namespace

MainWindowLoop::MainWindowLoop(BaseDravisoneMainWindow *window, QObject *parent)
    : QObject(parent)
    , m_window(window)
{
    connect(window, &BaseDravisoneMainWindow::closing, this, [this] {
        m_closed = true;
        closeSplash();
        // exit(), not quit(): quit() first asks every window to close and
        // gives up when one refuses, a modal box for one.
        QCoreApplication::exit(0);
    });
}

MainWindowLoop::~MainWindowLoop() = default;

int MainWindowLoop::exec(QSplashScreen *splash)
{
    if (m_closed || !m_window || !m_window->isVisible()) {
        if (splash)
            splash->close();
        return 0;
    }
    if (splash && splash->isVisible()) {
        m_splash = splash;
        // Closed from the loop itself, not from a wait of its own before
        // it: no event of the start is handled outside the loop.
        m_handle = m_window->windowHandle();
        if (m_handle && m_handle->isExposed()) {
            closeSplash();
        } else {
            if (m_handle)
                m_handle->installEventFilter(this);
            QTimer::singleShot(SplashLimitMs, this, &MainWindowLoop::closeSplash);
        }
    }
    return QCoreApplication::exec();
}

bool MainWindowLoop::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_handle && event->type() == QEvent::Expose && m_handle->isExposed()) {
        m_handle->removeEventFilter(this);
        // After the window has handled its exposure, which paints it: the
        // screen goes from the splash straight to the painted window.
        QMetaObject::invokeMethod(this, &MainWindowLoop::closeSplash, Qt::QueuedConnection);
    }
    return QObject::eventFilter(watched, event);
}

void MainWindowLoop::closeSplash()
{
    if (m_handle)
        m_handle->removeEventFilter(this);
    if (m_splash)
        m_splash->close();
    m_splash = nullptr;
}
