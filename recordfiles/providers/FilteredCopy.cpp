#include "FilteredCopy.h"

#include "BackgroundWork.h"
#include "ButterworthFilter.h"
#include "ChannelSections.h"
#include "EDFReader.h"
#include "EDFWriter.h"
#include "FileDisposal.h"
#include "FilterDesign.h"
#include "NotchFilter.h"
#include "RegularFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <QScopeGuard>
#include <QThread>

#include <algorithm>
#include <chrono>
#include <atomic>
#include <cmath>
#include <cstring>
#include <future>
#include <limits>
#include <mutex>
#include <new>
#include <system_error>
#include <vector>

namespace {

constexpr int kFilterOrder = 4;
constexpr float kNotchBandwidthHz = 1.0f;
// Records read with one read: a few MB, whatever the record's shape.
constexpr qint64 kChunkBytes = qint64(4) << 20;
// How far the copy's threads step back for the kept signal's filtering and
// the detection on it, which the window waits for first.
constexpr int kCopyNiceness = 5;
// How often a copy written ahead of its kept signal asks whether to stop.
constexpr std::chrono::milliseconds kStopPoll{10};

std::atomic<bool> writerThreadAllowed{true};

struct ChunkHook
{
    std::mutex mutex;
    std::function<void()> hook;
};

ChunkHook &chunkHook()
{
    static ChunkHook instance;
    return instance;
}

void runChunkHook()
{
    std::function<void()> hook;
    {
        const std::lock_guard lock(chunkHook().mutex);
        hook = chunkHook().hook;
    }
    if (hook)
        hook();
}

using Chain = std::vector<std::unique_ptr<AbstractFilter>>;

// One channel's filters, and all their second-order sections in order
// (*sectioned false when some filter is built of other recursions).
Chain buildChain(float rate, const FilteredCopy::Filters &f, QList<ChannelSections::Section> *sections,
                 bool *sectioned)
{
    Chain chain;
    *sectioned = true;
    const auto butterworth = [&](AbstractFilter::FilterTypeEnum kind, double cutOff) {
        auto filter = std::make_unique<ButterworthFilter>(kind, kFilterOrder, rate, float(cutOff), float(cutOff));
        *sectioned = *sectioned && ChannelSections::append(filter->firstStage(), sections)
                     && ChannelSections::append(filter->secondStage(), sections);
        chain.push_back(std::move(filter));
    };
    if (f.highPass > 0)
        butterworth(AbstractFilter::HighPass, f.highPass);
    if (f.lowPass > 0)
        butterworth(AbstractFilter::LowPass, f.lowPass);
    if (f.notch > 0) {
        auto filter = std::make_unique<NotchFilter>(rate, float(f.notch), kNotchBandwidthHz);
        *sectioned = *sectioned && ChannelSections::append(filter->iir(), sections);
        chain.push_back(std::move(filter));
    }
    return chain;
}

// The filters of every channel: their sections side by side where the
// filters are all built of them; the channels' own chains otherwise.
struct ChannelFilters
{
    std::unique_ptr<ChannelSections> bank;
    std::vector<Chain> chains;

