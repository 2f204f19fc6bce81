#include "FilteredCopy.h"

#include "ButterworthFilter.h"
#include "EDFReader.h"
#include "EDFWriter.h"
#include "FilterDesign.h"
#include "NotchFilter.h"

#include <QFile>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace {

constexpr int kFilterOrder = 4;
constexpr float kNotchBandwidthHz = 1.0f;
// Records read with one read: a few MB, whatever the record's shape.
constexpr qint64 kChunkBytes = qint64(4) << 20;

using Chain = std::vector<std::unique_ptr<AbstractFilter>>;

Chain buildChain(float rate, const FilteredCopy::Filters &f)
{
    Chain chain;
    if (f.highPass > 0)
        chain.push_back(std::make_unique<ButterworthFilter>(AbstractFilter::HighPass, kFilterOrder, rate,
                                                            float(f.highPass), float(f.highPass)));
    if (f.lowPass > 0)
        chain.push_back(std::make_unique<ButterworthFilter>(AbstractFilter::LowPass, kFilterOrder, rate,
                                                            float(f.lowPass), float(f.lowPass)));
    if (f.notch > 0)
        chain.push_back(std::make_unique<NotchFilter>(rate, float(f.notch), kNotchBandwidthHz));
    return chain;
}

// Widens a signal's range to hold [low, high], keeping its step (physical
// per digital unit) as far as the format's digital range allows.
void widen(ChannelDim &dim, double low, double high, bool bdf)
{
    const int formatMin = bdf ? -8388608 : -32768;
    const int formatMax = bdf ? 8388607 : 32767;
    const double step = (dim.physicalMax - dim.physicalMin) / double(dim.digitalMax - dim.digitalMin);
    // One step more on each side: the header keeps the range to 8 characters.
    const double below = std::max(0.0, std::ceil((dim.physicalMin - low) / step) + 1);
    const double above = std::max(0.0, std::ceil((high - dim.physicalMax) / step) + 1);
    const double digitalMin = double(dim.digitalMin) - below;
    const double digitalMax = double(dim.digitalMax) + above;
    dim.physicalMin -= below * step;
    dim.physicalMax += above * step;
    if (digitalMin >= formatMin && digitalMax <= formatMax) {
        dim.digitalMin = int(digitalMin);
        dim.digitalMax = int(digitalMax);
        return;
    }
    // Coarser steps over the whole digital range of the format.
    dim.digitalMin = formatMin;
    dim.digitalMax = formatMax;
}

} // namespace

FilteredCopy::Filters FilteredCopy::Filters::actingAt(double rate) const
{
    Filters acting = *this;
    if (!FilterDesign::frequencyUsable(highPass, rate))
        acting.highPass = 0;
    if (!FilterDesign::frequencyUsable(lowPass, rate))
        acting.lowPass = 0;
    if (!FilterDesign::frequencyUsable(notch, rate))
        acting.notch = 0;
    return acting;
}

bool FilteredCopy::Filters::any() const
{
    return highPass > 0 || lowPass > 0 || notch > 0 || !(gain == 1.0);
}

bool FilteredCopy::plan(const EDFReader &reader, const QString &target, const Filters &filters, QString *why)
{
    m_source = reader.getPath();
    m_target = target;
    m_filters = filters;
    m_rate = reader.samplingRate();
    m_recordDuration = reader.recordDuration();
    m_patient = reader.patientInfo();
    reader.getAnnotationList(m_annotations);
    m_layout = std::make_shared<edf_record_layout_struct>();
    if (!reader.recordLayout(m_layout.get())) {
        *why = QStringLiteral("cannot filter \"%1\": it is not open").arg(m_source);
        return false;
    }
    if (!std::isfinite(filters.lowPass) || !std::isfinite(filters.highPass) || !std::isfinite(filters.notch)
        || !std::isfinite(filters.gain)) {
        *why = QStringLiteral("filter values of \"%1\" are not numbers").arg(m_source);
        return false;
    }
    const edf_record_layout_struct &layout = *m_layout;
    if (layout.signal_count < 1 || !(m_rate > 0) || layout.signal_layout[0].samples_per_record < 1) {
        *why = QStringLiteral("cannot filter \"%1\": sampling rate %2 Hz").arg(m_source).arg(double(m_rate));
        return false;
    }
    for (int i = 1; i < layout.signal_count; ++i) {
        if (layout.signal_layout[i].samples_per_record != layout.signal_layout[0].samples_per_record) {
            *why = QStringLiteral("cannot filter \"%1\": its signals have different sampling rates").arg(m_source);
            return false;
        }
    }

    m_channels = reader.channelDims();
    for (ChannelDim &dim : m_channels) {
        if (filters.lowPass > 0)
            dim.prefilters.insert(QStringLiteral("LP2"), float(filters.lowPass));
        if (filters.highPass > 0)
            dim.prefilters.insert(QStringLiteral("HP2"), float(filters.highPass));
        if (filters.notch > 0)
            dim.prefilters.insert(QStringLiteral("BS2"), float(filters.notch));
        dim.exactRange = true;
    }
    return true;
}

