// Steps the benchmarks that open a record share.
#pragma once

#include "BaseDravisoneSettings.h"
#include "DravisoneSettings.h"
#include "PageCache.h"

#include <QFile>
#include <QString>

#include <cstdio>


// Gives the record a settings file of its own: with `filtered`, one that sets
// HPF 0.5, LPF 40 and BSF 50 Hz; otherwise none, so the peaks are detected.
// False (and why on stderr) when it cannot be written.
inline bool prepareRecordSettings(const QString &record, bool filtered)
{
    const QString settings = record + QStringLiteral(".settings");
    QFile::remove(settings);
    if (!filtered)
        return true;
    QFile file(settings);
    if (!file.open(QIODevice::WriteOnly)
        || file.write("<Experiment><HPF>0.5</HPF><LPF>40</LPF><BSF>50</BSF></Experiment>") < 0) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(settings));
        return false;
    }
    return true;
}

// The record's settings file holds R peaks (a first opening stored them).
inline bool settingsHoldPeaks(const QString &record)
{
    QFile file(record + QStringLiteral(".settings"));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray text = file.readAll();
    const qsizetype start = text.indexOf("<RRData>");
    return start >= 0 && text.indexOf("</RRData>") > start + 8;
}

// The application's settings in dataFolder (ending in "/"), the user's own
// left alone, without a device search at start.
inline void useApplicationSettingsIn(const QString &dataFolder)
{
    BaseDravisoneSettings::SettingsFilePath = dataFolder + QStringLiteral("Settings.xml");
    DravisoneSettings settings;
    settings.reload();
    settings.setStartDeviceSearchOnStartup(false);
}
