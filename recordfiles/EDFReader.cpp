/*
 * Opens one record file through the EDF layer, copies its header into members and serves sample
 * blocks from the open handle. open() runs internalOpen(), which fills the patient fields, channel
 * descriptions, montage and annotations in one pass, so later getters need no file access. The
 * sample readers funnel into readInto(), the one place that seeks, reads in chunks, undoes a
 * stored negation and pads with zeros. The state moves from not opened to open to closed and never
 * back, and sample reads work only while it is open.
 */
#include "EDFReader.h"

#include "RecordPolarity.h"
#include "TextHelper.h"

#include <QDebug>
#include <QFile>
#include <QTextCodec>

#include <algorithm>
#include <cstring>
#include <memory>
#include <type_traits>

namespace {

// Expects a NUL-terminated header field; the blanks that pad it are dropped.
QString trimmedText(const char *text)
{
    return QString::fromUtf8(text).trimmed();
}

// A unit field is not held to printable ASCII: foreign writers put a Latin-1
// "µ" (0xB5) or degree sign there, which is no UTF-8.
QString unitText(const char *text)
{
    // Bytes that are no valid UTF-8 decode to U+FFFD, which triggers the second decoding. The
    // bytes B5 56 first give U+FFFD and "V", then "µV" as Latin-1, where each byte maps to a
    // character.
    const QString utf8 = trimmedText(text);
    return utf8.contains(QChar::ReplacementCharacter) ? QString::fromLatin1(text).trimmed() : utf8;
}

// Plain EDF files of one maker carry their patient field in the Cyrillic
// Windows code page; the maker's name in the recording field gives them away.
QString decodeRawPatient(const char *patient, const char *recording)
{
    // Latin-1 is used for the search because it decodes any byte, so other text in the field
    // cannot disturb the match.
    if (QString::fromLatin1(recording).contains(QStringLiteral("Tamsifolk"), Qt::CaseInsensitive)) {
        // The codec lookup may return null; the patient field is then decoded as UTF-8 below.
        if (QTextCodec *codec = QTextCodec::codecForName("CP1251"))
            return codec->toUnicode(patient).trimmed();
    }
    return QString::fromUtf8(patient).trimmed();
}

// Returns the untranslated literal. QT_TRANSLATE_NOOP only marks it for the translation tools
// under the context "EDFReader", and internalOpen() passes it to tr() at run time. The context has
// to stay equal to the class name and each text equal to its catalogue entry, or the lookup falls
// back to the English text.
const char *openErrorText(int code)
{
    switch (code) {
    case EDF_ERR_ALREADY_OPEN:
        return QT_TRANSLATE_NOOP("EDFReader", "file has already been opened");
    case EDF_ERR_READ:
        return QT_TRANSLATE_NOOP("EDFReader", "a read error occurred");
    case EDF_ERR_DISCONTINUOUS:
        return QT_TRANSLATE_NOOP("EDFReader", "discontinuous records are not supported");
    case EDF_ERR_NOT_A_FILE:
        return QT_TRANSLATE_NOOP("EDFReader", "not a file");
    case EDF_ERR_TOO_MANY_FILES:
        return QT_TRANSLATE_NOOP("EDFReader", "to many files opened");
    case EDF_ERR_FORMAT:
        return QT_TRANSLATE_NOOP("EDFReader", "the file is not EDF(+) or BDF(+) compliant");
    case EDF_ERR_CANNOT_OPEN:
        return QT_TRANSLATE_NOOP("EDFReader", "can not open file, no such file or directory");
    case EDF_ERROR:
        return QT_TRANSLATE_NOOP("EDFReader", "malloc error");
    default:
        return QT_TRANSLATE_NOOP("EDFReader", "unknown error");
    }
}

} // namespace

// The montage is created here and not on opening, so getFileMontage() gives a valid, if empty,
// object before the first open().
EDFReader::EDFReader(const QString &path, QObject *parent)
    : QObject(parent), m_path(path), m_montage(QSharedPointer<Montage>::create())
{
}

