/*
 * Writes EDF+ or BDF+ recordings, chosen by the file name, through the edf_ functions of the file
 * layer. The two constructors that take a path set up the channels and open the file at once;
 * writeData() then gathers samples in m_buffer and hands them on one full record at a time. A
 * failed record sets m_writeFailed, which stops further samples until a new open(). Annotations go
 * to the layer's queue beside the samples, placed by a clock that stands still during pauses.
 * close() completes the last record, if asked, and gives up the handle.
 */
#include "EDFWriter.h"

#include "CpuFeatures.h"
#include "EdfFileLayer.h"
#include "GlobalConsole.h"
#include "Montage.h"
#include "NClock.h"
#include "TextHelper.h"
#include "VorbexCommon.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {

constexpr int kLabelBytes = 15;
// BDF+ files span at least this range, so raw signals are not clipped.
constexpr double kBdfPhysicalMin = -65536;
constexpr double kBdfPhysicalMax = 65535;
// Annotations are queued in 0.1 ms; records last a multiple of 100 ns.
constexpr qint64 kTimeUnitsPerQueueUnit = 1000;
// Marks the zeros that complete a file's last record.
constexpr char kPaddingAnnotation[] = "Padding, not recorded";

// The recording position is an interval: a change of the system's date and
// time must not move a mark.
qint64 nowMs()
{
    return NClock::monotonicMs();
}

// Header fields hold printable ASCII only; the layer would read any other
// byte as a Windows-1252 letter.
QByteArray headerText(const QString &text)
{
    return TextHelper::toPrintableAscii(text).toLatin1();
}

// Inlined into both negate() and negateAvx(), so the two share one loop and differ only in the
// instructions it is built with. Each value is widened to double before its sign changes.
KAV_INLINE_BODY void negateBody(const float *from, double *to, int count)
{
    for (int k = 0; k < count; ++k)
        to[k] = -double(from[k]);
}

void negate(const float *from, double *to, int count)
{
    negateBody(from, to, count);
}

// Widens four samples at a time.
KAV_TARGET_AVX void negateAvx(const float *from, double *to, int count)
{
    // Callers check CpuFeatures::avx() first: a processor without AVX cannot run these
    // instructions.
    negateBody(from, to, count);
}

} // namespace

EDFWriter::EDFWriter() = default;

EDFWriter::EDFWriter(const QString &path, QList<ChannelDim> channels, int sampleRate)
    : m_path(path), m_channels(std::move(channels)), m_sampleRate(sampleRate)
{
    initFromChannels();
}

EDFWriter::EDFWriter(const QString &path, QList<QString> labels, int sampleRate,
                     QMap<QString, float> prefilters, QList<double> ranges)
    : m_path(path), m_sampleRate(sampleRate)
{
    m_channels.reserve(labels.size());
    for (const QString &label : labels)
        m_channels.append(ChannelDim(label, prefilters));
    // The ranges have to be in place before initFromChannels(), which opens the file and writes
    // them into its header.
    if (!ranges.isEmpty())
        setChannelPhysicalDimensions(ranges);
    initFromChannels();
}

// Ends only what close() did not: close() sets m_handle to -1. Samples still in m_buffer are not
// written here.
EDFWriter::~EDFWriter()
{
    // An unclosed handle would keep its layer slot for good and leave the file
    // without record count and annotations.
    if (m_handle >= 0)
        edf_close_handle(m_handle);
}

bool EDFWriter::isFilenameBDF(const QString &path)
{
    return path.endsWith(QStringLiteral(".bdf"), Qt::CaseInsensitive);
}

void EDFWriter::initFromChannels()
{
    m_bdf = isFilenameBDF(m_path);
    m_channelCount = int(m_channels.size());
    m_labels.clear();
    for (const ChannelDim &channel : std::as_const(m_channels))
        m_labels.append(channel.label);
    // Holds one record, channel after channel, each m_sampleRate long: at 256 Hz the second
    // channel starts at index 256. The size is computed in qsizetype, so a large rate times many
    // channels does not overflow int.
    m_buffer = QList<double>(qsizetype(std::max(m_sampleRate, 0)) * m_channelCount, 0.0);
    m_fill = 0;
    open();
}

