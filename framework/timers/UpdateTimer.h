#pragma once

#include <QObject>

class QTimer;

// Debouncer: a burst of start() calls gives one update() signal once the
// burst has been quiet for `timeout` ms. A burst that goes on is still
// answered: from the maxUpdates-th start() on, the pending update is no longer
// postponed. update() always comes from the event loop, never from start().
// With maxUpdates below 2 nothing is ever armed; callers use 2 or more.
class UpdateTimer : public QObject
{
    Q_OBJECT
public:
    // timeout: quiet time in ms (at most 255); maxUpdates: start() calls
    // after which a pending update is no longer postponed.
    UpdateTimer(quint8 timeout, quint8 maxUpdates, QObject *parent = nullptr);

    // Drops a pending update (as cancel()) and uses the new quiet time.
    void setTimeout(quint8 ms);
    // Applies from the next start().
    void setMaxUpdates(quint8 n);

    void setInfoObject(QObject *object) { m_infoObject = object; }
    QObject *getInfoObject() const { return m_infoObject; }
    void setInfoValue(int value) { m_infoValue = value; }
    int getInfoValue() const { return m_infoValue; }

signals:
    void update();

public slots:
    void start();
    void cancel();

private slots:
    void timerTimeout();
    void restartTimer();

private:
    void init();

    QTimer *m_timer = nullptr;
    quint8 m_maxUpdates = 20;
    quint8 m_count = 0;
    quint8 m_timeout = 100;
    int m_infoValue = 0;
    QObject *m_infoObject = nullptr;
    // Counts every arming, cancel and update; a queued tick of an earlier
    // count is dropped.
    quint64 m_arming = 0;
};
