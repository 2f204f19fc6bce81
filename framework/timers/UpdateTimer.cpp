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
        // The tick reaches timerTimeout() through the event queue, so that
        // update() is emitted from the event loop even when the tick and a
        // start() meet. It carries the arming it belongs to: a cancel() or a
        // re-arming start() in between makes it stale.
        connect(m_timer, &QTimer::timeout, this, [this] {
            const quint64 arming = m_arming;
            QMetaObject::invokeMethod(
                this,
                [this, arming] {
                    if (arming == m_arming)
                        timerTimeout();
                },
                Qt::QueuedConnection);
        });
    }
    m_timer->stop();
    ++m_arming;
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
    ++m_arming;
    m_count = 0;
}

void UpdateTimer::timerTimeout()
{
    m_timer->stop();
    ++m_arming; // further ticks of this arming, already queued, are spent
    m_count = 0;
    emit update();
}

void UpdateTimer::restartTimer()
{
    m_timer->stop();
    ++m_arming;
    m_timer->start();
}