bool EDFWriter::open()
{
    // A second open would truncate the file being written.
    if (m_open)
        return true;
    VorbexCommon::CreateDirIfNotExists(QFileInfo(m_path).absolutePath());
    // Must be asked before the probe, which creates the file when it is missing and empties it
    // when it is there.
    const bool existed = QFileInfo::exists(m_path);
    QFile probe(m_path);
    if (!probe.open(QIODevice::WriteOnly | QIODevice::Text))
        return false;
    m_startTime = nowMs();
    emit recordStarted(m_path);
    probe.close();
    // The test leaves no file of its own: the layer then creates the file
    // instead of emptying the test's, which some file systems (ext4) take
    // for a file being replaced and so push the whole recording to disk
    // while it is closed, a stall of a fraction of a second for a long one.
    if (!existed)
        QFile::remove(m_path);

    const int handle = edf_open_for_writing(m_path.toLocal8Bit().constData(),
                                            m_bdf ? EDF_KIND_BDFPLUS : EDF_KIND_EDFPLUS,
                                            m_channelCount);
    if (handle < 0)
        return false;
    m_handle = handle;
    edf_set_annotation_signal_count(m_handle, m_annotationSignals);
    edf_set_annotation_signal_bytes(m_handle, m_annotationSignalBytes);
    edf_set_technician_text(m_handle, headerText(m_technician).constData());
    m_open = true;
    m_writeFailed = false;
    m_writeError.clear();
    initCurrentFile(m_channelCount);
    emit recordStarted(m_path);
    return true;
}

void EDFWriter::initCurrentFile(int n)
{
    // setInternalBuffSize() and setChannelLabels() can make the three counts differ, so the
    // smallest one keeps both at() calls below in range.
    n = std::min<int>(n, int(std::min(m_channels.size(), m_labels.size())));
    for (int i = 0; i < n; ++i) {
        const ChannelDim &channel = m_channels.at(i);
        const QString &label = m_labels.at(i);
        edf_set_signal_label(m_handle, i, headerText(label).left(kLabelBytes).constData());
        edf_set_signal_prefilter(m_handle, i, prefilterHeader(channel).constData());
        edf_set_signal_transducer(m_handle, i, headerText(channel.transducer).constData());
        edf_set_signal_unit(m_handle, i, headerText(channel.unit).constData());
        double physicalMin = channel.physicalMin;
        double physicalMax = channel.physicalMax;
        // Only ever widens the range: -3200 to 3200 becomes -65536 to 65535, while -100000 to
        // 100000 stays as it is. A channel marked exactRange keeps its own limits.
        if (m_bdf && !channel.exactRange) {
            physicalMin = std::min(physicalMin, kBdfPhysicalMin);
            physicalMax = std::max(physicalMax, kBdfPhysicalMax);
        }
        edf_set_signal_physical_min(m_handle, i, physicalMin);
        edf_set_signal_physical_max(m_handle, i, physicalMax);
        edf_set_signal_digital_min(m_handle, i, channel.digitalMin);
        edf_set_signal_digital_max(m_handle, i, channel.digitalMax);
        edf_set_signal_sample_rate(m_handle, i, m_sampleRate);
    }
}

QByteArray EDFWriter::prefilterHeader(const ChannelDim &channel)
{
    // A text given for the channel wins over the one built from its filter values.
    return channel.prefilterText ? headerText(*channel.prefilterText) : prefilterHeader(channel.prefilters);
}

QByteArray EDFWriter::prefilterHeader(const QMap<QString, float> &prefilters)
{
    if (prefilters.isEmpty())
        return QByteArrayLiteral("0");
    QString text;
    for (auto it = prefilters.cbegin(); it != prefilters.cend(); ++it)
        text += prefilterEntry(it.key(), it.value()) + QLatin1Char(' ');
    return headerText(text);
}

QString EDFWriter::prefilterEntry(const QString &name, float hz)
{
    return name + QLatin1Char(':') + QString::number(double(hz), 'f', 1) + QStringLiteral("Hz");
}

