#pragma once

#include "EDFDataProvider.h"
#include "EDFWriter.h"
#include "Experiment.h"
#include "KavrolinthCommon.h"
#include "SettingsSaves.h"

#include <QFileInfo>
#include <QList>
#include <QString>

// Records with their analysis already stored, as the program leaves a record
// once it has been analysed: a flat one-channel EDF+ file and its settings
// file holding the peaks, segments, template and subject.
namespace kavtest {

struct AnalysedRecord
{
    QList<double> peaks; // ms
    QList<Segment> segments;
    KavrolinthCommon::ECGProcessingTemplate ecgTemplate = KavrolinthCommon::Human;
    QString name;
    QString comment;
    int seconds = 10;
    int rate = 100;
};

// Peaks `count` intervals apart, cycling through the pattern (ms).
inline QList<double> peaksOf(int count, const QList<int> &pattern)
{
    QList<double> peaks{0};
    for (int i = 0; i < count; ++i)
        peaks.append(peaks.last() + pattern.at(i % pattern.size()));
    return peaks;
}

// Writes the record at path and its analysis beside it; false on failure.
inline bool writeAnalysedRecord(const QString &path, const AnalysedRecord &record)
{
    {
        EDFWriter writer(path, {QStringLiteral("ECG")}, record.rate, {}, {5000.0});
        if (!writer.isFileOpen())
            return false;
        const QList<float> flat(qsizetype(record.seconds) * record.rate, 0.0f);
        if (!writer.writeData(QList<QList<float>>{flat}) || !writer.close())
            return false;
    }
    {
        Experiment experiment(path, true);
        if (!experiment.dataProvider()->isValid())
            return false;
        experiment.setRRData(QStringLiteral("0")); // no detection on the flat signal
        experiment.reload();
        experiment.setECGTemplate(record.ecgTemplate);
        experiment.setPatientName(record.name);
        experiment.setPatientComment(record.comment);
        experiment.setPeaks(record.peaks);
        experiment.segments = record.segments;
    } // written by the analysis when it goes
    // On the disk before the test looks at the file.
    SettingsSaves::settle(path + QStringLiteral(".settings"));
    return QFileInfo::exists(path + QStringLiteral(".settings"));
}

} // namespace kavtest
