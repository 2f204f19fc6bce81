#include "UpdateTimer.h"

#include <QTimer>

UpdateTimer::UpdateTimer(quint8 timeout, quint8 maxUpdates, QObject *parent)
    : QObject(parent)
    , m_maxUpdates(maxUpdates)
    , m_timeout(timeout)
{
    init();
}

void UpdateTimer::init()
{
    if (!m_timer) {
        m_timer = new QTimer(this);
        // Queued, so that update() is emitted from the event loop even when
        // the tick and a start() meet.
        connect(m_timer, &QTimer::timeout, this, &UpdateTimer::timerTimeout, Qt::QueuedConnection);
    }
    m_timer->stop();
    m_count = 0;
    m_timer->setInterval(m_timeout);
}

void UpdateTimer::setTimeout(quint8 ms)
{
    m_timeout = ms;
    init();
}

void UpdateTimer::setMaxUpdates(quint8 n)
{
    m_maxUpdates = n;
}

void UpdateTimer::start()
{
    ++m_count; // wraps from 255 to 0 by design
    if (m_count < m_maxUpdates)
        restartTimer();
}

void UpdateTimer::cancel()
{
    m_timer->stop();
    m_count = 0;
}

void UpdateTimer::timerTimeout()
{
    // A tick already queued before a cancel() must not become an update.
    if (!m_timer->isActive())
        return;
    m_timer->stop();
    m_count = 0;
    emit update();
}

void UpdateTimer::restartTimer()
{
    m_timer->stop();
    m_timer->start();
}
