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

void EcgDenoise::initPadded(const QString &folder, const double *signal, int n, double pad,
                            bool mirror)
{
    m_folder = folder;
    m_result = {};
    m_samplingRate = pad;
    m_sampleCount = n > 0 && signal ? n : 0;
    m_pad = pad > 0.0 ? int(pad) : 0;
    m_padded.clear();
    n = m_sampleCount;
    if (n == 0)
        return;

    const int p = m_pad;
    // The inverse transform rebuilds a multiple of 2^levels samples; the right
    // padding is stretched to such a length so that the whole signal is rebuilt.
    int length = 2 * p + n;
    const int l = levels(pad);
    if (l > 0 && l < 30) {
        const int block = 1 << l;
        length = (length + block - 1) / block * block;
    }
    m_padded.resize(length);
    for (int i = 0; i < n; ++i)
        m_padded[p + i] = signal[i];
    // Mirroring p samples about an end needs p + 1 samples: a signal of exactly
    // p samples (one second) repeats its end values instead.
    const bool mirrored = mirror && p < n;
    for (int t = 1; t <= p; ++t) {
        m_padded[p - t] = mirrored ? signal[t] : signal[0];
        m_padded[p + n - 1 + t] = mirrored ? signal[n - 1 - t] : signal[n - 1];
    }
    for (int i = 2 * p + n; i < length; ++i)
        m_padded[i] = m_padded[2 * p + n - 1];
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