// Checks that the channels match the file in number and each other in length, then joins them into
// one block. The equal length matters because the block is read with a single stride for all
// channels.
bool EDFWriter::writeData(const QList<QList<float>> &channels)
{
    if (channels.size() != m_channelCount) {
        qDebug() << "EDFWriter: Wrong number of channels provided -" << channels.size()
                 << ", should be" << m_channelCount;
        return false;
    }
    if (channels.isEmpty())
        return false;
    const qsizetype length = channels.first().size();
    for (int i = 1; i < channels.size(); ++i) {
        if (channels.at(i).size() != length) {
            qDebug() << "EDFWriter: non homogenous data on channel" << i << ", it has length"
                     << channels.at(i).size() << ", should be" << length;
            return false;
        }
    }
    // Two channels of three samples become a0 a1 a2 b0 b1 b2, the layout the pointer overload
    // expects.
    QList<float> block;
    block.reserve(length * channels.size());
    for (const QList<float> &channel : channels)
        block.append(channel);
    return writeData(int(length), block.constData());
}

bool EDFWriter::writeData(const QList<float> &block)
{
    if (m_channelCount <= 0)
        return false;
    // The block holds the channels one after another, so its size over the channel count is the
    // length of each. The check above keeps this from dividing by zero.
    return writeData(int(block.size() / m_channelCount), block.constData());
}

// Takes n samples per channel, with channel c starting at data + c * n. An empty call on an open
// file succeeds without writing; a file that is closed or has failed refuses before that.
bool EDFWriter::writeData(int n, const float *data)
{
    if (!m_open || m_writeFailed || m_sampleRate <= 0 || m_channelCount <= 0)
        return false;
    if (n <= 0 || !data)
        return true;
    // A stalled caller may hand over several seconds at once: fill and write
    // one record at a time.
    int first = 0;
    while (first < n) {
        // Takes no more than the current record has room for. At 256 Hz with 200 samples waiting,
        // 600 new ones are taken as 56, 256, 256 and 32: three records are written and 32 samples
        // wait for the next call.
        const int count = std::min(n - first, m_sampleRate - m_fill);
        fillOutPutBuffer(n, data, count, first);
        m_fill += count;
        first += count;
        if (m_fill < m_sampleRate)
            break;
        // writeRecord() sends the whole buffer whatever m_fill says, so the count can restart
        // before it.
        m_fill = 0;
        if (!writeRecord())
            return false;
        ++m_secondsWritten;
        emit recordDurationChanged(m_secondsWritten);
    }
    return true;
}

// Turns one channel's samples into the bytes the file would store, without touching m_buffer or
// m_fill. The caller provides n * 2 bytes at out, or n * 3 for BDF.
bool EDFWriter::encodeSamples(int channel, int n, const float *samples, unsigned char *out) const
{
    if (!m_open || channel < 0 || channel >= m_channelCount || n < 0)
        return false;
    // Bounds the stack buffer whatever n is. 5000 samples go as 4096 and 904, the second piece
    // landing at byte 8192 of out, or 12288 for BDF.
    constexpr int kPiece = 4096;
    double physical[kPiece];
    const int width = m_bdf ? 3 : 2;
    const bool avx = CpuFeatures::avx();
    for (int first = 0; first < n; first += kPiece) {
        const int count = std::min(kPiece, n - first);
        if (!m_storesNegated)
            std::copy(samples + first, samples + first + count, physical);
        else if (avx)
            negateAvx(samples + first, physical, count);
        else
            negate(samples + first, physical, count);
        if (edf_encode_signal_samples(m_handle, channel, physical, count, out + qsizetype(first) * width) != 0)
            return false;
    }
    return true;
}

// Copies count samples of each channel behind the m_fill already waiting. The source steps by
// stride from channel to channel, the buffer by m_sampleRate. The caller keeps m_fill + count
// within m_sampleRate, or one channel would run into the next.
void EDFWriter::fillOutPutBuffer(int stride, const float *data, int count, int first)
{
    const bool avx = CpuFeatures::avx();
    for (int c = 0; c < m_channelCount; ++c) {
        const float *from = data + qsizetype(c) * stride + first;
        double *to = m_buffer.data() + qsizetype(c) * m_sampleRate + m_fill;
        if (!m_storesNegated)
            std::copy(from, from + count, to);
        else if (avx)
            negateAvx(from, to, count);
        else
            negate(from, to, count);
    }
}

