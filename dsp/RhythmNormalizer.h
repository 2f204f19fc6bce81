#pragma once

#include <QList>
#include <QString>
#include <QtGlobal>

#include "RhythmNormSample.h"

// Maps a stream of raw, non-negative metric values (typically band-power
// ratios in per cent) onto 0-100 between a lower and an upper reference level
// that follow the recent history, and smooths the result with an integer
// moving average.
//
// The lower level is the mean of the below-average values of the last
// historySizeLow raw values; the upper level the mean of the recent values
// above a threshold that leans towards a new peak. Both stay inside their
// bounds and the upper one always lies above the lower one.
//
// Values are entered one at a time with addValue(), or collected during a
// period with addPartialValue() and entered as their mean.
class RhythmNormalizer
{
public:
    RhythmNormalizer(float initialLow = 0, float initialTop = 100, float lowMin = 0,
                     float lowMax = 100, int historySizeLow = 1000, float topMin = 0,
                     float topMax = 100, int historySizeTop = 10, int historySize = 1000,
                     int averaging = 16, bool limitTo100 = true);

    // Resets levels, histories and partial values. The history starts as
    // alternating initialLow/initialTop values. Only the low 8 bits of
    // averaging are kept. A historySize <= 0 makes every addValue() return 0.
    void init(float initialLow = 0, float initialTop = 100, float lowMin = 0,
              float lowMax = 100, int historySizeLow = 1000, float topMin = 0,
              float topMax = 100, int historySizeTop = 10, int historySize = 1000,
              int averaging = 16, bool limitTo100 = true);

    // Enters one raw value (negative or not-a-number values count as 0; above
    // 100 counts as 100 while limited). Returns the smoothed normalised value,
    // an integer average; 0 when no history is kept.
    float addValue(float x, qint64 time);

    void addPartialValue(float x) { partialValues.append(x); }
    int partialValuesCount() const { return int(partialValues.size()); }
    void clearPartialValues() { partialValues.clear(); }
    // Enters the mean of the partial values and clears them; false (and
    // nothing changed) when there are none.
    bool addValueFromPartial(qint64 time);

    // A period without values: the last sample takes `time`, and once the
    // caller's gap time-out has passed (`expired`) its normalised value reads
    // 0. Levels and histories are left alone.
    void markGap(qint64 time, bool expired);

    // Normalised value of the last addValue() before smoothing.
    float getLastValue() const { return lastValue; }
    float getLow() const { return lowLevel; }
    float getTop() const { return topLevel; }
    // The raw value, levels, smoothed value and time of the last addValue().
    RhythmNormSample getLastSample() const { return lastSample; }
    int getHistorySize() const { return historySize; }
    int getHistorySizeLow() const { return historySizeLow; }
    int getHistorySizeTop() const { return historySizeTop; }
    bool isLimitedTo100() const { return limitTo100; }
    // Every normalised value (before smoothing) since the last init().
    QList<float> getHistoryOfValues() const { return normalizedHistory; }

    // Clamped to [1, 100000]; take effect with the next value.
    void setHistorySize(int size);
    void setHistorySizeLow(int size);
    void setHistorySizeTop(int size);
    void setLimitTo100(bool limit) { limitTo100 = limit; }
    void setName(const QString &name) { this->name = name; }

private:
    void updateLowLevel();
    void updateTopLevel(float value);
    float smooth(float normalized);

    RhythmNormSample lastSample;
    QList<float> history;
    QList<float> normalizedHistory;
    int historySize = 1000;
    int historySizeLow = 1000;
    int historySizeTop = 10;
    bool limitTo100 = true;
    float lastValue = 0;
    quint8 averaging = 16;
    QList<int> averagingWindow;
    float lowLevel = 0;
    float topLevel = 100;
    float lowMin = 0;
    float lowMax = 100;
    float topMin = 0;
    float topMax = 100;
    QList<float> partialValues;
    QString name;
};
