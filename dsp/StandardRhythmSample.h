#pragma once

#include <QtGlobal>

// The rhythm shares of one montage channel for one data packet, as handed to
// the metric algorithms. Shares are in per cent; -1 = not computed.
struct StandardRhythmSample
{
    float alpha = -1;
    float beta = -1;
    float gamma = -1;
    float delta = -1;
    float theta = -1;
    float totalRoot = -1; // square root of the total spectral amplitude
    qint64 time = 0;      // time stamp of the packet
};