    ChannelFilters(float rate, const FilteredCopy::Filters &filters, int channels)
    {
        QList<ChannelSections::Section> sections;
        bool sectioned = false;
        chains.push_back(buildChain(rate, filters, &sections, &sectioned));
        if (sectioned && !sections.isEmpty()) {
            bank = std::make_unique<ChannelSections>(sections, channels);
            chains.clear();
        }
        for (int c = 1; c < channels && !bank; ++c) {
            QList<ChannelSections::Section> unused;
            chains.push_back(buildChain(rate, filters, &unused, &sectioned));
        }
    }
};

// Channel c of one data record into out[i * stride], decoded as the record's
// readers see it (sign -1 for a file that stores negated samples), so the
// copy holds what a read of the record, filtered, gives, then scaled by the
// gain: through values (decodedValues) where there are any, else the
// layer's own decoding into decoded.
void decodeChannel(const edf_record_layout_struct &layout, const std::vector<float> &values, double sign,
                   double gain, const unsigned char *record, int c, std::vector<double> *decoded, float *out,
                   qsizetype stride)
{
    const int perRecord = layout.signal_layout[c].samples_per_record;
    if (!values.empty()) {
        const unsigned char *from = record + layout.signal_layout[c].record_offset;
        const float *value = values.data() + (qsizetype(c) << 16);
        for (int i = 0; i < perRecord; ++i)
            out[i * stride] = value[from[2 * i] | (from[2 * i + 1] << 8)];
        return;
    }
    edf_decode_signal(&layout, c, record, decoded->data());
    for (int i = 0; i < perRecord; ++i)
        out[i * stride] = float(sign * (*decoded)[size_t(i)] * gain);
}

// Extends [*low, *high] by n samples.
void extendExtremes(const float *samples, int n, float *low, float *high)
{
    float lo = *low;
    float hi = *high;
    for (int i = 0; i < n; ++i) {
        const float v = samples[i];
        lo = v < lo ? v : lo;
        hi = v > hi ? v : hi;
    }
    *low = lo;
    *high = hi;
}

// Records first .. first + count - 1 of the record file, as they lie in it.
bool readRecords(QFile &source, const edf_record_layout_struct &layout, qint64 first, qint64 count,
                 QByteArray *bytes, QString *why)
{
    const qint64 size = count * layout.record_bytes;
    bytes->resize(size);
    if (!source.seek(layout.header_bytes + first * layout.record_bytes) || source.read(bytes->data(), size) != size) {
        *why = QCoreApplication::translate("FilteredCopy", "cannot read \"%1\": %2").arg(source.fileName(), source.errorString());
        return false;
    }
    return true;
}

// What each stored value of a 2-byte signal becomes once decoded, as the
// record's readers see it (sign -1 for a file that stores negated samples),
// and scaled by the gain: the layer's own
// decoding run once over every 16-bit value, so that a sample then costs one
// look-up. Signal c's values start at c << 16.
std::vector<float> decodedValues(const edf_record_layout_struct &layout, double sign, double gain)
{
    constexpr int kValues = 1 << 16;
    std::vector<unsigned char> every(static_cast<size_t>(2 * kValues));
    for (int v = 0; v < kValues; ++v) {
        every[size_t(2 * v)] = static_cast<unsigned char>(v & 0xff);
        every[size_t(2 * v + 1)] = static_cast<unsigned char>(v >> 8);
    }
    // A record of one signal holding every value once.
    auto all = std::make_unique<edf_record_layout_struct>(layout);
    std::vector<double> decoded(static_cast<size_t>(kValues));
    std::vector<float> values(size_t(layout.signal_count) * kValues);
    for (int c = 0; c < layout.signal_count; ++c) {
        all->signal_layout[c].record_offset = 0;
        all->signal_layout[c].samples_per_record = kValues;
        edf_decode_signal(all.get(), c, every.data(), decoded.data());
        float *to = values.data() + (qsizetype(c) << 16);
        for (int v = 0; v < kValues; ++v)
            to[v] = float(sign * decoded[size_t(v)] * gain);
    }
    return values;
}

// Lowers the calling thread's share of the cores, and that of the threads it
// starts, for as long as it lives; the copy's threads end with the copy.
void yieldToKeeping()
{
    BackgroundWork::lowerThisThread(kCopyNiceness);
}

// Names the copy and, once a write failed, the system's reason (a full disk).
QString writeFailure(const QString &target, const EDFWriter &writer)
{
    const QString reason = writer.writeErrorText();
    return reason.isEmpty() ? QCoreApplication::translate("FilteredCopy", "cannot write \"%1\"").arg(target)
                            : QCoreApplication::translate("FilteredCopy", "cannot write \"%1\": %2").arg(target, reason);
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

void FilteredCopy::allowWriterThread(bool allowed)
{
    writerThreadAllowed.store(allowed, std::memory_order_relaxed);
}

void FilteredCopy::setChunkHook(std::function<void()> hook)
{
    const std::lock_guard lock(chunkHook().mutex);
    chunkHook().hook = std::move(hook);
}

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
        *why = QCoreApplication::translate("FilteredCopy", "cannot filter \"%1\": it is not open").arg(m_source);
        return false;
    }
    if (!std::isfinite(filters.lowPass) || !std::isfinite(filters.highPass) || !std::isfinite(filters.notch)
        || !std::isfinite(filters.gain)) {
        *why = QCoreApplication::translate("FilteredCopy", "filter values of \"%1\" are not numbers").arg(m_source);
        return false;
    }
    const edf_record_layout_struct &layout = *m_layout;
    if (layout.signal_count < 1 || !(m_rate > 0) || layout.signal_layout[0].samples_per_record < 1) {
        *why = QCoreApplication::translate("FilteredCopy", "cannot filter \"%1\": sampling rate %2 Hz").arg(m_source).arg(double(m_rate));
        return false;
    }
    for (int i = 1; i < layout.signal_count; ++i) {
        if (layout.signal_layout[i].samples_per_record != layout.signal_layout[0].samples_per_record) {
            *why = QCoreApplication::translate("FilteredCopy", "cannot filter \"%1\": its signals have different sampling rates").arg(m_source);
            return false;
        }
    }

