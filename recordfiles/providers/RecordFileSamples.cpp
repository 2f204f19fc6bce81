#include "RecordFileSamples.h"

#include "EDFDataProvider.h"
#include "EDFReader.h"
#include "EdfFileLayer.h"
#include "FileDisposal.h"

#include <QCoreApplication>
#include <QFile>

#include <algorithm>
#include <cerrno>
#include <limits>

#include <fcntl.h>
#include <unistd.h>

namespace {

// Bytes of other signals between two spans of one, from which reading the
// spans alone saves more than the system calls it costs, as in the file layer.
constexpr qint64 kSpansOnlyGap = 8192;

} // namespace

RecordFileSamples::RecordFileSamples(EDFDataProvider &provider)
    : m_layout(std::make_unique<edf_record_layout_struct>())
{
    const EDFReader *source = provider.sampleSource();
    if (!provider.isValid() || !source || !source->recordLayout(m_layout.get())) {
        m_error = QCoreApplication::translate("RecordFileSamples", "the record is not open");
        return;
    }
    m_path = source->getPath();
    do {
        m_fd = ::open(QFile::encodeName(m_path).constData(), O_RDONLY | O_CLOEXEC);
    } while (m_fd < 0 && errno == EINTR);
    if (m_fd < 0) {
        m_error = qt_error_string(errno);
        return;
    }
    m_file = std::make_unique<QFile>();
    // Reads go to the file as asked: a signal's spans read alone are not
    // filled up to a buffer's size with what lies between.
    if (!m_file->open(m_fd, QIODevice::ReadOnly | QIODevice::Unbuffered, QFileDevice::DontCloseHandle)) {
        m_error = m_file->errorString();
        return;
    }
    m_negated = source->storesNegated();
    // The copy is written in whole data records and may run past the
    // record's last sample.
    m_length = std::min<qint64>(source->lengthSamples(), provider.getDurationSamples());
    m_rate = provider.getSamplingRate();
    m_durationSeconds = provider.getDurationSeconds();
    m_durationSamples = provider.getDurationSamples();
    m_names = provider.getChannelNames();
    m_types = provider.getChannelTypes();
    for (int i = 0; i < m_names.size(); ++i)
        m_factors.append(provider.microvoltFactor(i));
    m_markers = provider.getMarkers();
    m_valid = true;
}

RecordFileSamples::~RecordFileSamples()
{
    m_file.reset();
    // The file may be a filtered copy removed meanwhile, of which this is the
    // last descriptor: its closing frees a day's copy, a quarter of a second
    // and more, which whatever thread lets go of the reader (the window's)
    // must not wait for.
    FileDisposal::close(m_fd);
}

bool RecordFileSamples::loadRecords(qint64 first, qint64 count)
{
    if (first == m_firstRecord && count <= m_recordCount)
        return true;
    const qint64 bytes = count * m_layout->record_bytes;
    m_firstRecord = -1;
    m_recordCount = 0;
    m_records.resize(bytes);
    if (!m_file->seek(m_layout->header_bytes + first * m_layout->record_bytes) || readRecords(0, bytes) != bytes) {
        noteReadFailure();
        return false;
    }
    m_firstRecord = first;
    m_recordCount = count;
    return true;
}

void RecordFileSamples::noteReadFailure()
{
    m_error = m_file->error() != QFileDevice::NoError
                  ? m_file->errorString()
                  : QCoreApplication::translate("RecordFileSamples", "the file ends before its last data record");
}

qint64 RecordFileSamples::readRecords(qint64 at, qint64 bytes)
{
    const qint64 read = m_file->read(m_records.data() + at, bytes);
    if (read > 0)
        edf_note_read(read);
    return read;
}

QList<float> RecordFileSamples::getSingleChannelDataSamples(uint channel, uint startSample, int endSample)
{
    if (!m_valid)
        return {};
    qint64 end = m_length;
    if (endSample >= 0 && endSample <= end)
        end = endSample;
    const qint64 start = startSample;
    if (start >= end)
        return {};
    // A channel beyond the last gives zeros, as the provider's reader does.
    QList<float> samples(end - start, 0.0f);
    if (channel >= uint(m_layout->signal_count))
        return samples;
    const qint64 perRecord = m_layout->signal_layout[channel].samples_per_record;
    if (perRecord <= 0)
        return samples;
    // A signal's samples past the file's last data record stay 0.
    const qint64 first = start / perRecord;
    const qint64 last = std::min((end - 1) / perRecord, m_layout->records - 1);
    if (first > last)
        return samples;
    m_decoded.resize(std::size_t(perRecord));
    const double sign = m_negated ? -1.0 : 1.0;
    float *out = samples.data();
    const auto decode = [&](qint64 record, const char *bytes) {
        edf_decode_signal(m_layout.get(), int(channel), reinterpret_cast<const unsigned char *>(bytes),
                          m_decoded.data());
        const qint64 recordStart = record * perRecord;
        const qint64 from = std::max(start, recordStart);
        const qint64 to = std::min(end, recordStart + perRecord);
        for (qint64 i = from; i < to; ++i)
            out[i - start] = float(sign * m_decoded[std::size_t(i - recordStart)]);
    };
    // A failed read gives zeros, as the file layer's reads do.
    const qint64 spanBytes = perRecord * m_layout->sample_bytes;
    if (m_spansOnly && m_layout->record_bytes - spanBytes >= kSpansOnlyGap) {
        // The signal's bytes of each record in its place in one record's
        // room: what lies between is never read.
        const qint64 spanStart = m_layout->signal_layout[channel].record_offset;
        m_records.resize(m_layout->record_bytes);
        m_firstRecord = -1;
        m_recordCount = 0;
        for (qint64 record = first; record <= last; ++record) {
            if (!m_file->seek(m_layout->header_bytes + record * m_layout->record_bytes + spanStart)
                || readRecords(spanStart, spanBytes) != spanBytes) {
                noteReadFailure();
                std::fill(samples.begin(), samples.end(), 0.0f);
                return samples;
            }
            decode(record, m_records.constData());
        }
        return samples;
    }
    if (!loadRecords(first, last - first + 1))
        return samples;
    for (qint64 record = first; record <= last; ++record)
        decode(record, m_records.constData() + (record - first) * m_layout->record_bytes);
    return samples;
}