// Hands the layer one signal after another in channel order, which together make up one record. It
// stops at the first signal that fails.
bool EDFWriter::writeRecord()
{
    for (int c = 0; c < m_channelCount; ++c) {
        // Cleared before each call, so that a reason left by some earlier, unrelated call is not
        // reported as this one's.
        errno = 0;
        const int result = edf_write_signal_record(m_handle,
                                                   m_buffer.constData() + qsizetype(c) * m_sampleRate);
        if (result != 0) {
            reportWriteFailure(result);
            return false;
        }
    }
    return true;
}

void EDFWriter::reportWriteFailure(int code)
{
    // The layer's last call that failed left its reason behind.
    const int error = errno;
    // From here writeData() and writeRemainderToFile() refuse, and close() returns false even if
    // the layer closes the file well.
    m_writeFailed = true;
    m_writeError = error != 0 ? QString::fromLocal8Bit(std::strerror(error)) : tr("error %1").arg(code);
    report(QStringLiteral("EDFWriter: cannot write to \"%1\" (error %2) after %3 s; "
                          "later samples are dropped")
               .arg(m_path)
               .arg(code)
               .arg(m_secondsWritten));
}

void EDFWriter::report(const QString &text)
{
    qDebug().noquote() << text;
    // The console belongs to the application's thread; a writer on a worker
    // sends its news there.
    QCoreApplication *application = QCoreApplication::instance();
    if (application && QThread::currentThread() != application->thread()) {
        // The text is captured by value, since this call returns before the application's thread
        // gets to it.
        QMetaObject::invokeMethod(application, [text] { GlobalConsole::writeItem(text); }, Qt::QueuedConnection);
        return;
    }
    GlobalConsole::writeItem(text);
}

bool EDFWriter::writeRemainderToFile()
{
    if (!m_open || m_writeFailed || m_sampleRate <= 0)
        return false;
    // Nothing pending: a record of zeros would lengthen the recording with
    // a second that was never measured.
    if (m_fill == 0)
        return true;
    // Overwrites what the previous record left behind the pending samples, which would otherwise
    // be stored again.
    for (int c = 0; c < m_channelCount; ++c) {
        double *channel = m_buffer.data() + qsizetype(c) * m_sampleRate;
        std::fill(channel + m_fill, channel + m_sampleRate, 0.0);
    }
    if (!writeRecord())
        return false;
    // The zeros after the last sample were never measured: a reader of the
    // file learns where the signal ends.
    const qint64 recordStart = qint64(m_secondsWritten) * m_recordUnits;
    // Multiplies before dividing to keep the fraction. With 10,000,000 units per record, 5 records
    // written and 64 of 256 samples pending, padding starts at 52,500,000 and ends at 60,000,000,
    // so the mark is queued at 52,500 for 7,500: 5.25 s, lasting 0.75 s.
    const qint64 paddingStart = recordStart + qint64(m_fill) * m_recordUnits / m_sampleRate;
    const qint64 end = recordStart + m_recordUnits;
    edf_queue_annotation(m_handle, paddingStart / kTimeUnitsPerQueueUnit,
                         (end - paddingStart) / kTimeUnitsPerQueueUnit, kPaddingAnnotation);
    return true;
}

// With m_fill back at 0, a close() that follows finds nothing pending and does not write the same
// remainder again.
void EDFWriter::clearShift()
{
    writeRemainderToFile();
    m_fill = 0;
    m_secondsWritten = 0;
}

// Returns true only when a handle was open, the layer closed it without error and no record failed
// before. recordStopped() is emitted in either case.
bool EDFWriter::close(bool writeRemainder)
{
    // Has to run while m_open and the handle still stand, as it writes a record and queues the
    // padding mark.
    if (writeRemainder)
        writeRemainderToFile();
    m_open = false;
    bool closed = false;
    if (m_handle >= 0) {
        long long unwritten = 0;
        closed = edf_close_writing(m_handle, &unwritten) == 0;
        m_handle = -1;
        if (unwritten > 0)
            report(QStringLiteral("EDFWriter: %1 annotations of \"%2\" could not be written")
                       .arg(unwritten)
                       .arg(m_path));
    }
    emit recordStopped(m_path);
    return closed && !m_writeFailed;
}

