#pragma once

#include <QList>
#include <QObject>

// Measures how often something happens (a repaint, a processed frame): each
// nextFrame() adds a time stamp from NClock's monotonic clock, and the rate
// in events per second is taken over the last `accumulator` intervals.
class FrameRateCounter : public QObject
{
    Q_OBJECT
    Q_PROPERTY(double frameRate READ getFrameRate WRITE setFrameRate NOTIFY frameRateChanged)
public:
    explicit FrameRateCounter(QObject *parent = nullptr);

    Q_INVOKABLE void nextFrame();
    // The rate goes back to 0; the time stamps stay.
    Q_INVOKABLE void restart();
    // Emits on every call.
    Q_INVOKABLE void setFrameRate(double rate);
    Q_INVOKABLE double getFrameRate() const { return frameRate; }

    // The number of intervals the rate is taken over, at least 1. A smaller
    // window takes effect at the next nextFrame().
    void setAccumulator(int intervals);

signals:
    void frameRateChanged(double value);

private:
    double frameRate = 0;
    QList<qint64> stamps;   // NClock::monotonicMs(), oldest first
    int accumulator = 10;
};
