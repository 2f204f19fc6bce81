#pragma once

#include "ChannelDim.h"
#include "PatientInfo.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QSharedPointer>
#include <QString>

#include <utility>

class Montage;
struct edf_annotation_struct;

// Writes one EDF+ file, or a BDF+ file when the path ends in ".bdf" (any
// case), through the EDF file layer. Blocks of float samples are gathered
// into 1-second data records; every sample is stored negated (the readers of
// the program's files negate back), except in a copy of another writer's file
// (keepHeaderOf), which keeps that file's polarity. Annotation positions count recorded time
// only, so a pause leaves no gap between data and annotations.
//
// Samples in the unit of each channel (uV by default), times in ms. One
// thread at a time: the one it was made on (a worker may write a file of its
// own). Close the writer when done: the destructor completes a file still open
// but drops the partly filled last record.
class EDFWriter : public QObject
{
    Q_OBJECT
public:
    EDFWriter();
    // Both open the file at once; isFileOpen() tells whether that worked.
    EDFWriter(const QString &path, QList<ChannelDim> channels, int sampleRate);
    // Each label gets a ChannelDim of -2000..2000 uV with the prefilter map;
    // a non-empty range list then sets symmetric ranges.
    EDFWriter(const QString &path, QList<QString> labels, int sampleRate,
              QMap<QString, float> prefilters, QList<double> ranges);
    // Closes a file still open, without its remainder and without signals.
    ~EDFWriter() override;

    // Creates the folder and opens the file; true when the layer gave a
    // handle. An open writer stays as it is.
    bool open();
    // Pushes labels, units, ranges, prefilters and rate of signals 0..n-1 to
    // the header; only effective before the first record.
    void initCurrentFile(int n);

    // Blocks of any length: each complete second is written as one record and
    // the rest kept for the next call. False when the block was refused (wrong
    // shape, no open file) or a record could not be written; after a failed
    // record the writer drops all further data.
    bool writeData(const QList<QList<float>> &channels);
    // Channel-major: size / channel count samples per channel.
    bool writeData(const QList<float> &block);
    // Channel-major: n samples per channel.
    bool writeData(int n, const float *data);

    // The bytes the file holds for n samples of a channel given as writeData
    // takes them (codes of the file's sample width, 2n or 3n bytes): what a
    // read of them gives, without reading the file. Only once the first
    // record is written, since the header fixes the scaling; false before.
    bool encodeSamples(int channel, int n, const float *samples, unsigned char *out) const;

    // posMs < 0 means the current recording position. Returns the position used.
    int addAnnotation(const QString &text, int posMs = -1, int durMs = 0);
    // At the current recording position with a 0.1 ms duration; {false, 0}
    // before any start time.
    std::pair<bool, qint64> addAnnotationR(const QString &text);
    // An annotation read from another file, kept as it was: onset (to 0.1 ms),
    // duration or the lack of one, and text. False when the writer refused it.
    bool copyAnnotation(const edf_annotation_struct &annotation);

    // While paused the recording position stays where the pause began.
    void pauseRecord();
    void continueRecord();
    // On NClock::monotonicMs(); the recording position counts from it.
    void takeStartTime(qint64 ms);
    void resetStartTime();

    // Written to the header at once when the file is open; the header cannot
    // change any more once the first record is written.
    void setPatientInfo(const PatientInfo &info);
    QString getPatientName() const { return m_patient.patientName; }

    // With writeRemainder the partly filled record is completed with zeros and
    // written, and the zeros are marked with the annotation "Padding, not
    // recorded" from the end of the last sample to the end of the file. A file closed before its first record gets one record of zeros
    // (no reader opens a file without records). True when the file was
    // completed, no record write ever failed and every annotation was written;
    // annotations that found no room are reported with their count.
    bool close(bool writeRemainder = true);
    // Writes the remainder record and starts counting seconds anew.
    void clearShift();

