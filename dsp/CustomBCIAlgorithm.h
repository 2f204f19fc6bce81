#pragma once

#include <QList>
#include <QMap>
#include <QObject>
#include <QString>

#include "StandardRhythmSample.h"

// Base of the pluggable metric algorithms. An algorithm declares the kind of
// data it consumes, is fed that data once per packet through the matching
// process* entry point, and yields one result. The entry points dispatch by
// data type, check the signal quality of the selected channels, and always
// store the value they return as result(): 0 when the algorithm was not run.
class CustomBCIAlgorithm : public QObject
{
    Q_OBJECT
public:
    enum CustomBCIAlgorithm_DataType {
        DataType_Data = 0,     // filtered samples, one list per channel
        DataType_Spectrum = 1, // amplitude spectra, one per channel
        DataType_Rhythms = 2,  // rhythm shares, one sample per channel
        DataType_Results = 3,  // results of the other algorithms by name
        DataType_None = 4,     // fed nothing; its result() is read directly
    };
    Q_ENUM(CustomBCIAlgorithm_DataType)

    explicit CustomBCIAlgorithm(QObject *parent);

    // The key of the algorithm's result and of its removal.
    virtual QString name() = 0;
    virtual CustomBCIAlgorithm_DataType dataType() = 0;
    virtual void updateChannelInfo(const QList<QString> &channelNames);
    virtual double result();

    // quality: per montage channel, 0-100.
    double processData(QList<QList<float>> &data, const QList<int> &quality);
    // frequencyStep: bin width of the spectra in Hz.
    double processSpectrumData(QList<QList<float>> &spectra, float frequencyStep,
                               const QList<int> &quality);
    double processRhythms(QList<StandardRhythmSample> &rhythms, const QList<int> &quality);
    double processResults(QMap<QString, double> &results);

    bool visibleToControl() const { return m_visibleToControl; }
    void setVisibleToControl(bool visible) { m_visibleToControl = visible; }
    // Range of the result for display.
    void setMinMax(double min, double max);
    double minimum() const { return m_min; }
    double maximum() const { return m_max; }

protected:
    virtual double internalProcessData(QList<QList<float>> &data);
    // goodChannels: the selected channels with good signal, in selection order.
    virtual double internalProcessSpectrum(QList<QList<float>> &spectra, float frequencyStep,
                                           QList<int> goodChannels);
    virtual double internalProcessRhythms(QList<StandardRhythmSample> &rhythms);
    virtual double internalProcessResults(QMap<QString, double> &results);
    virtual double setResult(double value);

    // True when no quality or no selection is known, else when at least one
    // selected channel has quality above 50; those channels go to goodChannels
    // (left alone in the first case).
    bool isQualityGood(const QList<int> &quality, QList<int> *goodChannels = nullptr) const;

    QList<QString> channelNames;
    QList<int> selectedChannels; // channels the algorithm relies on, filled by it

private:
    bool m_visibleToControl = true;
    double m_max = -1;
    double m_min = 0;
    double lastResult = 0;
};
