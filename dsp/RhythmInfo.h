#pragma once

#include <QString>

// Display description of one rhythm of one channel. Kept for callers that lay
// out rhythm readouts; the spectrum analyser itself does not use it.
struct RhythmInfo
{
    int channel = 0;
    int rhythm = 0;
    int firstBin = 0;
    int endBin = 0;
    QString name;
    float scale = 10;
};
