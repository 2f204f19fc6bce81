#pragma once

#include "ChannelDim.h"
#include "EDFInfo.h"
#include "EdfFileLayer.h"
#include "Montage.h"
#include "PatientInfo.h"

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QObject>
#include <QSharedPointer>
#include <QString>

// Reads one EDF(+) or BDF(+) file through the EDF file layer: header, patient
// fields, a file montage of one channel per signal, every annotation, and
// sample blocks. Samples of the program's own files come back negated, which
// undoes the sign its writers store, so callers see them as they were
// acquired; files of other writers are read in their own polarity
// (RecordPolarity tells which is which).
//
// The layer admits one open handle per path: share readers through
// EDFReaderDepo. A reader is opened once; after close() it is spent (a fresh
// reader opens the file anew) and every read reports that it is closed.
// GUI thread only.
class EDFReader : public QObject
{
    Q_OBJECT
public:
    explicit EDFReader(const QString &path, QObject *parent = nullptr);
    EDFReader();
    ~EDFReader() override;

    // Opens the file unless already open; a reader whose open failed tries
    // again on the next call, a closed one does not.
    bool open();
    // True when an open file was closed without error. Frees the read buffer
    // and the annotations.
    bool close();
    bool isFileOpened() const { return m_state == State::Open; }
    bool isClosed() const { return m_state == State::Closed; }
    // The open file stores its samples negated (the program's record files);
    // its reads negate them back.
    bool storesNegated() const { return m_negated; }
    // The technician subfield (empty for "X"), and the file's annotation
    // signals: their number (0 for plain EDF and BDF) and the bytes of the
    // largest in a data record.
    QString technician() const { return m_technician; }
    int annotationSignalCount() const { return m_annotationSignals; }
    int annotationSignalBytes() const { return m_annotationSignalBytes; }
    // Why the last open() failed, for a message naming the file ("no such
    // file", "the file is not EDF(+) or BDF(+) compliant: ..."); empty when
    // it did not fail.
    QString errorText() const { return m_errorText; }

    // `count` samples of a signal from sample `start`, in its physical unit.
    // Samples past the end of the signal, a channel beyond the last and a
    // failed layer read give zeros; a reader that is not open gives an empty list.
    QList<float> getChannelDataFloat(uint channel, qint64 start, qint64 count);
    QList<double> getChannelData(uint channel, qint64 start, qint64 count);
    // Into out[0 .. count - 1]. 0, -1 when the layer failed, -2 when the
    // reader is not open or the channel does not exist.
    int getChannelBuffData(uint channel, qint64 start, qint64 count, double *out);
    // The same, narrowed to float as getChannelDataFloat() does.
    int getChannelBuffData(uint channel, qint64 start, qint64 count, float *out);
    // Every channel, channel i at out + i * count; stops at the first failure.
    int getBuffData(uint start, qint64 count, double *out);

    // The 16-byte label of signal i with its trailing spaces; empty when none.
    QString getChannelName(int i) const;
    // Trimmed labels, one per signal.
    QList<QString> getChannelNames() const;
    QSharedPointer<Montage> getFileMontage() const { return m_montage; }

    // Onsets and durations in units of 100 ns, in file order.
    void getAnnotationList(QList<edf_annotation_struct> &out) const { out = m_annotations; }
    qsizetype annotationCount() const { return m_annotations.size(); }
    // Onset in ms -> text; an onset already taken moves on by 1 ms until free.
    QMap<qint64, QString> getAnnotations() const;

    QString infoFull() const;
    QString infoShort() const;
    PatientInfo patientInfo() const { return m_patient; }

    static EDFInfo fileInfo(const QString &path);
    static QString timeToText(double seconds, bool withMilliseconds = false);