EDFReader::EDFReader() : EDFReader(QString(), nullptr) {}

// The montage is shared through getFileMontage() and may outlive the reader, so whoever still
// holds it is left with a cleared one. The handle is closed only in the open state, because
// close() has already given it back otherwise.
EDFReader::~EDFReader()
{
    m_montage->clearChannel();
    if (m_state == State::Open)
        edf_close_handle(m_handle);
}

bool EDFReader::open()
{
    // A failed internalOpen() leaves the state at NotOpened, which is what lets the next call try
    // again. After close() the state is Closed, so the test fails and nothing is reopened.
    if (m_state == State::NotOpened && internalOpen())
        m_state = State::Open;
    return m_state == State::Open;
}

bool EDFReader::close()
{
    m_montage->clearChannel();
    // A spent reader may be kept for a while by whoever still points to it:
    // it keeps nothing of the file's size.
    m_readBuffer = QList<double>();
    // Assigning a fresh list releases the memory, where clear() could keep the capacity.
    m_annotations = QList<edf_annotation_struct>();
    const bool wasOpen = m_state == State::Open;
    // The state changes before the layer is asked to close, so the reader is spent even when that
    // call fails. Closing a reader that was never opened also spends it.
    m_state = State::Closed;
    if (!wasOpen)
        return false;
    const bool closed = edf_close_handle(m_handle) == 0;
    m_handle = -1;
    return closed;
}

