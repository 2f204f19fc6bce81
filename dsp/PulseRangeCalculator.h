#pragma once

#include "PulseRangeSample.h"

#include <QList>
#include <QObject>

class QTimer;

// Collects RR intervals and, once per period, turns the shortest and longest
// into the highest and lowest heart rate of that period.
class PulseRangeCalculator : public QObject
{
    Q_OBJECT
public:
    // Process-wide: adds 1 to every minimum and 50 to every maximum, for a
    // rough blood-pressure display.
    static inline bool bloodPressureMode = false;

    explicit PulseRangeCalculator(QObject *parent = nullptr);
    ~PulseRangeCalculator() override;

    // One RR interval in ms.
    void addValue(float rrMs);
    // (Re)starts the period timer: the running period restarts from now and
    // lasts seconds. 0 or fewer seconds stop the periods; the values stay.
    void start(int seconds);
    // The range of the values collected so far (time invalid); changes nothing.
    PulseRangeSample currentRange() const;
    // Empties the collected values and the history.
    void clear();
    // One entry per finished period, oldest first.
    QList<PulseRangeSample> history() const { return m_history; }

signals:
    // Once per period, after its history entry is appended.
    void pulseRangeCalculated(int min, int max);

private slots:
    void finishPeriod();

private:
    QList<float> m_values;
    QList<PulseRangeSample> m_history;
    QTimer *m_timer = nullptr;
};