    int channelAmount() const { return m_channelCount; }
    // Hz, in double precision: positions are computed from it.
    double samplingRate() const { return m_samplingRate; }
    // Whole seconds.
    double getSeconds() const { return m_duration; }
    // Samples of signal 0.
    qint64 lengthSamples() const { return m_lengthSamples; }
    // Samples of signal i (signals of one file may have different rates); 0
    // for a signal that does not exist.
    qint64 lengthSamples(int i) const { return m_signalLengths.value(i, 0); }
    // Samples of signal 0 per data record, and the record's duration in
    // units of 100 ns: the rate exactly, where samplingRate() rounds.
    qint64 samplesPerRecord() const { return m_samplesPerRecord; }
    qint64 recordDuration() const { return m_recordDuration; }
    // The physical dimension (unit) of signal 0, and of signal i ("uV",
    // "mV", ...; empty for a signal that does not exist or names none).
    QString dimension() const { return m_unit; }
    QString dimension(int i) const { return m_units.value(i); }
    // Each signal as its header describes it: trimmed label and unit,
    // physical and digital range, prefilters; exact ranges.
    QList<ChannelDim> channelDims() const { return m_channelDims; }
    // Where the data records lie and how to decode them, for reading the file
    // on another thread (edf_decode_signal); false when the file is not open.
    bool recordLayout(edf_record_layout_struct *layout) const;
    QDateTime startDate() const { return m_start; }
    // Filter name (two letters) -> Hz, from signal 0's prefilter text.
    QMap<QString, float> getFilters() const { return m_prefilters; }
    QString getPath() const { return m_path; }
    void setPath(const QString &path) { m_path = path; }
    // True when the open file ends before its last declared record (its
    // writer died): only its complete records are read, and open() said so.
    bool isFileCut() const { return m_cut; }
    // The data records the header counts (-1 when it does not count them)
    // and those the file holds whole, which are read. A file that holds
    // fewer than its header counts was cut short after it was written.
    qint64 declaredRecords() const { return m_declaredRecords; }
    qint64 dataRecords() const { return m_dataRecords; }
    // What a user is told of a file that holds fewer data records than its
    // header counts ("it was cut short: it holds 2 of the 120 data records
    // its header counts"); empty for one that holds them all.
    QString shortfallText() const;

    // Decodes an EDF+ birth date, "05 mar 1980" or "5.3.1980", into the three
    // fields; other texts leave them as they are.
    static void parseBirthDate(const QString &text, int &day, int &month, int &year);
    // Signal prefilter text "BS:50.0Hz HP:0.5Hz" -> {BS: 50, HP: 0.5}.
    static QMap<QString, float> parsePrefilters(const QString &text);

protected:
    bool internalOpen();
    bool takeCurrentAnnotations();

private:
    enum class State { NotOpened, Open, Closed };

    template <typename T>
    QList<T> readChannel(uint channel, qint64 start, qint64 count);
    // Reads into out (negated when the file stores it so); the part past the end of the signal becomes 0.
    template <typename T>
    int readInto(uint channel, qint64 start, qint64 count, T *out);
    void readPatientFields(const edf_file_info_struct &info);
    bool reportIfNotOpen(const char *operation) const;

    QString m_path;
    int m_layerResult = 0;
    int m_handle = -1;
    State m_state = State::NotOpened;
    int m_channelCount = 0;
    double m_samplingRate = 0;
    double m_duration = 0;
    qint64 m_samplesPerRecord = 0;
    qint64 m_recordDuration = 0;
    qint64 m_lengthSamples = 0;
    QList<qint64> m_signalLengths;
    QString m_errorText;
    QString m_unit;
    QList<QString> m_units;
    QDateTime m_start;
    PatientInfo m_patient;
    QMap<QString, float> m_prefilters;
    QList<ChannelDim> m_channelDims;
    QSharedPointer<Montage> m_montage;
    QList<edf_annotation_struct> m_annotations;
    QList<double> m_readBuffer; // one chunk of a float read
    bool m_cut = false;
    qint64 m_declaredRecords = 0;
    qint64 m_dataRecords = 0;
    bool m_negated = true;
    QString m_technician;
    int m_annotationSignals = 0;
    int m_annotationSignalBytes = 0;
};