bool EDFReader::internalOpen()
{
    // Cleared first, so that a successful retry does not keep the message of an earlier failure.
    m_errorText.clear();
    if (!QFile::exists(m_path)) {
        m_errorText = tr("no such file");
        return false;
    }
    auto info = std::make_unique<edf_file_info_struct>();
    // Zeroed so that fields the layer does not fill read as 0 or as empty text. The error texts
    // below and the fields of signal 0, which are read before the channel count is checked, rely
    // on this.
    std::memset(info.get(), 0, sizeof(edf_file_info_struct));
    m_layerResult = edf_open_for_reading(m_path.toLocal8Bit().constData(), info.get(),
                                         EDF_ANNOTATIONS_ALL);
    if (m_layerResult < 0) {
        // A format error says which field or record failed, and with what.
        // A short file and a format error say what failed; a path that is no
        // regular file says what it is.
        if (info->file_type == EDF_ERR_READ && info->error_text[0] != 0)
            m_errorText = QString::fromUtf8(info->error_text);
        else if (info->file_type == EDF_ERR_CANNOT_OPEN && info->error_text[0] != 0)
            m_errorText = tr("can not open file: ") + QString::fromLocal8Bit(info->error_text);
        else
            m_errorText = tr(openErrorText(info->file_type));
        // Adds the layer's detail after the general text, giving "general text: detail".
        if ((info->file_type == EDF_ERR_FORMAT || info->file_type == EDF_ERR_NOT_A_FILE)
            && info->error_text[0] != 0)
            m_errorText += QStringLiteral(": ") + QString::fromUtf8(info->error_text);
        qDebug().noquote() << QStringLiteral("EDFReader:") << m_errorText;
        return false;
    }

    // The handle has to be stored before takeCurrentAnnotations() runs below, since that method
    // reads through it.
    m_handle = info->handle;
    m_negated = RecordPolarity::storesNegated(*info, m_path);
    m_technician = trimmedText(info->technician);
    m_annotationSignals = info->annotation_signal_count;
    m_annotationSignalBytes = info->annotation_signal_bytes;
    m_channelCount = info->signal_count;
    // The division comes before the conversion to double and drops the fraction: a file of 125.5 s
    // gives 125.
    m_duration = double(info->file_duration / EDF_TIME_UNITS_PER_SECOND);
    m_samplesPerRecord = info->signal_info[0].samples_per_record;
    m_recordDuration = info->record_duration;
    readPatientFields(*info);
    m_start = QDateTime(QDate(info->start_year, info->start_month, info->start_day),
                        QTime(info->start_hour, info->start_minute, info->start_second, 0));
    m_prefilters = parsePrefilters(QString::fromLatin1(info->signal_info[0].prefilter));

    if (m_channelCount > 0) {
        const edf_signal_info_struct &first = info->signal_info[0];
        m_unit = unitText(first.physical_dimension);
        m_lengthSamples = first.samples_in_file;
        m_signalLengths.clear();
        m_units.clear();
        for (int i = 0; i < m_channelCount; ++i) {
            // Lengths are kept per signal because signals with different rates hold different
            // numbers of samples over the same time.
            m_signalLengths.append(info->signal_info[i].samples_in_file);
            m_units.append(unitText(info->signal_info[i].physical_dimension));
        }
        // In floating point: records shorter than a second are allowed.
        m_samplingRate = info->record_duration > 0
                             ? double(m_samplesPerRecord) * double(EDF_TIME_UNITS_PER_SECOND)
                                   / double(info->record_duration)
                             : 0.0;
        m_channelDims.clear();
        for (int i = 0; i < m_channelCount; ++i) {
            const edf_signal_info_struct &signal = info->signal_info[i];
            ChannelDim dim(trimmedText(signal.label),
                           parsePrefilters(QString::fromLatin1(signal.prefilter)));
            dim.unit = trimmedText(signal.physical_dimension);
            dim.transducer = trimmedText(signal.transducer);
            // Set even when the field is blank, so that a copy of the file writes a blank field
            // and not a text made from `prefilters`.
            dim.prefilterText = QString::fromLatin1(signal.prefilter).trimmed();
            dim.physicalMin = signal.physical_min;
            dim.physicalMax = signal.physical_max;
            dim.digitalMin = signal.digital_min;
            dim.digitalMax = signal.digital_max;
            // Keeps a writer from widening the range, which would change the resolution of a
            // copied signal.
            dim.exactRange = true;
            m_channelDims.append(dim);
        }
        m_montage->clearChannel();
        m_montage->setCurrentSampleFreq(m_samplingRate);
        for (int i = 0; i < m_channelCount; ++i) {
            // Each signal becomes an EEG channel of scale 0, whatever its label says; only the
            // name is taken from the header.
            auto *channel = new AmplifierChannel(uint(i), 0.0f, ChannelEEG);
            channel->setChannelName(QString::fromUtf8(info->signal_info[i].label));
            m_montage->push_back(channel);
        }
    }
    // A file of annotations only has them too.
    takeCurrentAnnotations();
    m_cut = info->file_cut != 0;
    m_declaredRecords = info->declared_records;
    m_dataRecords = info->data_records;
    if (m_cut)
        qDebug().noquote() << QStringLiteral("EDFReader: \"%1\" was cut short (its writer stopped early); "
                                             "its %2 complete data records are read")
                                  .arg(m_path)
                                  .arg(info->data_records);
    return true;
}

