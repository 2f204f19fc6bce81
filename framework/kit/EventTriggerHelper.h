#pragma once

#include <QList>
#include <QObject>

// Turns a stream of measurements into an on/off state with hysteresis by
// persistence: it switches on when the last N values (clamped to
// [valueMin, valueMax]) are all at or above the threshold, off when all are
// below it; a mixed window keeps the state.
class EventTriggerHelper : public QObject
{
    Q_OBJECT
public:
    // An accumulatorSize below 1 is taken as 1.
    explicit EventTriggerHelper(double threshold = 50, int accumulatorSize = 3, double valueMin = 0,
                                double valueMax = 100, QObject *parent = nullptr);

    // The window, oldest first, each value already clamped.
    QList<double> values() const { return m_values; }
    bool isTriggered() const { return m_isTriggered; }

public slots:
    // Returns the state after the value has been taken in.
    bool addValue(double value);
    // Empties the window and switches off, announcing it in every case.
    void clear();
    // Forces the state, announcing it in every case.
    void setIsTriggered(bool activated);
    // Values already in the window keep their clamping.
    void setThreshold(double threshold);
    void setValueMin(double valueMin);
    void setValueMax(double valueMax);
    // A size of 0 or less is taken as 1; a longer window is cut at the next addValue().
    void setAccumulatorSize(int size);

signals:
    void triggered();
    void untriggered();
    void triggerChanged(bool triggered);

protected:
    // 1 when every value is at or above the threshold, -1 when every value is
    // below it, 0 otherwise (a NaN counts as neither).
    int triggerResult() const;

private:
    QList<double> m_values;
    int m_accumulatorSize = 3;
    double m_threshold = 50;
    double m_valueMin = 0;
    double m_valueMax = 100;
    bool m_isTriggered = false;
};
