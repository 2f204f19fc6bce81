#pragma once

#include "RhythmNormSample.h"

#include <QList>
#include <QMap>
#include <QMetaType>
#include <QString>

// The outcome of processing one data packet.
struct VorbexDataResult
{
    QList<QList<float>> data;            // processed samples, one list per channel, µV
    QList<int> quality;                  // per channel, 0-100
    bool hasSpectrum = false;            // a new spectrum was computed for this packet
    QList<QList<float>> spectrum;        // one amplitude spectrum per channel
    bool hasRhythms = false;
    QList<QMap<QString, float>> rhythms; // per channel: rhythm name -> value
    bool hasMeditation = false;
    RhythmNormSample meditation;
    bool hasConcentration = false;
    RhythmNormSample concentration;

    VorbexDataResult() = default;
};

Q_DECLARE_METATYPE(VorbexDataResult)