qint64 EDFWriter::recordingPosition() const
{
    // Nothing is recorded during a pause: whatever happens in it happens,
    // as far as the file can tell, where the pause began.
    if (m_paused)
        return m_recordedTime;
    // m_recordedTime holds the stretches before the last pause. After 10 s of recording, a pause
    // of 4 s and 3 s more, this gives 3000 + 10000 ms.
    return nowMs() - m_startTime + m_recordedTime;
}

// A negative posMs means the current recording position. The position used, in milliseconds, is
// returned, whether or not the layer took the annotation.
int EDFWriter::addAnnotation(const QString &text, int posMs, int durMs)
{
    if (posMs < 0)
        posMs = int(recordingPosition());
    const QByteArray bytes = text.toUtf8();
    // Milliseconds times 10 give the queue's 0.1 ms units. A negative duration is queued as 0.
    edf_queue_annotation(m_handle, qint64(posMs) * 10, qint64(std::max(durMs, 0)) * 10,
                         bytes.constData());
    return posMs;
}

std::pair<bool, qint64> EDFWriter::addAnnotationR(const QString &text)
{
    // A start time of 0 means that no recording has begun or that resetStartTime() was called, so
    // there is no position to give.
    if (m_startTime == 0)
        return {false, 0};
    m_lastRelative = recordingPosition();
    const QByteArray bytes = text.toLocal8Bit();
    const int result = edf_queue_annotation(m_handle, m_lastRelative * 10, 1, bytes.constData());
    return {result == 0, m_lastRelative};
}

// Division drops what is finer than 0.1 ms: an onset of 12,345,678 becomes 12,345. Any negative
// duration becomes -1 rather than being divided, which would turn a small one such as -1 into 0.
bool EDFWriter::copyAnnotation(const edf_annotation_struct &annotation)
{
    // The reader counts in 100 ns, the write queue in 0.1 ms.
    const long long duration = annotation.duration < 0
                                   ? -1
                                   : annotation.duration / kTimeUnitsPerQueueUnit;
    return edf_queue_annotation(m_handle, annotation.onset / kTimeUnitsPerQueueUnit, duration,
                                annotation.annotation)
           == 0;
}

void EDFWriter::pauseRecord()
{
    // A second pause would add the time since m_startTime again.
    if (m_paused)
        return;
    m_recordedTime += nowMs() - m_startTime;
    m_paused = true;
}

// Expects a pause before it: the time since the old m_startTime counts only because pauseRecord()
// has added it to m_recordedTime.
void EDFWriter::continueRecord()
{
    m_startTime = nowMs();
    m_paused = false;
}

// ms must come from the same monotonic clock as nowMs(), since recordingPosition() subtracts the
// two; a calendar time would give a meaningless position.
void EDFWriter::takeStartTime(qint64 ms)
{
    m_startTime = ms;
}

void EDFWriter::resetStartTime()
{
    m_startTime = 0;
}

void EDFWriter::setPatientInfo(const PatientInfo &info)
{
    m_patient = info;
    if (m_open)
        writePatientInfo();
}

// Takes over header settings for a copy of another recording. On an open file they go to the layer
// at once; otherwise open() applies the stored technician and annotation sizes.
bool EDFWriter::keepHeaderOf(const QString &technician, int annotationSignals, int annotationSignalBytes,
                             bool storesNegated)
{
    if (m_open && edf_set_technician_text(m_handle, headerText(technician).constData()) != 0)
        return false;
    // A file without annotation signals (plain EDF) gets one: the copy is EDF+.
    const int count = std::max(1, annotationSignals);
    const int sampleBytes = m_bdf ? 3 : 2;
    // At least the layer's smallest signal, in whole samples.
    const int bytes = std::max(120, (annotationSignalBytes + sampleBytes - 1) / sampleBytes * sampleBytes);
    // The members change only after the layer has accepted the values, so a refusal leaves them as
    // they were. The bytes are rounded up to whole samples: 121 becomes 122 for EDF and 123 for
    // BDF.
    if (m_open && (edf_set_annotation_signal_count(m_handle, count) != 0
                   || edf_set_annotation_signal_bytes(m_handle, bytes) != 0))
        return false;
    m_technician = technician;
    m_annotationSignals = count;
    m_annotationSignalBytes = bytes;
    m_storesNegated = storesNegated;
    return true;
}

