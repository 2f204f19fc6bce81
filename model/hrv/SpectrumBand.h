#pragma once

#include <QPointF>
#include <QString>

// One HRV spectral band: its name ("VLF", "LF", "HF", "UHF" or "TP") and its
// limits in Hz, x the lower and y the upper; a frequency on either limit
// belongs to the band.
struct SpectrumBand
{
    QString name;
    QPointF range;

    bool operator==(const SpectrumBand &other) const = default;
};
