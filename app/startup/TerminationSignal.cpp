#include "TerminationSignal.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QDebug>
#include <QSocketNotifier>
#include <QWidget>

#include <atomic>
#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

namespace {

// The pipe from the handler to the event loop: [0] read, [1] written.
int terminationPipe[2] = {-1, -1};
std::atomic<bool> signalArrived{false};
static_assert(std::atomic<bool>::is_always_lock_free, "the handler may only touch a lock-free flag");

extern "C" void onTermination(int)
{
    const int saved = errno;
    signalArrived.store(true, std::memory_order_relaxed);
    const char byte = 1;
    // Full, it already holds a byte that closes the window.
    [[maybe_unused]] const ssize_t wrote = ::write(terminationPipe[1], &byte, 1);
    errno = saved;
}

} // namespace

QList<int> TerminationSignal::signalNumbers()
{
    return {SIGTERM, SIGINT, SIGHUP};
}

TerminationSignal::TerminationSignal(QObject *parent) : QObject(parent)
{
    if (terminationPipe[0] >= 0 || ::pipe2(terminationPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        qWarning() << "SIGTERM, SIGINT and SIGHUP end the program at once: no pipe for them";
        return;
    }
    m_active = true;
    signalArrived.store(false);
    struct sigaction action{};
    action.sa_handler = onTermination;
    // One handler runs at a time, whichever of the signals come together.
    sigemptyset(&action.sa_mask);
    for (const int number : signalNumbers())
        sigaddset(&action.sa_mask, number);
    // System calls of the other threads (a transfer's reads and writes) go
    // on as if nothing came.
    action.sa_flags = SA_RESTART;
    for (const int number : signalNumbers()) {
        struct sigaction before{};
        if (::sigaction(number, nullptr, &before) != 0 || before.sa_handler == SIG_IGN)
            continue;
        if (::sigaction(number, &action, &before) == 0)
            m_previous.append({number, before});
    }
}

TerminationSignal::~TerminationSignal()
{
    if (!m_active)
        return;
    for (const Previous &previous : std::as_const(m_previous)) {
        if (m_ignoredAfterwards) {
            struct sigaction ignored{};
            ignored.sa_handler = SIG_IGN;
            sigemptyset(&ignored.sa_mask);
            ::sigaction(previous.number, &ignored, nullptr);
        } else {
            ::sigaction(previous.number, &previous.action, nullptr);
        }
    }
    delete m_notifier;
    ::close(terminationPipe[0]);
    ::close(terminationPipe[1]);
    terminationPipe[0] = terminationPipe[1] = -1;
}

bool TerminationSignal::arrived() const
{
    return signalArrived.load(std::memory_order_relaxed);
}

void TerminationSignal::listen()
{
    if (m_active && !m_notifier && QCoreApplication::instance()) {
        // Owned by the application object, which in main() ends before this
        // object does: the notifier goes with the event loop it serves.
        m_notifier = new QSocketNotifier(terminationPipe[0], QSocketNotifier::Read, QCoreApplication::instance());
        connect(m_notifier, &QSocketNotifier::activated, this, &TerminationSignal::onSignal);
    }
}

void TerminationSignal::closes(QWidget *window)
{
    m_window = window;
    m_windowGiven = true;
    listen();
    // What came while the window was being made: it never shows.
    if (arrived() && m_window && m_window->isVisible())
        m_window->close();
}

void TerminationSignal::endStartBoxes()
{
    // Each box's own loop returns as after Escape; the start, back from
    // it, sees the signal and ends. Boxes that do not wait are left: the
    // start ends before anything else is shown.
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget *window : windows) {
        auto *box = qobject_cast<QDialog *>(window);
        if (box && box->isVisible() && box->isModal())
            box->reject();
    }
}

void TerminationSignal::onSignal()
{
    char bytes[64];
    while (::read(terminationPipe[0], bytes, sizeof bytes) > 0) {
    }
    emit received();
    if (!m_windowGiven) {
        endStartBoxes();
        return;
    }
    // As the window's close button: the window asks its own check, ends
    // what runs and the program's loop. Once closed, the window may be on
    // its way out, and the program's end goes on undisturbed.
    if (m_window && m_window->isVisible())
        m_window->close();
}