// Fills a local PatientInfo and assigns it at the end. Separate name and additional fields win,
// and the raw patient and recording fields are used only where those are empty.
void EDFReader::readPatientFields(const edf_file_info_struct &info)
{
    PatientInfo p;
    p.patientName = trimmedText(info.patient_name);
    if (p.patientName.isEmpty() && info.patient[0] != 0)
        p.patientName = decodeRawPatient(info.patient, info.recording);
    p.adminCode = trimmedText(info.admin_code);
    p.patientCode = trimmedText(info.patient_code);
    p.patientAdditional = trimmedText(info.patient_additional);
    p.equipment = trimmedText(info.equipment);
    p.recordingAdditional = trimmedText(info.recording_additional);
    if (p.recordingAdditional.isEmpty() && info.recording[0] != 0)
        p.recordingAdditional = trimmedText(info.recording);

    // Passes the fields of the fresh PatientInfo, which keep their defaults when the text is not a
    // date in a known form.
    parseBirthDate(trimmedText(info.birth_date), p.birthDay, p.birthMonth, p.birthYear);

    // Only the first letter counts, in lower case, so "Male", "M" and "m" all give 1. Latin and
    // Cyrillic letters are both accepted, and anything else, an empty field included, gives -1.
    const QString sex = trimmedText(info.sex).toLower().left(1);
    if (sex == QStringLiteral("1") || sex == QStringLiteral("m") || sex == QStringLiteral("м"))
        p.gender = 1;
    else if (sex == QStringLiteral("0") || sex == QStringLiteral("f") || sex == QStringLiteral("ж"))
        p.gender = 0;
    else
        p.gender = -1;

    p.startYear = info.start_year;
    p.startMonth = info.start_month;
    p.startDay = info.start_day;
    p.startHour = info.start_hour;
    p.startMinute = info.start_minute;
    p.startSecond = info.start_second;
    p.startMillisecond = 0;
    m_patient = p;
}

void EDFReader::parseBirthDate(const QString &text, int &day, int &month, int &year)
{
    // A dot selects the numeric form, day first: "5.3.1980" gives day 5, month 3, year 1980. Text
    // with a dot is never tried as the form with a month name, even when it does not have three
    // parts.
    if (text.contains(QLatin1Char('.'))) {
        const QList<QString> parts = text.split(QLatin1Char('.'));
        if (parts.size() == 3) {
            day = parts.at(0).toInt();
            month = parts.at(1).toInt();
            year = parts.at(2).toInt();
        }
        return;
    }
    if (!text.contains(QLatin1Char(' ')))
        return;
    const QList<QString> parts = text.split(QLatin1Char(' '));
    if (parts.size() != 3)
        return;
    day = parts.at(0).toInt();
    year = parts.at(2).toInt();
    static const QList<QString> months = {"jan", "feb", "mar", "apr", "may", "jun",
                                          "jul", "aug", "sep", "oct", "nov", "dec"};
    const QString name = parts.at(1).toLower();
    for (int m = 0; m < months.size(); ++m) {
        // Comparing the start of the word accepts longer English names too: "mar" and "March" both
        // match index 2 and give month 3.
        if (name.startsWith(months.at(m))) {
            month = m + 1;
            break;
        }
    }
}

QMap<QString, float> EDFReader::parsePrefilters(const QString &text)
{
    QMap<QString, float> filters;
    const QList<QString> parts = text.split(QLatin1Char(' '));
    for (QString part : parts) {
        if (part.isEmpty())
            continue;
        part.chop(2); // "Hz"
        // "HP:0.5Hz" has become "HP:0.5" here, so the key is "HP" and the value 0.5. A name that
        // occurs twice keeps its last value. toFloat() expects a decimal point whatever the
        // system's locale.
        filters.insert(part.left(2), part.section(QLatin1Char(':'), 1, 1).toFloat());
    }
    return filters;
}

bool EDFReader::takeCurrentAnnotations()
{
    bool any = false;
    edf_annotation_struct annotation;
    // Entries are asked for by rising index until the layer returns non-zero, which ends the list.
    // They are appended without clearing, which gives no duplicates because a reader opens
    // successfully only once.
    for (long long index = 0; edf_read_annotation_entry(m_handle, index, &annotation) == 0; ++index) {
        m_annotations.append(annotation);
        any = true;
    }
    return any;
}

// Returns true when the caller has to stop, and logs which operation was tried and whether the
// file was closed or never opened.
bool EDFReader::reportIfNotOpen(const char *operation) const
{
    if (m_state == State::Open)
        return false;
    qDebug("EDFReader: %s on a file that is %s: %s", operation,
           m_state == State::Closed ? "closed" : "not open", qPrintable(m_path));
    return true;
}

