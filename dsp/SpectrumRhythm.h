#pragma once

#include <QString>

// A named frequency band of a spectrum, in Hz. The band holds the bins with
// from <= f < to, so a bin exactly on a shared edge belongs to the upper band.
struct SpectrumRhythm
{
    QString name;
    float from = 0;
    float to = 0;

    SpectrumRhythm() = default;
    SpectrumRhythm(QString name, float from, float to)
        : name(std::move(name)), from(from), to(to)
    {
    }
};
