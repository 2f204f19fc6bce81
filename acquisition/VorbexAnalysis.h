#pragma once

#include "RhythmNormSample.h"
#include "StandardRhythmSample.h"
#include "TimestampedData.h"

#include <QList>
#include <QMap>
#include <QString>

class CustomBCIAlgorithm;
class SpectrumAnalyzer;
class VorbexCore;
struct MetaIndex;
struct VorbexPacket;

// The hub's analysis of the montage channels: per-channel spectra with the
// shares of the five rhythms, signal quality from a spectrum's power, the
// meditation and concentration indexes fed by good channels only, the custom
// algorithms by data type, the band-power table row of each spectrum and what
// grab mode collects for a client that polls.
//
// Runs after the data mutex is released (the analysers announce their
// spectra); the spectra kept for grabSpectrumData() are the one part the
// mutex guards.
class VorbexAnalysis
{
public:
    explicit VorbexAnalysis(VorbexCore &hub);
    ~VorbexAnalysis();
    Q_DISABLE_COPY_MOVE(VorbexAnalysis)

    bool startSpectrumCalculation(float windowSeconds, float stepSeconds, float hanningPercent);
    QList<QList<float>> lastSpectra() const;
    MetaIndex *metaIndex(int index) const;
    bool startMetaIndexMetering(int index, QList<int> channels, float initialLow, float initialTop, float lowMin,
                                float lowMax, float topMin, float topMax, int history, int lowHistory,
                                int topHistory, int averaging, bool limitTo100);
    void addCustomBCIAlgorithm(CustomBCIAlgorithm *algorithm);
    bool removeCustomBCIAlgorithm(const QString &name);
    void clearCustomBCIAlgorithms();
    // After a rebuild: one quality per device channel, the spectra kept so
    // far dropped, the algorithms told the montage channel names.
    void resetForMontage(int deviceChannels, const QList<QString> &channelNames);
    void setMeditationRange(float low, float high);
    void setConcentrationRange(float low, float high);

    // The analysis step of a packet: custom algorithms, then, while every
    // montage channel has an analyser, spectra, quality, rhythms, meta
    // indexes and the band-power row.
    void analysePacket(VorbexPacket &packet);
    // Writes the packet's band-power row with what receivers add.
    void writeBandPowerRow(const VorbexPacket &packet);
    static int signalQualityFromPower(float power);

    VorbexCore &hub;
    QList<SpectrumAnalyzer *> spectrumAnalyzers; // children of the hub
    float spectrumFrequencyStep = 0;
    float spectrumWindowSeconds = 0;
    float spectrumStepSeconds = 0;
    float spectrumHanningPercent = 0;
    QList<int> signalQuality;                    // 0..100 per device channel
    QList<StandardRhythmSample> lastStandardRhythms;
    QList<QList<StandardRhythmSample>> grabRhythmsBuffer;
    QList<TimestampedData> spectrumHistory;      // grab mode; under the data mutex
    QList<MetaIndex *> metaIndexes;              // owned, one per MetaIndexes key
    QList<CustomBCIAlgorithm *> customAlgorithms; // not owned
    QMap<QString, double> customAlgorithmResults;
    double meditationLow = 8;
    double meditationHigh = 14;
    double concentrationLow = 14;
    double concentrationHigh = 35;
    bool customMeditationRange = false;
    bool customConcentrationRange = false;

private:
    StandardRhythmSample takeSpectrum(int i, SpectrumAnalyzer *analyzer, qint64 now);
    // `now` dates the indexes' samples; `steady` (NClock::monotonicMs())
    // times their gaps.
    void completeMetaIndexes(qint64 now, qint64 steady, int keep);
    void fillBandPowerRow(VorbexPacket &packet, const QList<StandardRhythmSample> &samples,
                          const QList<int> &channels, qint64 now);
};
