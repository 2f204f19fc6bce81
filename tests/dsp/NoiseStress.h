#pragma once

// The shared reference ECG (record 100, 360 Hz, µV) with its reference beats,
// noisy copies of it at a chosen signal-to-noise ratio, and beat-by-beat
// scoring of detected R peaks. Header-only so that the tests and the accuracy
// benchmark build the very same stress set.

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

namespace noisestress {

constexpr double kRate = 360.0;

struct Record
{
    QList<float> samples;   // µV, as recorded (R waves upward)
    QList<int> beats;       // reference beat positions, samples
};

// Reads "<folder>/mitdb-100.i16" and "<folder>/mitdb-100.beats.csv"; false
// when either cannot be read.
inline bool loadRecord(const QString &folder, Record *record)
{
    QFile raw(folder + QStringLiteral("/mitdb-100.i16"));
    QFile beats(folder + QStringLiteral("/mitdb-100.beats.csv"));
    if (!raw.open(QIODevice::ReadOnly) || !beats.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    const QByteArray bytes = raw.readAll();
    const auto *data = reinterpret_cast<const unsigned char *>(bytes.constData());
    record->samples.clear();
    record->beats.clear();
    for (qsizetype i = 0; i + 1 < bytes.size(); i += 2)
        record->samples.append(float(qint16(data[i] | (data[i + 1] << 8))));
    while (!beats.atEnd()) {
        const QList<QByteArray> fields = beats.readLine().trimmed().split(';');
        bool ok = false;
        const int sample = fields.value(0).toInt(&ok);
        if (ok) // the header line has no number
            record->beats.append(sample);
    }
    return !record->samples.isEmpty() && !record->beats.isEmpty();
}

// x (at rate from) at rate to, by linear interpolation between neighbours;
// the last sample is held past the end.
inline QList<float> resampled(const QList<float> &x, double from, double to)
{
    const qsizetype n = x.size();
    const qsizetype count = n > 0 ? qsizetype(double(n) * to / from) : 0;
    QList<float> out(count);
    for (qsizetype i = 0; i < count; ++i) {
        const double position = double(i) * from / to;
        const qsizetype k = std::min(qsizetype(position), n - 1);
        const double fraction = position - double(k);
        const float a = x[k];
        const float b = x[std::min(k + 1, n - 1)];
        out[i] = float(a + (b - a) * fraction);
    }
    return out;
}

// Uniform (0, 1) and Gaussian numbers from a generator whose sequence the
// standard fixes, so that every platform builds the same noise.
class Gaussian
{
public:
    explicit Gaussian(std::uint64_t seed) : m_engine(seed) {}
    double uniform()
    {
        return (double(m_engine() >> 11) + 0.5) * (1.0 / 9007199254740992.0);
    }
    double next()
    {
        if (m_haveSpare) {
            m_haveSpare = false;
            return m_spare;
        }
        const double r = std::sqrt(-2.0 * std::log(uniform()));
        const double phi = 2.0 * M_PI * uniform();
        m_spare = r * std::sin(phi);
        m_haveSpare = true;
        return r * std::cos(phi);
    }

private:
    std::mt19937_64 m_engine;
    double m_spare = 0.0;
    bool m_haveSpare = false;
};

// Second-order Butterworth section (low-pass or high-pass at f), direct form I.
class Section
{
public:
    Section(bool highPass, double f, double rate)
    {
        const double w = 2.0 * M_PI * f / rate;
        const double alpha = std::sin(w) / std::sqrt(2.0);
        const double c = std::cos(w);
        const double a0 = 1.0 + alpha;
        const double b1 = highPass ? -(1.0 + c) : 1.0 - c;
        m_b[0] = m_b[2] = (highPass ? (1.0 + c) : (1.0 - c)) / 2.0 / a0;
        m_b[1] = b1 / a0;
        m_a[0] = -2.0 * c / a0;
        m_a[1] = (1.0 - alpha) / a0;
    }
    double operator()(double x)
    {
        const double y = m_b[0] * x + m_b[1] * m_x[0] + m_b[2] * m_x[1] - m_a[0] * m_y[0] - m_a[1] * m_y[1];
        m_x[1] = m_x[0];
        m_x[0] = x;
        m_y[1] = m_y[0];
        m_y[0] = y;
        return y;
    }

private:
    double m_b[3] = {};
    double m_a[2] = {};
    double m_x[2] = {};
    double m_y[2] = {};
};

inline void scaleToUnitPower(std::vector<double> &x)
{
    double power = 0.0;
    for (double v : x)
        power += v * v;
    power /= double(std::max<std::size_t>(x.size(), 1));
    const double k = power > 0.0 ? 1.0 / std::sqrt(power) : 0.0;
    for (double &v : x)
        v *= k;
}

// White noise band-passed to [low, high] Hz (two sections each way, run
// forward and backward so the noise has no start-up transient), unit power.
inline std::vector<double> bandNoise(std::size_t n, double low, double high, double rate, Gaussian &g)
{
    const std::size_t lead = std::size_t(rate * 10.0);
    std::vector<double> x(n + 2 * lead);
    for (double &v : x)
        v = g.next();
    for (int pass = 0; pass < 2; ++pass) {
        Section h1(true, low, rate), h2(true, low, rate), l1(false, high, rate), l2(false, high, rate);
        for (double &v : x)
            v = l2(l1(h2(h1(v))));
        std::reverse(x.begin(), x.end());
    }
    std::vector<double> out(x.begin() + std::ptrdiff_t(lead), x.begin() + std::ptrdiff_t(lead + n));
    scaleToUnitPower(out);
    return out;
}

// Signal power as the noise stress test defines it: (median QRS
// peak-to-peak amplitude)^2 / 8, the amplitude taken within 50 ms of each
// reference beat.
inline double signalPower(const QList<float> &x, const QList<int> &beats, double rate)
{
    const int half = int(0.05 * rate);
    std::vector<double> amplitudes;
    for (int b : beats) {
        const int lo = std::max(0, b - half);
        const int hi = std::min(int(x.size()) - 1, b + half);
        if (lo >= hi)
            continue;
        const auto [mn, mx] = std::minmax_element(x.begin() + lo, x.begin() + hi + 1);
        amplitudes.push_back(double(*mx) - double(*mn));
    }
    if (amplitudes.empty())
        return 0.0;
    std::nth_element(amplitudes.begin(), amplitudes.begin() + amplitudes.size() / 2, amplitudes.end());
    const double a = amplitudes[amplitudes.size() / 2];
    return a * a / 8.0;
}

// The record plus equal powers of muscle noise (5-100 Hz), electrode motion
// (1-10 Hz) and baseline wander (0.13 Hz and 0.3 Hz), scaled together to the
// signal-to-noise ratio snrDb. The same seed gives the same noise.
inline QList<float> noisy(const QList<float> &x, const QList<int> &beats, double rate, double snrDb,
                          std::uint64_t seed = 20240623)
{
    const std::size_t n = std::size_t(x.size());
    Gaussian g(seed);
    const std::vector<double> muscle = bandNoise(n, 5.0, std::min(100.0, 0.45 * rate), rate, g);
    const std::vector<double> motion = bandNoise(n, 1.0, 10.0, rate, g);
    std::vector<double> wander(n);
    const double phase1 = 2.0 * M_PI * g.uniform();
    const double phase2 = 2.0 * M_PI * g.uniform();
    for (std::size_t i = 0; i < n; ++i) {
        const double t = double(i) / rate;
        wander[i] = std::sin(2.0 * M_PI * 0.13 * t + phase1) + std::sin(2.0 * M_PI * 0.3 * t + phase2);
    }
    scaleToUnitPower(wander);
    std::vector<double> noise(n);
    for (std::size_t i = 0; i < n; ++i)
        noise[i] = muscle[i] + motion[i] + wander[i];
    scaleToUnitPower(noise);
    const double gain = std::sqrt(signalPower(x, beats, rate) / std::pow(10.0, snrDb / 10.0));
    QList<float> out(x.size());
    for (std::size_t i = 0; i < n; ++i)
        out[qsizetype(i)] = float(double(x[qsizetype(i)]) + gain * noise[i]);
    return out;
}

struct Score
{
    int truePositives = 0;
    int falsePositives = 0;
    int falseNegatives = 0;
    std::vector<double> distances; // between each matched pair, in the unit of the positions
    double sensitivity() const
    {
        return 100.0 * truePositives / std::max(1, truePositives + falseNegatives);
    }
    double predictivity() const
    {
        return 100.0 * truePositives / std::max(1, truePositives + falsePositives);
    }
};

// Pairs each reference beat with the nearest unused detection within the
// tolerance; both lists ascending and in one unit (samples or ms).
template <typename D, typename R>
Score score(const D &detected, const R &reference, double tolerance)
{
    Score s;
    std::vector<bool> used(std::size_t(detected.size()), false);
    std::size_t start = 0;
    const std::size_t count = std::size_t(detected.size());
    for (const auto r : reference) {
        while (start < count && detected[start] < r - tolerance)
            ++start;
        std::size_t best = count;
        for (std::size_t i = start; i < count && detected[i] <= r + tolerance; ++i) {
            if (!used[i]
                && (best == count || std::fabs(double(detected[i] - r)) < std::fabs(double(detected[best] - r))))
                best = i;
        }
        if (best < count) {
            used[best] = true;
            ++s.truePositives;
            s.distances.push_back(std::fabs(double(detected[best] - r)));
        } else {
            ++s.falseNegatives;
        }
    }
    s.falsePositives = int(std::count(used.begin(), used.end(), false));
    return s;
}

} // namespace noisestress
