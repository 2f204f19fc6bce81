#include "TerminationSignal.h"

#include <QDebug>
#include <QSocketNotifier>
#include <QWidget>

#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

namespace {

// The pipe from the handler to the event loop: [0] read, [1] written.
int terminationPipe[2] = {-1, -1};

extern "C" void onTermination(int)
{
    const int saved = errno;
    const char byte = 1;
    // Full, it already holds a byte that closes the window.
    [[maybe_unused]] const ssize_t wrote = ::write(terminationPipe[1], &byte, 1);
    errno = saved;
}

} // namespace

TerminationSignal::TerminationSignal(QObject *parent) : QObject(parent)
{
    if (terminationPipe[0] >= 0 || ::pipe2(terminationPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        qWarning() << "SIGTERM ends the program at once: no pipe for it";
        return;
    }
    m_notifier = new QSocketNotifier(terminationPipe[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &TerminationSignal::onSignal);
    struct sigaction action{};
    action.sa_handler = onTermination;
    sigemptyset(&action.sa_mask);
    // System calls of the other threads (a transfer's reads and writes) go
    // on as if nothing came.
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &action, &m_previous);
}

TerminationSignal::~TerminationSignal()
{
    if (!m_notifier)
        return;
    ::sigaction(SIGTERM, &m_previous, nullptr);
    delete m_notifier;
    ::close(terminationPipe[0]);
    ::close(terminationPipe[1]);
    terminationPipe[0] = terminationPipe[1] = -1;
}

void TerminationSignal::closes(QWidget *window)
{
    m_window = window;
}

void TerminationSignal::onSignal()
{
    char bytes[64];
    while (::read(terminationPipe[0], bytes, sizeof bytes) > 0) {
    }
    emit received();
    // As the window's close button: the window asks its own check, ends
    // what runs and the program's loop.
    if (m_window)
        m_window->close();
}
