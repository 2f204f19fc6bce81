#pragma once

#include <QMap>
#include <QString>

// How one signal of a record file is described in its header.
struct ChannelDim
{
    QString label;
    double physicalMin = -2000; // in `unit`
    double physicalMax = 2000;
    QString unit = QStringLiteral("uV");
    // Filter name -> frequency in Hz, written as the signal's prefilter text.
    QMap<QString, float> prefilters;

    ChannelDim() = default;
    explicit ChannelDim(const QString &label, const QMap<QString, float> &prefilters = {})
        : label(label), prefilters(prefilters)
    {
    }
};