// Shared core of the read methods, instantiated for float and double. It returns 0, -1 or -2 as
// getChannelBuffData() does; on -1 `out` may be partly written, and readChannel() wipes it for
// that reason. `out` must have room for `count` values.
template <typename T>
int EDFReader::readInto(uint channel, qint64 start, qint64 count, T *out)
{
    if (m_state != State::Open || channel >= uint(m_channelCount))
        return -2;
    if (count <= 0)
        return 0;
    const int signal = int(channel);
    if (edf_seek_signal(m_handle, signal, start, 0) < 0)
        return -1;
    // Doubles go straight into the caller's memory; floats pass through a
    // small reused buffer, so a whole channel never costs a second copy of
    // itself in doubles. Either way each value is the layer's double (negated
    // for a file that stores it so), then narrowed: the same float as a
    // whole-block read would give.
    constexpr qint64 kChunk = std::is_same_v<T, double> ? qint64(1) << 24 : qint64(1) << 16;
    // The buffer never holds more than 65536 doubles (512 KiB). A float read of 200000 samples
    // takes three full chunks and a last one of 3392.
    if constexpr (!std::is_same_v<T, double>)
        m_readBuffer.resize(std::min(count, kChunk));
    qint64 delivered = 0;
    while (delivered < count) {
        // The chunk limit keeps the value within int, so the narrowing loses nothing even for a
        // very large `count`.
        const int chunk = int(std::min(count - delivered, kChunk));
        double *to;
        if constexpr (std::is_same_v<T, double>)
            to = out + delivered;
        else
            to = m_readBuffer.data();
        const int read = edf_read_signal_physical(m_handle, signal, chunk, to);
        if (read < 0)
            return -1;
        // For doubles `to` points into `out` itself, so this negates in place. Doubles that are
        // not negated need no step at all, as the layer has already written them where they
        // belong.
        if (m_negated) {
            for (int i = 0; i < read; ++i)
                out[delivered + i] = T(-to[i]);
        } else if constexpr (!std::is_same_v<T, double>) {
            for (int i = 0; i < read; ++i)
                out[delivered + i] = T(to[i]);
        }
        delivered += read;
        // A short read means the signal has ended. Stopping here also prevents an endless loop
        // once a read delivers 0 samples.
        if (read < chunk)
            break;
    }
    // Fills what lies past the end: with `count` 1000 and 300 samples left, out[300] to out[999]
    // become 0.
    std::fill(out + delivered, out + count, T(0));
    return 0;
}

template <typename T>
QList<T> EDFReader::readChannel(uint channel, qint64 start, qint64 count)
{
    if (reportIfNotOpen("read"))
        return {};
    if (count <= 0)
        return {};
    // Plain pages. Huge pages advised for a whole channel read it in about
    // half the time where the kernel has them at hand, but where it has to
    // compact memory to find them (seen on the first read after a large file
    // write, which is when a day-long record is first analysed) the read
    // took several times as long.
    QList<T> result(count);
    // The list was created with zeros, so a channel that does not exist yields `count` zeros and
    // not an empty list.
    if (channel >= uint(m_channelCount))
        return result;
    // A failure may come after some chunks were delivered; overwriting them all keeps a caller
    // from taking a partial block for a complete one.
    if (readInto(channel, start, count, result.data()) != 0)
        std::fill(result.begin(), result.end(), T(0));
    return result;
}

QList<float> EDFReader::getChannelDataFloat(uint channel, qint64 start, qint64 count)
{
    return readChannel<float>(channel, start, count);
}

QList<double> EDFReader::getChannelData(uint channel, qint64 start, qint64 count)
{
    return readChannel<double>(channel, start, count);
}

int EDFReader::getChannelBuffData(uint channel, qint64 start, qint64 count, double *out)
{
    if (reportIfNotOpen("read"))
        return -2;
    return readInto(channel, start, count, out);
}

int EDFReader::getChannelBuffData(uint channel, qint64 start, qint64 count, float *out)
{
    if (reportIfNotOpen("read"))
        return -2;
    return readInto(channel, start, count, out);
}

