// When a window of a benchmark is first painted.
#pragma once

#include <QElapsedTimer>
#include <QEvent>
#include <QObject>

// Installed on a widget, notes in *at the seconds of `clock` at its first
// paint; *at starts below 0.
class FirstPaint : public QObject
{
public:
    FirstPaint(const QElapsedTimer &clock, double *at) : m_clock(clock), m_at(at) {}
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && *m_at < 0)
            *m_at = m_clock.nsecsElapsed() / 1e9;
        return false;
    }

private:
    const QElapsedTimer &m_clock;
    double *m_at;
};