    m_negated = reader.storesNegated();
    m_technician = reader.technician();
    m_annotationSignals = reader.annotationSignalCount();
    m_annotationSignalBytes = reader.annotationSignalBytes();
    m_channels = reader.channelDims();
    QList<std::pair<QString, double>> added;
    if (filters.lowPass > 0)
        added.append({QStringLiteral("LP2"), filters.lowPass});
    if (filters.highPass > 0)
        added.append({QStringLiteral("HP2"), filters.highPass});
    if (filters.notch > 0)
        added.append({QStringLiteral("BS2"), filters.notch});
    for (ChannelDim &dim : m_channels) {
        QString text = dim.prefilterText.value_or(QString());
        for (const auto &[name, hz] : std::as_const(added)) {
            dim.prefilters.insert(name, float(hz));
            text += (text.isEmpty() ? QString() : QStringLiteral(" ")) + EDFWriter::prefilterEntry(name, float(hz));
        }
        // The program's own records name their filters as they always have;
        // another writer's text stays as it was, the filters added behind it.
        if (m_negated)
            dim.prefilterText.reset();
        else
            dim.prefilterText = text;
        dim.exactRange = true;
    }
    return true;
}


void FilteredCopy::Extremes::fold(float chunkLow, float chunkHigh, bool negated)
{
    const double lo = negated ? -double(chunkHigh) : double(chunkLow);
    const double hi = negated ? -double(chunkLow) : double(chunkHigh);
    if (!(lo <= hi) || !std::isfinite(lo) || !std::isfinite(hi))
        return;
    low = any ? std::min(low, lo) : lo;
    high = any ? std::max(high, hi) : hi;
    any = true;
}

bool FilteredCopy::Extremes::beyond(const ChannelDim &dim) const
{
    return any && (low < dim.physicalMin || high > dim.physicalMax);
}

bool FilteredCopy::write(const std::function<bool(int)> &progress, QString *why)
{
    why->clear();
    // The kept signal is filtered beside the copy, so that whoever waits for
    // it can start long before the copy is written.
    std::atomic<bool> stopKeeping{false};
    std::future<void> keeping;
    if (m_keepSignal >= 0 && m_keepSignal < m_layout->signal_count && m_keptReady) {
        try {
            keeping = std::async(std::launch::async, [this, channels = m_channels, &stopKeeping] {
                keepFilteredSignal(channels, stopKeeping);
            });
        } catch (const std::system_error &) {
            // No thread to be had: the signal is read back from the copy.
        }
    }
    // The detection waits on the kept signal, not on the copy: the copy
    // (this thread and the writer's it starts) yields the cores to them.
    if (keeping.valid())
        yieldToKeeping();
    const auto settle = qScopeGuard([&] {
        if (keeping.valid()) {
            stopKeeping.store(true);
            keeping.wait();
        }
    });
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
            if (e.beyond(dim)) {
                widen(dim, e.low, e.high, bdf);
                widened = true;
            }
        }
        if (widened)
            written = writePass(progress, &extremes, why);
    }
    // Handed over before the copy is reported in place, or stopped: a stop
    // asked meanwhile ends the keeping wherever it is, its last coding pass
    // included.
    if (keeping.valid()) {
        stopKeeping.store(!written);
        while (written && keeping.wait_for(kStopPoll) != std::future_status::ready) {
            if (!progress(100)) {
                stopKeeping.store(true);
                written = false;
            }
        }
        keeping.wait();
    }
    if (!written)
        FileDisposal::remove(m_target);
    return written;
}