// `start` and `count` are in samples of each signal, so signals with different rates cover
// different time spans. The caller provides room for channelAmount() * count values; after a
// failure the blocks of earlier channels stay filled.
int EDFReader::getBuffData(uint start, qint64 count, double *out)
{
    if (reportIfNotOpen("read"))
        return -2;
    for (int i = 0; i < m_channelCount; ++i) {
        if (readInto(uint(i), start, count, out + qint64(i) * std::max<qint64>(count, 0)) != 0)
            return -1;
    }
    return 0;
}

bool EDFReader::recordLayout(edf_record_layout_struct *layout) const
{
    // The order of the tests matters: the layer is called only with an open handle and a non-null
    // target.
    return m_state == State::Open && layout && edf_get_record_layout(m_handle, layout) == 0;
}

QString EDFReader::getChannelName(int i) const
{
    const AmplifierChannel *channel = (*m_montage)[i];
    return channel ? channel->getName() : QString();
}

QList<QString> EDFReader::getChannelNames() const
{
    QList<QString> names;
    for (const QString &name : m_montage->getChannelNames())
        names.append(name.trimmed());
    return names;
}

QMap<qint64, QString> EDFReader::getAnnotations() const
{
    QMap<qint64, QString> map;
    for (const edf_annotation_struct &a : m_annotations) {
        // 10000 units of 100 ns make 1 ms, so an onset of 15000000 becomes key 1500. A second
        // annotation in the same millisecond gets 1501, so no text is overwritten;
        // getAnnotationList() gives the exact onsets.
        qint64 key = a.onset / 10000;
        while (map.contains(key))
            ++key;
        map.insert(key, QString::fromUtf8(a.annotation));
    }
    return map;
}

QString EDFReader::infoFull() const
{
    // QMap orders its entries by key, so the rows follow the translated titles and not the order
    // of these inserts.
    QMap<QString, QString> lines;
    lines.insert(tr("Duration"), TextHelper::TimeToText(m_duration, false));
    lines.insert(tr("Channels"), QString::number(m_channelCount));
    lines.insert(tr("Sampling rate"), QString::number(m_samplingRate, 'f', 2) + tr("Hz"));
    lines.insert(tr("Subject"), m_patient.patientName);
    lines.insert(tr("Start time"), m_start.toString(QStringLiteral("yyyy/MM/dd hh:mm:ss")));
    return TextHelper::printLikeTable(lines, QStringLiteral(":"));
}

QString EDFReader::infoShort() const
{
    return TextHelper::TimeToText(std::max(m_duration, 0.0), false) + QStringLiteral(", ")
           + QString::number(m_channelCount) + QStringLiteral("ch, ")
           + QString::number(std::max(m_samplingRate, 0.0), 'f', 2) + tr("Hz");
}

EDFInfo EDFReader::fileInfo(const QString &path)
{
    EDFInfo result;
    result.path = path;
    result.exists = QFile::exists(path);
    if (!result.exists)
        return result;
    // Uses a reader of its own, closed again below so that the path is free for others. When
    // opening fails, `exists` stays true while the channels, rate and duration keep their zeros.
    EDFReader reader(path);
    if (reader.open()) {
        result.channels = reader.channelAmount();
        result.samplingRate = reader.samplingRate();
        result.duration = reader.getSeconds();
        result.start = reader.startDate();
        result.unit = reader.dimension();
        reader.close();
    }
    return result;
}

QString EDFReader::timeToText(double seconds, bool withMilliseconds)
{
    return TextHelper::TimeToText(seconds, withMilliseconds);
}

QString EDFReader::shortfallText() const
{
    // Also covers a header that does not count its records: -1 is below any number of records
    // read, so no shortfall is reported.
    if (m_declaredRecords <= m_dataRecords)
        return QString();
    return tr("it was cut short: it holds %1 of the %2 data records its header counts")
        .arg(m_dataRecords)
        .arg(m_declaredRecords);
}
