#pragma once

#include <QMap>
#include <QString>

#include <optional>

// How one signal of a record file is described in its header.
struct ChannelDim
{
    QString label;
    double physicalMin = -2000; // in `unit`
    double physicalMax = 2000;
    QString unit = QStringLiteral("uV");
    // The stored samples' range: EDF+ allows -32768..32767, BDF+
    // -8388608..8388607.
    int digitalMin = -32768;
    int digitalMax = 32767;
    // A BDF+ signal spans at least -65536..65535 so that raw signals are not
    // clipped; an exact range is written as it is (a copy of another file's
    // signal, whose range and resolution it keeps).
    bool exactRange = false;
    // Filter name -> frequency in Hz, written as the signal's prefilter text.
    QMap<QString, float> prefilters;
    // The prefilter text as another file's header spells it: when set, it is
    // written as it is instead of the text of `prefilters`, so a copy of that
    // file keeps the header's own text.
    std::optional<QString> prefilterText;
    // The transducer field ("AgAgCl electrode"); empty in the program's records.
    QString transducer;

    ChannelDim() = default;
    explicit ChannelDim(const QString &label, const QMap<QString, float> &prefilters = {})
        : label(label), prefilters(prefilters)
    {
    }
};
