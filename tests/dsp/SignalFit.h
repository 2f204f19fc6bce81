#pragma once

#include "AbstractFilter.h"
#include "TestSupport.h"

#include <QFile>
#include <QList>

#include <cmath>
#include <cstring>
#include <random>

// Helpers shared by the filter tests: test signals and the amplitude of a
// sinusoid in a filter's output.
namespace signalfit {

inline QList<float> sine(double frequency, double fs, int count, double amplitude = 1.0, double offset = 0.0)
{
    QList<float> out(count);
    for (int i = 0; i < count; ++i)
        out[i] = float(offset + amplitude * std::sin(2.0 * M_PI * frequency * i / fs));
    return out;
}

inline QList<float> noise(int count, unsigned seed = 7, double amplitude = 100.0)
{
    std::mt19937 gen(seed);
    std::uniform_real_distribution<double> dist(-amplitude, amplitude);
    QList<float> out(count);
    for (float &v : out)
        v = float(dist(gen));
    return out;
}

// Samples of the shared MIT-BIH record 100 (lead MLII, 360 Hz, 200 units per
// mV), from sample `from` on; empty when the file cannot be read.
inline QList<float> mitdb100(int from, int count)
{
    QFile file(kavtest::sharedDataPath(QStringLiteral("ecg/mitdb-100.i16")));
    if (!file.open(QIODevice::ReadOnly) || !file.seek(2 * qint64(from)))
        return {};
    const QByteArray bytes = file.read(2 * qint64(count));
    const auto *raw = reinterpret_cast<const uchar *>(bytes.constData());
    QList<float> out;
    for (qsizetype i = 0; i + 1 < bytes.size(); i += 2)
        out.append(float(qint16(raw[i] | (raw[i + 1] << 8))));
    return out;
}

// Noise with zeros of both signs, infinities (alone and in runs) and NaNs
// sprinkled in: the values where a rearranged computation most easily strays.
inline QList<float> noiseWithSpecials(int count, unsigned seed = 11)
{
    QList<float> out = noise(count, seed, 50.0);
    const float specials[] = {0.0f, -0.0f, INFINITY, -INFINITY, NAN, 1e-30f, -1e-40f};
    std::mt19937 gen(seed);
    for (qsizetype i = 0; i + 3 < out.size(); i += 97) {
        const float v = specials[gen() % std::size(specials)];
        out[i] = v;
        if (gen() % 2)
            out[i + 1] = out[i + 2] = v;
    }
    return out;
}

// Least-squares fit of y[i] ~ A*sin(w*i) + B*cos(w*i) + C over i = from..size-1,
// with w in radians per sample (0 < w < pi); returns sqrt(A^2 + B^2). Exact for a
// settled sinusoid whatever the number of periods in the window.
inline double sineAmplitude(const QList<float> &y, int from, double w)
{
    double m[3][4] = {};
    for (qsizetype i = from; i < y.size(); ++i) {
        const double r[3] = {std::sin(w * i), std::cos(w * i), 1.0};
        for (int p = 0; p < 3; ++p) {
            for (int q = 0; q < 3; ++q)
                m[p][q] += r[p] * r[q];
            m[p][3] += r[p] * y[i];
        }
    }
    // Gaussian elimination; the normal matrix is symmetric positive definite.
    for (int p = 0; p < 3; ++p)
        for (int q = p + 1; q < 3; ++q) {
            const double f = m[q][p] / m[p][p];
            for (int k = p; k < 4; ++k)
                m[q][k] -= f * m[p][k];
        }
    double c[3];
    for (int p = 2; p >= 0; --p) {
        double s = m[p][3];
        for (int k = p + 1; k < 3; ++k)
            s -= m[p][k] * c[k];
        c[p] = s / m[p][p];
    }
    return std::hypot(c[0], c[1]);
}

// Steady-state gain of a filter at f (Hz): 40 s of a unit sine (long enough for
// the slowest designs tested to settle), fitted over the following 10 s.
inline double measuredGain(AbstractFilter &filter, double f, double fs)
{
    const int settle = int(40 * fs);
    const int count = settle + int(10 * fs);
    const QList<float> y = filter.Process(sine(f, fs, count));
    return sineAmplitude(y, settle, 2.0 * M_PI * f / fs);
}

// Magnitude of the bilinear (prewarped) Butterworth low-pass of order n.
inline double lowPassMagnitude(double f, double fc, double fs, int n)
{
    const double ratio = std::tan(M_PI * f / fs) / std::tan(M_PI * fc / fs);
    return 1.0 / std::sqrt(1.0 + std::pow(ratio, 2 * n));
}

inline double highPassMagnitude(double f, double fc, double fs, int n)
{
    const double ratio = std::tan(M_PI * fc / fs) / std::tan(M_PI * f / fs);
    return 1.0 / std::sqrt(1.0 + std::pow(ratio, 2 * n));
}

inline double maxAbs(const QList<float> &y, int from = 0)
{
    double m = 0.0;
    for (qsizetype i = from; i < y.size(); ++i)
        m = std::max(m, double(std::fabs(y[i])));
    return m;
}

inline bool allFinite(const QList<float> &y)
{
    for (float v : y)
        if (!std::isfinite(v))
            return false;
    return true;
}

inline bool bitIdentical(const QList<float> &a, const QList<float> &b)
{
    return a.size() == b.size() && std::memcmp(a.constData(), b.constData(), a.size() * sizeof(float)) == 0;
}

} // namespace signalfit