void FilteredCopy::keepFilteredSignal(QList<ChannelDim> channels, const std::atomic<bool> &stop) const
{
    const edf_record_layout_struct &layout = *m_layout;
    const int signal = m_keepSignal;
    const int perRecord = layout.signal_layout[0].samples_per_record;
    const qint64 records = layout.records;
    QList<float> samples;
    try {
        samples.resize(records * perRecord);
    } catch (const std::bad_alloc &) {
        return; // no room: the signal is read back from the copy instead
    }
    QFile source(m_source);
    // A record that cannot be read (or is no regular file): the copy says so.
    if (!RegularFile::open(source, QIODevice::ReadOnly | QIODevice::Unbuffered))
        return;
    // Each lane of the sections, and each chain, does the same arithmetic
    // whichever channels are beside it: alone, the signal comes out as the
    // copy holds it. Chunks and records as the copy's passes take them, so
    // that the extremes, and the range they widen, are the same.
    ChannelFilters filters(m_rate, m_filters, 1);
    const qint64 chunkRecords = std::max<qint64>(1, kChunkBytes / std::max<qint64>(1, layout.record_bytes));
    QByteArray bytes;
    std::vector<double> decoded(static_cast<size_t>(perRecord));
    const double sign = m_negated ? -1.0 : 1.0;
    const std::vector<float> values = layout.sample_bytes == 2 ? decodedValues(layout, sign, m_filters.gain)
                                                               : std::vector<float>();
    const qsizetype stride = filters.bank ? filters.bank->stride() : 1;
    std::vector<float> frames(filters.bank ? size_t(perRecord) * size_t(stride) : 0);
    Extremes extremes;
    for (qint64 first = 0; first < records; first += chunkRecords) {
        if (stop.load())
            return;
        const qint64 count = std::min(chunkRecords, records - first);
        QString why;
        if (!readRecords(source, layout, first, count, &bytes, &why))
            return;
        float low = std::numeric_limits<float>::infinity();
        float high = -std::numeric_limits<float>::infinity();
        for (qint64 r = 0; r < count; ++r) {
            const auto *record = reinterpret_cast<const unsigned char *>(bytes.constData()) + r * layout.record_bytes;
            float *to = samples.data() + (first + r) * perRecord;
            if (filters.bank) {
                decodeChannel(layout, values, sign, m_filters.gain, record, signal, &decoded, frames.data(), stride);
                filters.bank->process(frames.data(), perRecord);
                for (int i = 0; i < perRecord; ++i)
                    to[i] = frames[size_t(i * stride)];
            } else {
                decodeChannel(layout, values, sign, m_filters.gain, record, signal, &decoded, to, 1);
                for (const auto &filter : filters.chains.front())
                    filter->Process(to, perRecord);
            }
            extendExtremes(to, perRecord, &low, &high);
        }
        extremes.fold(low, high, m_negated);
    }
    // The copy widens this signal's range as its first pass finds it must,
    // by these extremes, whatever the other signals need.
    if (extremes.beyond(channels[signal]))
        widen(channels[signal], extremes.low, extremes.high, EDFWriter::isFilenameBDF(m_target));
    if (!storeAndReadBack(channels, stop, &samples) || stop.load())
        return;
    m_keptReady(std::move(samples));
}

