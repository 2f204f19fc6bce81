#pragma once

#include "RecordTimeline.h"
#include "VorbexLogItem.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <deque>
#include <functional>
#include <optional>

class EDFWriter;
class TextDataFile;
class VorbexCore;
class ZVDWriter;
struct VorbexPacket;

// The hub's records: a group of files sharing one base path, the filtered
// ".edf" always, the unfiltered ".raw.bdf", the band-power ".zvd" and the
// text ".tdf" by switch, the ".log" of events and annotations, and files
// callers add. The pipeline hands the recorder every packet unless the
// record is paused.
//
// A record keeps the time of the clock it started with (RecordTimeline): a
// stretch for which the device delivered nothing (the window's thread held
// up past what the device keeps, a stalled device, a lost link) is written
// at its place as zeros marked "Not recorded <length>" (an annotation over
// the stretch, and a log line), so every mark after it lies at its true
// time; samples that come late take their place in order. Only the user's
// pause leaves its time out. Long stretches are written a slice at a time
// from the event loop, the packets behind them waiting their turn.
//
// Failures are never silent: a record does not start without its ".edf"
// (recordWriterFailed() says why), and a writer, a log or an added file that
// fails later is reported the same way, while the record goes on with the
// rest; a failed writer's file stays one of the record's files.
//
// Log lines are "time TAB key TAB value CR LF" in UTF-8; items that come while
// no record is open are kept for a record starting within 5 s.
//
// Every interval is measured on NClock's monotonic clock, so a change of the
// system's date and time, forward or back, during a recording or a pause,
// changes neither the samples written nor where the marks lie. The date and
// time the record started at dates its header, its name and its log: a log
// line's time is that start ("Timestamp") plus the time since on the
// monotonic clock, so the lines of one record keep their order and their
// true distances.
class VorbexRecorder
{
public:
    explicit VorbexRecorder(VorbexCore &hub);
    ~VorbexRecorder();
    Q_DISABLE_COPY_MOVE(VorbexRecorder)

    QString startRecord(QString path, bool full);
    // The user's pause: its time is left out of the record.
    bool pauseRecord();
    // The device was lost: the record waits, paused, for its return, and
    // the time until then is written as not recorded when it continues.
    bool pauseForReconnect();
    bool continueRecord(QString label);
    QStringList stopRecord();
    bool addFileToRecord(const QString &suffix, const QByteArray &data);
    bool addLogItem(const QVariant &value, const QString &key, const QDateTime &time);
    int addAnnotation(const QString &text, int position, int duration);
    void setIsRecording(bool value);
    // The filter settings as an annotation of the open record files.
    void annotateFilterChange();
    // The writers' step of the pipeline, after the data mutex: the packet
    // takes its place on the record's clock and is written, now or once
    // what lies before it is.
    void takePacket(const VorbexPacket &packet);
    // Reports a record file that could not be written (console,
    // recordWriterFailed()).
    void reportWriterFailure(const QString &path, const QString &reason);
    bool isWriting() const { return recording && !recordPaused; }

    // Samples per data record and the record's length in units of 100 ns.
    struct RecordLayout
    {
        int samples = 0;
        qint64 units = 0;
    };
    // The records a rate is written in: 1 s for a rate of whole samples per
    // second; for another rate the shortest length in tenths of a second
    // that holds a whole number of samples within the tolerance of a
    // device's own clock (333.33 Hz: 100 samples in 0.3 s); else the whole
    // samples of a second in a record as long as they last, to the
    // microsecond (999.9 Hz: 999 samples in 0.999099 s), one sample a record
    // below 1 Hz. A record lasts at most a second, so the zeros that
    // complete the last one never add more; below 1 Hz none are added.
    // None for a rate no record fits.
    static std::optional<RecordLayout> recordLayoutFor(double rate);
    // An open EDF+/BDF+ writer for the record, or null with the reason.
    static EDFWriter *openRecordWriter(const QString &path, const QList<QString> &names,
                                       const RecordLayout &layout, const QMap<QString, float> &prefilters,
                                       QString &reason);

    VorbexCore &hub;
    bool recording = false;
    bool recordPaused = false;
    // The open record's pause is a reconnect's: only the device's return
    // continues it.
    bool pausedForReconnect = false;
    qint64 pauseStartMs = 0;       // NClock::monotonicMs()
    QString recordBasePath;  // of the open or last record
    int recordDurationSeconds = 0;
    QString dataFolder;
    EDFWriter *edfWriter = nullptr;
    EDFWriter *rawBdfWriter = nullptr;
    ZVDWriter *zvdWriter = nullptr;
    TextDataFile *tdfWriter = nullptr;
    QString recordTdfPath;   // the open record's text data file
    bool logWriteFailed = false; // reported once per record
    bool recordRawEdf = false;
    bool recordTdf = false;
    bool recordZvd = true;
    QList<QString> recordExtraFiles;
    QList<VorbexLogItem> pendingLogItems; // kept while no record is open

private:
    // A packet's samples, filtered and unfiltered, or a stretch not recorded.
    struct Write
    {
        qint64 gapSamples = 0;
        QList<QList<float>> filtered;
        QList<QList<float>> raw;
    };
    // The timeline's decisions join the queue of writes; a gap is marked
    // in the files and the log as it is decided.
    void enqueue(const QList<RecordTimeline::Step> &steps);
    void markGap(const RecordTimeline::Step &step);
    // Writes the queue; without `all` for a slice of the event loop's time
    // at most, the rest from the event loop.
    void writeQueued(bool all);
    void writeBlock(const QList<QList<float>> &filtered, const QList<QList<float>> &raw);
    void writeZeros(int samples);
    void feed(EDFWriter *writer, const std::function<bool(EDFWriter &)> &write);
    void feedText(const std::function<bool(TextDataFile &)> &write);
    void writerFailed(const QString &path, const QString &reason);

    // The log's time of a moment on the monotonic clock during the open
    // record; the date and time now without one.
    QDateTime logTime(qint64 monotonicMs) const;
    QDateTime logTimeNow() const;

    RecordTimeline timeline;
    qint64 recordStartWallMs = 0;  // ms since the epoch
    qint64 recordStartMonoMs = 0;  // the same moment on NClock::monotonicMs()
    int recordChannels = 0;
    std::deque<Write> heldPackets; // waiting for the timeline's decision
    std::deque<Write> writes;      // decided, in the record's order
    QList<float> zeroBlock;        // one slice of a stretch not recorded
    bool writeScheduled = false;
    bool wroteSignal = false;      // the ".edf" took samples since the last report
};
