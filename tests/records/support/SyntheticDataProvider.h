#pragma once

#include "GeneralDataProvider.h"

#include <functional>

namespace recordstest {

// A record computed on demand: any rate, channel count and length without
// holding a sample, so views can be tried on a day-long record. Sample k of
// channel c is value(c, k) (by default a 1 Hz sine of 500 uV, shifted per
// channel).
class SyntheticDataProvider : public GeneralDataProvider
{
    Q_OBJECT
public:
    SyntheticDataProvider(double rate, int channels, double seconds, QObject *parent = nullptr);

    std::function<float(int channel, qint64 sample)> value;
    QMap<double, QString> annotations;
    // Samples handed out so far, for checks that the view reads only a window.
    qint64 samplesRead = 0;

    bool isValid() const override { return true; }
    double getSamplingRate() const override { return m_rate; }
    double getDurationSeconds() const override { return m_seconds; }
    int getDurationSamples() const override;
    int getChannelCount() const override { return m_channels; }
    QList<QString> getChannelNames() const override;
    QList<QString> getChannelTypes() const override;
    QList<float> getSingleChannelDataSamples(uint channel, uint startSample, int endSample) override;
    QMap<double, QString> getMarkers() override { return annotations; }

private:
    double m_rate;
    int m_channels;
    double m_seconds;
};

} // namespace recordstest
