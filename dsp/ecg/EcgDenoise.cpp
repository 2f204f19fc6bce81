#include "EcgDenoise.h"

#include <algorithm>
#include <cmath>

EcgDenoise::~EcgDenoise() = default;

int EcgDenoise::levels(double rate)
{
    if (rate <= 0.0)
        return -1;
    return int(std::ceil(std::log2(rate / 0.8)) - 1);
}

void EcgDenoise::init(const QString &folder, double *signal, int n, double pad, bool mirror)
{
    initPadded(folder, signal, n, pad, mirror);
    m_signal = signal;
}

void EcgDenoise::initReadOnly(const QString &folder, const double *signal, int n, double pad,
                              bool mirror)
{
    initPadded(folder, signal, n, pad, mirror);
    m_signal = nullptr;
}

std::vector<double> EcgDenoise::takeResult()
{
    return std::move(m_result);
}

int EcgDenoise::initPadding(const QString &folder, const double *signal, const float *floatSignal,
                             int n, double pad, bool mirror)
{
    m_folder = folder;
    m_result = {};
    m_samplingRate = pad;
    m_sampleCount = n > 0 && (signal || floatSignal) ? n : 0;
    m_pad = pad > 0.0 ? int(pad) : 0;
    m_padded.clear();
    m_source = signal;
    m_floatSource = signal ? nullptr : floatSignal;
    m_filtersLoaded = false;
    n = m_sampleCount;
    // Mirroring p samples about an end needs p + 1 samples: a signal of exactly
    // p samples (one second) repeats its end values instead.
    m_mirrorEnds = mirror && m_pad < n;
    // The inverse transform rebuilds a multiple of 2^levels samples; the right
    // padding is stretched to such a length so that the whole signal is rebuilt.
    int length = n == 0 ? 0 : 2 * m_pad + n;
    const int l = levels(pad);
    if (length > 0 && l > 0 && l < 30) {
        const int block = 1 << l;
        length = (length + block - 1) / block * block;
    }
    m_paddedLength = length;
    return length;
}

double EcgDenoise::paddedValue(int q) const
{
    const int p = m_pad;
    const int n = m_sampleCount;
    auto signal = [this](int i) { return m_floatSource ? double(m_floatSource[i]) : m_source[i]; };
    if (q >= p && q < p + n)
        return signal(q - p);
    if (q < p)
        return m_mirrorEnds ? signal(p - q) : signal(0);
    // The stretched end repeats the last padding value.
    const int t = std::min(q - (p + n - 1), p);
    return m_mirrorEnds ? signal(n - 1 - t) : signal(n - 1);
}

void EcgDenoise::initPadded(const QString &folder, const double *signal, int n, double pad,
                            bool mirror)
{
    const int length = initPadding(folder, signal, nullptr, n, pad, mirror);
    m_padded.resize(length);
    for (int q = 0; q < length; ++q)
        m_padded[q] = paddedValue(q);
    m_source = nullptr;
}

void EcgDenoise::initSegmented(const QString &folder, const double *signal, int n, double pad,
                               bool mirror)
{
    initPadding(folder, signal, nullptr, n, pad, mirror);
    m_signal = nullptr;
}

void EcgDenoise::initSegmented(const QString &folder, const float *signal, int n, double pad,
                               bool mirror)
{
    initPadding(folder, nullptr, signal, n, pad, mirror);
    m_signal = nullptr;
}

// The transform is linear and local: a sample of the result depends only on
// the padded copy around it. A window starting and ending on multiples of
// 2^levels is transformed exactly like that stretch of the whole padded copy,
// except near its own ends, where the levels are mirrored instead of read; a
// margin of a few filter lengths per level keeps those ends away from the
// samples handed out.
const double *EcgDenoise::baselineFree(int from, int to)
{
    const int n = m_sampleCount;
    const int l = levels(m_samplingRate);
    if ((!m_source && !m_floatSource) || l < 1 || from < 0 || to > n || from >= to)
        return nullptr;
    if (!m_filtersLoaded) {
        if (!loadFilters(m_folder + QStringLiteral("/daub2.flt")))
            return nullptr;
        m_filtersLoaded = true;
    }
    const long long total = m_paddedLength;
    long long first = 0;
    long long last = total;
    if (l < 24) {
        const long long block = 1LL << l;
        const long long margin = 8LL * filterReach() * block;
        first = std::max(0LL, (from + 0LL + m_pad) / block * block - margin);
        last = std::min(total, (to + 0LL + m_pad + block - 1) / block * block + margin);
    }
    const int length = int(last - first);
    sizeForWindow(m_window, length);
    // The signal itself straight, the padding around it value by value.
    const int inside = std::clamp(m_pad - int(first), 0, length);
    const int outside = std::clamp(m_pad + n - int(first), inside, length);
    for (int i = 0; i < inside; ++i)
        m_window[i] = paddedValue(int(first) + i);
    const int offset = int(first) - m_pad;
    if (m_floatSource) {
        for (int i = inside; i < outside; ++i)
            m_window[i] = double(m_floatSource[offset + i]);
    } else {
        for (int i = inside; i < outside; ++i)
            m_window[i] = m_source[offset + i];
    }
    for (int i = outside; i < length; ++i)
        m_window[i] = paddedValue(int(first) + i);
    exchangeData(m_window);
    forward(l);
    const std::vector<int> &lengths = levelLengths(l, length);
    double *work = data();
    std::fill(work, work + lengths[0], 0.0);
    inverse(l);
    m_sampleCount = n; // the transform counted the window's samples
    return work + (from + m_pad - first);
}

bool EcgDenoise::removeBaseline()
{
    if (m_padded.empty())
        return false;
    const int l = levels(m_samplingRate);
    if (l < 1)
        return false;
    const int n = m_sampleCount;
    const int length = int(m_padded.size());
    // The transform takes the padded copy over as its work buffer.
    if (!initTransform(m_folder + QStringLiteral("/daub2.flt"), std::move(m_padded)))
        return false;

    forward(l);
    const std::vector<int> &lengths = levelLengths(l, length);
    double *work = data();
    for (int i = 0; i < lengths[0]; ++i)
        work[i] = 0.0;
    inverse(l);
    if (m_signal) {
        for (int i = 0; i < n; ++i)
            m_signal[i] = work[m_pad + i];
        release();
    } else {
        // The result stays in the transform's buffer, moved to its start.
        m_result = takeData();
        std::copy(m_result.begin() + m_pad, m_result.begin() + m_pad + n, m_result.begin());
        m_result.resize(n);
    }
    m_sampleCount = n;
    return true;
}
