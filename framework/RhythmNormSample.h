#pragma once

#include <QtGlobal>

// One normalised value of a rhythm index (meditation, concentration).
struct RhythmNormSample
{
    float value = -1;       // raw value as entered, after clamping
    float low = -1;         // lower reference level used
    float top = -1;         // upper reference level used
    float normalized = -1;  // smoothed value, 0-100
    bool flag = false;
    qint64 time = 0;        // time stamp given with the value

    RhythmNormSample() = default;
};
