#pragma once

#include "GeneralDataProvider.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>

#include <memory>
#include <vector>

class EDFDataProvider;
class QFile;
struct edf_record_layout_struct;

// The samples an EDFDataProvider serves, for reading on another thread: made
// on the provider's thread from the file it reads now (the filtered copy
// while one is in place, else the record), which it opens through a handle
// of its own, then used on any one thread at a time. It decodes the file's
// data records itself (edf_decode_signal), without the file layer and the
// readers, which belong to the provider's thread; samples come as the
// provider gives them: negated back where the file stores them so, zeros
// past the end of a signal, never longer than the record.
//
// What it reads is the file as it was opened: a copy replaced or removed, or
// a record renamed or saved over meanwhile, changes nothing of it. Rate,
// duration, channels and markers are those of the provider at the making.
// Its descriptor is closed on the disposal thread (FileDisposal), wherever
// the reader goes: it may be the last of a copy removed meanwhile.
class RecordFileSamples : public GeneralDataProvider
{
    Q_OBJECT
public:
    explicit RecordFileSamples(EDFDataProvider &provider);
    ~RecordFileSamples() override;

    // False when the provider was not valid or its file could not be opened
    // (errorString() says why).
    bool isValid() const override { return m_valid; }
    // Why the file could not be opened, or why a read since gave zeros in
    // place of samples; empty while nothing failed.
    QString errorString() const { return m_error; }
    // The file the samples come from.
    QString path() const { return m_path; }

    double getSamplingRate() const override { return m_rate; }
    double getDurationSeconds() const override { return m_durationSeconds; }
    int getDurationSamples() const override { return m_durationSamples; }
    int getChannelCount() const override { return int(m_names.size()); }
    QList<QString> getChannelNames() const override { return m_names; }
    QList<QString> getChannelTypes() const override { return m_types; }
    QList<float> getSingleChannelDataSamples(uint channel, uint startSample, int endSample) override;
    QMap<double, QString> getMarkers() override { return m_markers; }

    // For a reader that reads one signal through the whole record, from a
    // disk that may be slow: only that signal's bytes of each data record
    // are read where much of the others' lies between, not whole records.
    // Before the first read.
    void readSpansOnly() { m_spansOnly = true; }
    double microvoltFactor(int channel) const override { return m_factors.value(channel, 1.0); }

private:
    // Data records first .. first + count - 1 into m_records, unless they are
    // there already; false when the file gave fewer.
    bool loadRecords(qint64 first, qint64 count);
    // Reads bytes into m_records at `at` from where the file stands.
    qint64 readRecords(qint64 at, qint64 bytes);
    // Keeps why the last read failed.
    void noteReadFailure();

    bool m_valid = false;
    QString m_error;
    QString m_path;
    int m_fd = -1;
    std::unique_ptr<QFile> m_file;
    std::unique_ptr<edf_record_layout_struct> m_layout;
    bool m_negated = true;
    bool m_spansOnly = false;
    // Samples of signal 0 that may be read: the shorter of the file and the record.
    qint64 m_length = 0;
    double m_rate = 0;
    double m_durationSeconds = 0;
    int m_durationSamples = 0;
    QList<QString> m_names;
    QList<QString> m_types;
    QList<double> m_factors;
    QMap<double, QString> m_markers;
    // The data records read last, as they lie in the file: the channels of
    // one stretch are asked for one after another.
    QByteArray m_records;
    qint64 m_firstRecord = -1;
    qint64 m_recordCount = 0;
    std::vector<double> m_decoded;
};
