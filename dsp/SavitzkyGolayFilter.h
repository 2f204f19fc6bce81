#pragma once

#include "AbstractFilter.h"

// Moving average over the last `window` inputs (fewer while it fills), with an
// optional absolute value of each input. A window of 1 or less passes samples
// through. Reset forgets the collected inputs.
class SavitzkyGolayFilter : public AbstractFilter
{
    Q_OBJECT
public:
    explicit SavitzkyGolayFilter(int window = 100, QObject *parent = nullptr);

    void useAbs(bool on) { m_absolute = on; }
    bool isAbs() const { return m_absolute; }
    int window() const { return m_window; }

    void Reset() override;

protected:
    float InternalProcess(float x) override;

private:
    int m_window;
    bool m_absolute = false;
    // Ring of the last inputs: m_count values from m_start, oldest first.
    QList<float> m_history;
    qsizetype m_start = 0;
    qsizetype m_count = 0;
};