bool FilteredCopy::storeAndReadBack(const QList<ChannelDim> &channels, const std::atomic<bool> &stop,
                                    QList<float> *samples) const
{
    const int signal = m_keepSignal;
    const int perRecord = m_layout->signal_layout[0].samples_per_record;
    const qint64 total = samples->size();
    const int width = EDFWriter::isFilenameBDF(m_target) ? 3 : 2;
    // The copy's header, and the coding it fixes, on a record of one data
    // record of its own: a reader of it decodes as a reader of the copy will.
    QTemporaryFile probe(QDir::temp().filePath(QStringLiteral("kavrolinth-XXXXXX.")
                                               + QFileInfo(m_target).suffix()));
    if (!probe.open())
        return false;
    probe.close();
    {
        EDFWriter writer(probe.fileName(), channels, perRecord);
        const std::vector<float> silence(size_t(perRecord) * size_t(channels.size()), 0.0f);
        if (!writer.isFileOpen() || !writer.setRecordDuration(m_recordDuration) || !keepForeignHeader(&writer)
            || !writer.writeData(perRecord, silence.data()))
            return false;
        // Each piece's codes packed at the start of the list, over samples
        // already coded: no more memory than the samples take.
        constexpr int kPiece = 1 << 14;
        std::vector<unsigned char> codes(static_cast<size_t>(kPiece) * 3);
        auto *bytes = reinterpret_cast<unsigned char *>(samples->data());
        for (qint64 first = 0; first < total; first += kPiece) {
            if (stop.load())
                return false;
            const int count = int(std::min<qint64>(kPiece, total - first));
            if (!writer.encodeSamples(signal, count, samples->constData() + first, codes.data()))
                return false;
            std::memcpy(bytes + first * width, codes.data(), size_t(count) * size_t(width));
        }
        if (!writer.close(false))
            return false;
    }
    EDFReader reader(probe.fileName());
    auto layout = std::make_unique<edf_record_layout_struct>();
    if (!reader.open() || !reader.recordLayout(layout.get()) || signal >= layout->signal_count
        || layout->sample_bytes != width)
        return false;
    // From the end backwards, each sample decoded in place of its bytes: the
    // bytes of sample i lie before the decoded sample i + 1. The reader's own
    // decoding, then its polarity.
    const double sign = reader.storesNegated() ? -1.0 : 1.0;
    edf_signal_layout_struct &coding = layout->signal_layout[signal];
    coding.record_offset = 0;
    constexpr int kPiece = 1 << 14;
    std::vector<unsigned char> codes(static_cast<size_t>(kPiece) * 3);
    std::vector<double> decoded(static_cast<size_t>(kPiece));
    const auto *bytes = reinterpret_cast<const unsigned char *>(samples->constData());
    for (qint64 end = total; end > 0;) {
        if (stop.load())
            return false;
        const int count = int(std::min<qint64>(kPiece, end));
        const qint64 first = end - count;
        std::memcpy(codes.data(), bytes + first * width, size_t(count) * size_t(width));
        coding.samples_per_record = count;
        edf_decode_signal(layout.get(), signal, codes.data(), decoded.data());
        float *to = samples->data() + first;
        for (int i = 0; i < count; ++i)
            to[i] = float(sign * decoded[size_t(i)]);
        end = first;
    }
    return true;
}

bool FilteredCopy::keepForeignHeader(EDFWriter *writer) const
{
    return m_negated || writer->keepHeaderOf(m_technician, m_annotationSignals, m_annotationSignalBytes, false);
}

