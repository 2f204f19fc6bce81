#pragma once

#include <QList>
#include <QMap>
#include <QObject>
#include <QString>

#include <functional>

// The read side of one stored record as the analyses and record views see it.
//
// Positions are sample indexes from 0 at the start of the record; an end is
// an end, not a length (samples start .. end - 1 are delivered), and an end
// below 0 means to the end of the record. Samples in the channel's own unit;
// microvoltFactor takes them to microvolts, in which every view shows them.
class GeneralDataProvider : public QObject
{
    Q_OBJECT
public:
    explicit GeneralDataProvider(QObject *parent = nullptr);

    virtual bool isValid() const = 0;
    // Samples per second. Double, as every position computed from it: a
    // product of a rate and a time of a long record is a sample position
    // single precision would round by whole samples.
    virtual double getSamplingRate() const = 0;
    virtual double getDurationSeconds() const = 0;
    virtual int getDurationSamples() const = 0;
    virtual int getChannelCount() const = 0;
    virtual QList<QString> getChannelNames() const = 0;
    virtual QList<QString> getChannelTypes() const = 0;

    // Seconds become the samples at or before them (SampleTime::atOrBefore);
    // an end of 0 or below means to the end, a negative start gives nothing.
    virtual QList<float> getSingleChannelDataSeconds(uint channel, double startSeconds,
                                                     double endSeconds);
    // One list per channel.
    virtual QList<QList<float>> getDataSeconds(double startSeconds, double endSeconds);
    virtual QList<float> getSingleChannelDataSamples(uint channel, uint startSample,
                                                     int endSample) = 0;
    virtual QList<QList<float>> getDataSamples(uint startSample, int endSample);
    // Seconds from the start of the record -> marker text.
    virtual QMap<double, QString> getMarkers() = 0;
    // What the channel's samples are multiplied by to be microvolts: 1 here,
    // where samples are taken to be microvolts already.
    virtual double microvoltFactor(int channel) const;

    // Tests only: called on the reading thread before a provider of a record
    // file (or a reader of its own, RecordFileSamples) reads from the file,
    // so that a test can make the reads slow. Set while nothing reads.
    // Empty in the program.
    static inline std::function<void()> beforeFileRead;

protected:
    // The sample positions of a range given in seconds.
    uint startSampleAt(double seconds) const;
    int endSampleAt(double seconds) const;
};
