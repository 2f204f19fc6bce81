#pragma once

#include "VorbexDataResult.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <utility>

class ZVDWriter;

// What one packet produced on its way through the hub: built by the
// pipeline, the analysis and the writers' step, and announced once the data
// mutex is released.
struct VorbexPacket
{
    VorbexDataResult result;
    QList<QList<float>> raw; // montage channels before filtering
    int keep = 0;            // history length in samples
    bool newSpectrum = false;
    // The quality after each channel of the spectrum step, one
    // newSignalQuality() each; empty while the spectra are off.
    QList<QList<int>> qualitySteps;
    // The band-power table row of this packet, column by column; written
    // with what fillZVDValues() receivers add.
    QPointer<ZVDWriter> bandPowerWriter;
    QList<std::pair<QString, QVariant>> bandPowerRow;
};