bool FilteredCopy::writePass(const std::function<bool(int)> &progress, QList<Extremes> *extremes, QString *why)
{
    const edf_record_layout_struct &layout = *m_layout;
    const int channels = layout.signal_count;
    const int perRecord = layout.signal_layout[0].samples_per_record;
    const qint64 records = layout.records;
    extremes->fill(Extremes(), channels);

    QFile source(m_source);
    // Whole chunks straight into place, without the file's own buffer; a
    // record swapped for a FIFO or a device is refused, never waited on.
    QString unreadable;
    if (!RegularFile::open(source, QIODevice::ReadOnly | QIODevice::Unbuffered, &unreadable)) {
        *why = QCoreApplication::translate("FilteredCopy", "cannot read \"%1\": %2").arg(m_source, unreadable);
        return false;
    }
    EDFWriter writer(m_target, m_channels, perRecord);
    if (!writer.isFileOpen() || !writer.setRecordDuration(m_recordDuration)) {
        *why = QCoreApplication::translate("FilteredCopy", "cannot write \"%1\"").arg(m_target);
        return false;
    }
    // Another writer's file keeps its header and polarity, so that it means
    // the same to every reader, this program's and the others'.
    if (!keepForeignHeader(&writer)) {
        *why = QCoreApplication::translate("FilteredCopy", "cannot write \"%1\"").arg(m_target);
        return false;
    }
    writer.setPatientInfo(m_patient);
    for (const edf_annotation_struct &a : std::as_const(m_annotations))
        writer.copyAnnotation(a);

    ChannelFilters filters(m_rate, m_filters, channels);
    ChannelSections *bank = filters.bank.get();
    const qint64 chunkRecords = std::max<qint64>(1, kChunkBytes / std::max<qint64>(1, layout.record_bytes));
    QByteArray bytes;
    std::vector<double> decoded(static_cast<size_t>(perRecord));
    const double sign = m_negated ? -1.0 : 1.0;
    const std::vector<float> values = layout.sample_bytes == 2 ? decodedValues(layout, sign, m_filters.gain)
                                                               : std::vector<float>();
    // One record at a time through the filters, so that its samples stay in
    // the cache, frame by frame with the sections side by side; then into
    // the chunk's block, channel-major as the writer takes it. Where there
    // are cores to spare the writer writes one chunk's block while the next
    // is filtered into the other; the chunks still reach it in order.
    bool beside = writerThreadAllowed.load(std::memory_order_relaxed) && QThread::idealThreadCount() > 1;
    std::vector<float> frames(bank ? size_t(perRecord) * size_t(bank->stride()) : 0);
    std::vector<float> blocks[2];
    int filling = 0;
    std::vector<float> low(static_cast<size_t>(channels));
    std::vector<float> high(static_cast<size_t>(channels));
    std::future<bool> written;
    // Every way out waits for the chunk being written: the writer and its
    // block outlive the write.
    const auto settle = qScopeGuard([&written] {
        if (written.valid())
            written.wait();
    });
    for (qint64 first = 0; first < records; first += chunkRecords) {
        // Asked at every chunk, not only as the percent moves: a stopped
        // copy of two days ends within a few megabytes, not within 28.
        runChunkHook();
        if (!progress(int(100 * first / records)))
            return false;
        const qint64 count = std::min(chunkRecords, records - first);
        if (!readRecords(source, layout, first, count, &bytes, why))
            return false;
        const qsizetype n = count * perRecord; // per channel
        std::vector<float> &block = blocks[filling];
        block.resize(size_t(n) * size_t(channels));
        std::fill(low.begin(), low.end(), std::numeric_limits<float>::infinity());
        std::fill(high.begin(), high.end(), -std::numeric_limits<float>::infinity());
        for (qint64 r = 0; r < count; ++r) {
            const auto *record = reinterpret_cast<const unsigned char *>(bytes.constData()) + r * layout.record_bytes;
            const auto segment = [&](int c) { return block.data() + qsizetype(c) * n + r * perRecord; };
            const qsizetype stride = bank ? bank->stride() : 1;
            for (int c = 0; c < channels; ++c)
                decodeChannel(layout, values, sign, m_filters.gain, record, c, &decoded,
                              bank ? frames.data() + c : segment(c), stride);
            if (bank) {
                bank->process(frames.data(), perRecord);
                for (int c = 0; c < channels; ++c) {
                    float *to = segment(c);
                    const float *from = frames.data() + c;
                    for (int i = 0; i < perRecord; ++i)
                        to[i] = from[i * stride];
                }
            } else {
                for (int c = 0; c < channels; ++c) {
                    for (const auto &filter : filters.chains[size_t(c)])
                        filter->Process(segment(c), perRecord);
                }
            }
            for (int c = 0; c < channels; ++c)
                extendExtremes(segment(c), perRecord, &low[size_t(c)], &high[size_t(c)]);
        }
        for (int c = 0; c < channels; ++c)
            (*extremes)[c].fold(low[size_t(c)], high[size_t(c)], m_negated);
        // The previous chunk first; the writer is this thread's again after it.
        if (written.valid() && !written.get()) {
            *why = writeFailure(m_target, writer);
            return false;
        }
        const float *data = block.data();
        if (beside) {
            try {
                written = std::async(std::launch::async, [&writer, n, data] { return writer.writeData(int(n), data); });
                filling = 1 - filling;
                continue;
            } catch (const std::system_error &) {
                beside = false; // no thread to be had: on this one, as on one core
            }
        }
        if (!writer.writeData(int(n), data)) {
            *why = writeFailure(m_target, writer);
            return false;
        }
    }
    if (written.valid() && !written.get()) {
        *why = writeFailure(m_target, writer);
        return false;
    }
    if (!writer.close(true)) {
        *why = writeFailure(m_target, writer);
        return false;
    }
    return progress(100);
}