bool FilteredCopy::write(const std::function<bool(int)> &progress, QString *why)
{
    why->clear();
    QList<Extremes> extremes;
    bool written = writePass(progress, &extremes, why);
    if (written) {
        // A filter that took the signal beyond its range: once more, with
        // the range widened to what the first pass met.
        bool widened = false;
        const bool bdf = EDFWriter::isFilenameBDF(m_target);
        for (qsizetype c = 0; c < m_channels.size(); ++c) {
            ChannelDim &dim = m_channels[c];
            const Extremes &e = extremes.at(c);
            if (e.any && (e.low < dim.physicalMin || e.high > dim.physicalMax)) {
                widen(dim, e.low, e.high, bdf);
                widened = true;
            }
        }
        if (widened)
            written = writePass(progress, &extremes, why);
    }
    if (!written)
        QFile::remove(m_target);
    return written;
}

bool FilteredCopy::writePass(const std::function<bool(int)> &progress, QList<Extremes> *extremes, QString *why)
{
    const edf_record_layout_struct &layout = *m_layout;
    const int channels = layout.signal_count;
    const int perRecord = layout.signal_layout[0].samples_per_record;
    const qint64 records = layout.records;
    extremes->fill(Extremes(), channels);

    QFile source(m_source);
    // Whole chunks straight into place, without the file's own buffer.
    if (!source.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
        *why = QStringLiteral("cannot read \"%1\": %2").arg(m_source, source.errorString());
        return false;
    }
    EDFWriter writer(m_target, m_channels, perRecord);
    if (!writer.isFileOpen() || !writer.setRecordDuration(m_recordDuration)) {
        *why = QStringLiteral("cannot write \"%1\"").arg(m_target);
        return false;
    }
    writer.setPatientInfo(m_patient);
    for (const edf_annotation_struct &a : std::as_const(m_annotations))
        writer.copyAnnotation(a);

    std::vector<Chain> chains;
    for (int c = 0; c < channels; ++c)
        chains.push_back(buildChain(m_rate, m_filters));

    const qint64 chunkRecords = std::max<qint64>(1, kChunkBytes / std::max<qint64>(1, layout.record_bytes));
    QByteArray bytes;
    std::vector<double> decoded(static_cast<size_t>(perRecord));
    std::vector<float> block;
    int lastPercent = -1;
    for (qint64 first = 0; first < records; first += chunkRecords) {
        const int percent = int(100 * first / records);
        if (percent != lastPercent) {
            lastPercent = percent;
            if (!progress(percent))
                return false;
        }
        const qint64 count = std::min(chunkRecords, records - first);
        const qint64 size = count * layout.record_bytes;
        bytes.resize(size);
        if (!source.seek(layout.header_bytes + first * layout.record_bytes)
            || source.read(bytes.data(), size) != size) {
            *why = QStringLiteral("cannot read \"%1\": %2").arg(m_source, source.errorString());
            return false;
        }
        // Channel-major, as the writer takes it.
        const qint64 n = count * perRecord;
        block.resize(size_t(n * channels));
        for (qint64 r = 0; r < count; ++r) {
            const auto *record = reinterpret_cast<const unsigned char *>(bytes.constData()) + r * layout.record_bytes;
            for (int c = 0; c < channels; ++c) {
                edf_decode_signal(&layout, c, record, decoded.data());
                float *out = block.data() + c * n + r * perRecord;
                // Negated as the record's readers see it, so the copy holds
                // what a read of the record, filtered, gives.
                for (int i = 0; i < perRecord; ++i)
                    out[i] = float(-decoded[size_t(i)] * m_filters.gain);
            }
        }
        for (int c = 0; c < channels; ++c) {
            float *samples = block.data() + c * n;
            for (const auto &filter : chains[size_t(c)])
                filter->Process(samples, int(n));
            // Written as a plain minimum and maximum, which the compiler runs
            // side by side; a value that is not a number falls out of both.
            float low = std::numeric_limits<float>::infinity();
            float high = -low;
            for (qint64 i = 0; i < n; ++i) {
                const float v = samples[i];
                low = v < low ? v : low;
                high = v > high ? v : high;
            }
            // The writer stores each value negated.
            Extremes &e = (*extremes)[c];
            if (low <= high && std::isfinite(low) && std::isfinite(high)) {
                e.low = e.any ? std::min(e.low, -double(high)) : -double(high);
                e.high = e.any ? std::max(e.high, -double(low)) : -double(low);
                e.any = true;
            }
        }
        if (!writer.writeData(int(n), block.data())) {
            *why = QStringLiteral("cannot write \"%1\"").arg(m_target);
            return false;
        }
    }
    if (!writer.close(true)) {
        *why = QStringLiteral("cannot write \"%1\"").arg(m_target);
        return false;
    }
    return progress(100);
}