void EDFWriter::writePatientInfo()
{
    const PatientInfo &p = m_patient;
    edf_set_equipment_text(m_handle, headerText(p.equipment).constData());
    edf_set_start_date_time(m_handle, p.startYear, p.startMonth, p.startDay, p.startHour,
                            p.startMinute, p.startSecond);
    edf_set_patient_name_text(m_handle, headerText(p.patientName).constData());
    edf_set_patient_code_text(m_handle, headerText(p.patientCode).constData());
    edf_set_patient_extra_text(m_handle, headerText(p.patientAdditional).constData());
    edf_set_birth_date(m_handle, p.birthYear, p.birthMonth, p.birthDay);
    // Any other value means the sex is not given, and the header field is left alone.
    if (p.gender == 0 || p.gender == 1)
        edf_set_patient_sex(m_handle, p.gender);
    edf_set_recording_extra_text(m_handle, headerText(p.recordingAdditional).constData());
    edf_set_admin_code_text(m_handle, headerText(p.adminCode).constData());
}

// Discards pending samples along with the old buffer. The new shape must match the header that
// open() writes later.
bool EDFWriter::setInternalBuffSize(int sampleRate, unsigned channels)
{
    // The layer takes each record at the rate and signal count of the header:
    // a buffer of another shape would be read past its end.
    if (m_open) {
        qDebug() << "EDFWriter: the record buffer cannot change while" << m_path << "is open";
        return false;
    }
    m_sampleRate = sampleRate;
    m_channelCount = int(channels);
    m_buffer = QList<double>(qsizetype(std::max(sampleRate, 0)) * qsizetype(channels), 0.0);
    m_fill = 0;
    return true;
}

bool EDFWriter::setRecordDuration(qint64 units)
{
    if (!m_open || edf_set_datarecord_duration(m_handle, units) != 0)
        return false;
    // Kept only once the layer agrees, because the padding mark and getDurationSeconds() compute
    // with it.
    m_recordUnits = units;
    return true;
}

// m_secondsWritten counts full records, whatever their duration: 20 records of half a second give
// 10 s. Samples still waiting in m_buffer are not included.
float EDFWriter::getDurationSeconds() const
{
    return float(double(m_secondsWritten) * double(m_recordUnits) / double(EDF_TIME_UNITS_PER_SECOND));
}

// Each value is a half range: 3200 sets -3200 to 3200. Surplus values are ignored, and channels
// without one keep their limits. The header takes the limits only in open().
void EDFWriter::setChannelPhysicalDimensions(const QList<double> &ranges)
{
    const qsizetype n = std::min(ranges.size(), m_channels.size());
    for (qsizetype i = 0; i < n; ++i) {
        m_channels[i].physicalMin = -ranges.at(i);
        m_channels[i].physicalMax = ranges.at(i);
    }
}

void EDFWriter::setChannelPhysicalDimensions(const QList<std::pair<double, double>> &ranges)
{
    const qsizetype n = std::min(ranges.size(), m_channels.size());
    for (qsizetype i = 0; i < n; ++i) {
        m_channels[i].physicalMin = ranges.at(i).first;
        m_channels[i].physicalMax = ranges.at(i).second;
    }
}

// Changes the stored labels only; the header gets them when open() runs initCurrentFile(), which
// takes them in channel order.
void EDFWriter::setChannelLabels(const QList<QString> &labels)
{
    m_labels = labels;
}

void EDFWriter::setChannelLabels(const QSharedPointer<Montage> &montage)
{
    // Cleared before the check, so a null montage leaves no labels rather than the previous ones.
    m_labels.clear();
    if (!montage)
        return;
    for (int i = 0; i < montage->size(); ++i)
        m_labels.append((*montage)[i]->getName());
}