    // For a copy of another file: its technician subfield, its annotation
    // signals (number and bytes each; none becomes one, since the copy is
    // EDF+) and whether its samples are stored negated. The program's own
    // files name no technician, carry two annotation signals of 240 bytes and
    // store negated samples, which is how their readers tell them from other
    // writers' files (RecordPolarity). Before the first record; false when
    // the layer refused a value.
    bool keepHeaderOf(const QString &technician, int annotationSignals, int annotationSignalBytes,
                      bool storesNegated);
    bool storesNegated() const { return m_storesNegated; }

    // Records of sampleRate samples per channel last one second unless set
    // here (units of 100 ns), before the first record: a copy of a record
    // written at 100 samples per 0.3 s keeps its 333.33 Hz. False when the
    // file is not open, its first record is written or the layer refuses it.
    bool setRecordDuration(qint64 units);

    // Seconds written by writeData in complete records.
    float getDurationSeconds() const;
    QString path() const { return m_path; }
    void setPath(const QString &path) { m_path = path; }
    bool isFileOpen() const { return m_open; }
    // True once a record could not be written (disk full, file gone).
    bool hasWriteFailed() const { return m_writeFailed; }
    // Why, in the system's words ("No space left on device"); empty while
    // no write failed.
    QString writeErrorText() const { return m_writeError; }

    // Sets the rate (samples per channel and record) and channel count of the
    // record buffer, which starts empty again. Refused (false) once the file
    // is open: its header already fixes both.
    bool setInternalBuffSize(int sampleRate, unsigned channels);
    // Channel i spans -ranges[i] .. ranges[i].
    void setChannelPhysicalDimensions(const QList<double> &ranges);
    void setChannelPhysicalDimensions(const QList<std::pair<double, double>> &ranges);

    static bool isFilenameBDF(const QString &path);
    // One entry of a prefilter text: "LP2:35.0Hz".
    static QString prefilterEntry(const QString &name, float hz);

signals:
    void recordStarted(const QString &path);
    void recordDurationChanged(int seconds);
    void recordStopped(const QString &path);

protected:
    void initFromChannels();
    // "KEY:value.0Hz " per entry in key order, Latin-1; "0" for an empty map.
    static QByteArray prefilterHeader(const QMap<QString, float> &prefilters);
    // The channel's own prefilter text when it has one (as it is), else the map's.
    static QByteArray prefilterHeader(const ChannelDim &channel);
    // Copies `count` samples of each channel, starting at `first` within
    // each channel's `stride` values, negated, behind the fill of the record buffer.
    void fillOutPutBuffer(int stride, const float *data, int count, int first);
    // Zero-fills the pending record, writes it and marks the zeros (nothing
    // when no sample is pending); fill and seconds stay.
    bool writeRemainderToFile();
    void writePatientInfo();
    void setChannelLabels(const QList<QString> &labels);
    void setChannelLabels(const QSharedPointer<Montage> &montage);

private:
    bool writeRecord();
    void reportWriteFailure(int code);
    // To the debug output and the application console.
    static void report(const QString &text);
    qint64 recordingPosition() const;

    QString m_path;
    QList<ChannelDim> m_channels;
    QList<QString> m_labels;
    int m_sampleRate = 0;
    int m_channelCount = 0;
    bool m_bdf = false;
    int m_handle = -1;
    bool m_open = false;
    bool m_writeFailed = false;
    QString m_writeError;
    QList<double> m_buffer; // channel-major: channel i at i * rate
    int m_fill = 0;
    int m_secondsWritten = 0; // complete records
    qint64 m_recordUnits = 10000000; // duration of a record, 100 ns
    qint64 m_startTime = 0;     // NClock::monotonicMs(); 0 = none
    qint64 m_recordedTime = 0;  // ms before the last pause
    bool m_paused = false;
    qint64 m_lastRelative = 0;  // ms
    PatientInfo m_patient;
    // What the program's own files carry (see keepHeaderOf).
    QString m_technician;
    int m_annotationSignals = 2;
    // Each annotation signal holds two annotations of the longest text (and the
    // record's time keeping), so the burst of annotations at the start of a
    // recording is on disk within its first records.
    int m_annotationSignalBytes = 240;
    bool m_storesNegated = true;
};
