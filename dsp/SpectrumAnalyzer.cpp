/*
 * Turns a stream of samples into amplitude spectra over sliding windows and sums them into named
 * frequency bands. addDataSample buffers input until a window is full; calculateSpectrum then
 * removes the mean, tapers, transforms and calls calculateRhythms, and the window moves on by one
 * step. Each settings change goes through refreshData, which drops the buffer and derives sizes,
 * frequencies and band ranges again. The frequency queries work on the results of the last
 * spectrum, so they need one to have been computed first.
 */
#include "SpectrumAnalyzer.h"

#include <QtGlobal>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// Largest transform we agree to size; keeps the power-of-two search and the
// sample counts clear of integer overflow for absurd rates or windows.
constexpr int kMaxSamples = 1 << 30;

// Seconds at a rate to whole samples, halves away from zero.
int toSamples(float hz, float seconds)
{
    // The product is formed in double, so large settings reach the cap below instead of
    // overflowing an int.
    const double samples = std::round(double(hz) * double(seconds));
    if (!(samples > 0))
        return 0;
    return samples >= kMaxSamples ? kMaxSamples : int(samples);
}

// Index of the first value of the group of binsPerStep consecutive values with
// the largest sum; an earlier group wins a tie. -1 when there are no values.
int strongestGroup(const float *values, int count, int binsPerStep)
{
    int best = -1;
    float bestSum = 0;
    for (int start = 0; start < count; start += binsPerStep) {
        // The last group may hold fewer values than the others.
        const int end = std::min(count, start + binsPerStep);
        float sum = 0;
        for (int i = start; i < end; ++i)
            sum += values[i];
        // Testing best < 0 accepts the first group whatever its sum, so the result is a valid
        // index as soon as there are values.
        if (best < 0 || sum > bestSum) {
            best = start;
            bestSum = sum;
        }
    }
    return best;
}

int binsPerStep(double step, float binWidth, int count)
{
    if (!(step > 0) || !(binWidth > 0))
        return 1;
    // A step of 1 Hz with bins 0.25 Hz wide gives groups of 4.
    const double bins = std::round(step / binWidth);
    if (!(bins > 1))
        return 1;
    // At least 1, since strongestGroup advances by this number and would not end with 0.
    return bins >= count ? std::max(count, 1) : int(bins);
}

} // namespace

SpectrumAnalyzer::SpectrumAnalyzer(QObject *parent)
    : QObject(parent)
{
}

void SpectrumAnalyzer::setDataFrequency(float hz)
{
    dataFrequency = std::max(0.0f, hz);
    refreshData();
}

void SpectrumAnalyzer::setWindowSize(float seconds)
{
    windowSize = std::max(0.1f, seconds);
    refreshData();
}

void SpectrumAnalyzer::setWindowStep(float seconds)
{
    windowStep = std::max(0.01f, seconds);
    refreshData();
}

void SpectrumAnalyzer::setSmoothingWindowPercent(float percent)
{
    smoothingWindowPercent = std::clamp(percent, 0.0f, 50.0f);
    refreshData();
}

void SpectrumAnalyzer::addRhythm(const SpectrumRhythm &rhythm)
{
    rhythms.append(rhythm);
    refreshData();
}

void SpectrumAnalyzer::addRhythm(const QString &name, float from, float to)
{
    addRhythm(SpectrumRhythm(name, from, to));
}

float SpectrumAnalyzer::getFrequencyStep() const
{
    // Bin 0 is 0 Hz, so the frequency of bin 1 equals the spacing.
    return frequencies.size() < 2 ? 0.0f : frequencies.at(1);
}

void SpectrumAnalyzer::refreshData()
{
    // Samples collected under the old settings must not mix with new ones. The order below matters
    // too: the sample counts feed the frequencies, and the band ranges are looked up in those.
    buffer.clear();
    windowSamples = toSamples(dataFrequency, windowSize);
    stepSamples = toSamples(dataFrequency, windowStep);
    nfft = CalcSpectrumNFFT(dataFrequency, windowSamples);
    frequencies = CalcSpectrumFrequencies(dataFrequency, windowSamples);
    rebuildRhythms();
    taperDirty = true;
    taperTable.clear();
}

void SpectrumAnalyzer::rebuildRhythms()
{
    // Starts one past the last bin so that the minimum taken in rhythmArrayIndexes works. With no
    // rhythms it stays there, and calculateRhythms returns an empty map.
    firstRhythmBin = int(frequencies.size());
    lastRhythmBin = 0;
    rhythmRanges.clear();
    for (const SpectrumRhythm &rhythm : std::as_const(rhythms))
        rhythmRanges.append(rhythmArrayIndexes(rhythm.from, rhythm.to));
}

std::pair<int, int> SpectrumAnalyzer::rhythmArrayIndexes(float from, float to)
{
    // The range is half open: with bins 0.5 Hz apart, 8 to 13 Hz gives 16 and 26, and bins 16 to
    // 25 are summed. A bound above the last frequency leaves its index at 0. Each bound that is
    // found also widens the shared firstRhythmBin or lastRhythmBin.
    int first = 0;
    int end = 0;
    const int count = int(frequencies.size());
    for (int i = 0; i < count; ++i) {
        if (from <= frequencies.at(i)) {
            first = i;
            firstRhythmBin = std::min(firstRhythmBin, i);
            break;
        }
    }
    for (int j = 0; j < count; ++j) {
        if (to <= frequencies.at(j)) {
            end = j;
            lastRhythmBin = std::max(lastRhythmBin, j);
            break;
        }
    }
    return {first, end};
}

QList<float> SpectrumAnalyzer::addDataSample(const QList<float> &samples)
{
    // A window this short has no spectrum; keeping its samples would only let
    // the buffer grow without bound.
    if (windowSamples < 3) {
        buffer.clear();
        return {};
    }
    buffer.append(samples);
    // One call computes at most one spectrum, even if the buffer holds several windows; the rest
    // waits for later calls.
    if (buffer.size() < windowSamples)
        return {};

    lastSpectrum = calculateSpectrum(buffer.mid(0, windowSamples));
    // By now calculateSpectrum has already emitted spectrumRhythmsCalculated, so listeners get the
    // rhythms before the spectrum.
    emit spectrumCalculated(lastSpectrum);
    // A step shorter than one sample would recompute the same window forever
    // while the buffer grows.
    buffer.remove(0, std::min<qsizetype>(buffer.size(), std::max(1, stepSamples)));
    return lastSpectrum;
}

void SpectrumAnalyzer::applyTaper(QList<float> &window)
{
    const int n = int(window.size());
    const float g = std::min(0.5f, std::max(0.0f, smoothingWindowPercent / 100.0f));
    // The tapered samples of both ends together: 1000 samples at 10 percent give 200, or 100 at
    // each end.
    const int m = int(2.0f * float(n) * g);
    if (m <= 0 || m > n)
        return;

    // The table and windowNorm depend on the same settings and are only rebuilt together.
    if (taperTable.isEmpty() || taperDirty) {
        taperDirty = false;
        taperTable.resize(m);
        float sum = 0;
        for (int k = 0; k < m; ++k) {
            const float w = float((1.0 - std::cos(2.0 * std::numbers::pi * k / m)) / 2.0);
            taperTable[k] = w;
            sum += w;
        }
        // Makes the average weight 1, so tapering does not lower the amplitudes. With n 1000 and m
        // 200 the weights sum to 800 + 100, and the factor is about 1.11.
        windowNorm = double(n) / (double(n - m) + double(sum));
    }

    // Rising half of the cosine at the start, falling half at the end, flat between.
    const int half = m / 2;
    for (int k = 0; k < half; ++k)
        window[k] = float(window[k] * taperTable[k]);
    // Table entry k lands on sample n - m + k, so the last entry meets the last sample.
    for (int k = half; k < m; ++k)
        window[n - m + k] = float(window[n - m + k] * taperTable[k]);
    for (float &value : window)
        value = float(value * windowNorm);
}

QList<float> SpectrumAnalyzer::calculateSpectrum(QList<float> &&window)
{
    // Cleared first, so a window of the wrong length leaves an empty spectrum and no total.
    lastSpectrum.clear();
    lastSum = 0;
    const int n = windowSamples;
    if (window.size() != n || n < 3)
        return lastSpectrum;

    float sum = 0;
    for (float value : std::as_const(window))
        sum += value;
    // The mean goes before the taper; otherwise the taper would shape the constant offset and
    // spread it into the low bins.
    const float mean = sum / float(n);
    for (float &value : window)
        value -= mean;

    applyTaper(window);

    // Transformed in place: the window goes straight into the output.
    fftOut.assign(size_t(nfft), std::complex<float>(0, 0));
    for (int i = 0; i < n; ++i)
        fftOut[size_t(i)] = std::complex<float>(window.at(i), 0);
    // The factors depend on the transform length alone, so they are kept until it changes.
    if (fftTwiddles.size() != size_t(nfft / 2))
        makeTwiddles(nfft, fftTwiddles);
    fftWithTwiddles(nfft, fftOut.data(), fftOut.data(), fftTwiddles.data());

    // For real input the upper half mirrors the lower one, so bins 0 to nfft / 2 hold everything.
    const int bins = nfft / 2 + 1;
    lastSpectrum.reserve(bins);
    // A sine of amplitude 10 that falls on a bin between the two end bins reads about 10. The
    // divisor is n and not nfft, because the padding zeros add nothing to the sum.
    for (int k = 0; k < bins; ++k)
        lastSpectrum.append(2.0f * std::abs(fftOut[size_t(k)]) / float(n));

    lastRhythms = calculateRhythms(lastSpectrum);
    emit spectrumRhythmsCalculated(lastRhythms);
    return lastSpectrum;
}

QMap<QString, float> SpectrumAnalyzer::calculateRhythms(const QList<float> &spectrum)
{
    QMap<QString, float> result;
    const int count = int(spectrum.size());
    const auto inside = [count](int bin) { return bin >= 0 && bin < count; };
    if (!inside(firstRhythmBin) || !inside(lastRhythmBin))
        return result;

    float total = 0;
    for (float value : spectrum)
        total += value;
    if (outputRhythmsValues)
        lastRhythmsValues.insert(QStringLiteral("sum"), spectrum);
    // A flat signal has a total of 0 and no shares to compute; lastSum then stays 0.
    if (!(total > 0))
        return result;

    for (qsizetype r = 0; r < rhythms.size(); ++r) {
        const auto [start, end] = rhythmRanges.at(r);
        if (!inside(start) || !inside(end))
            continue;
        float sum = 0;
        for (int i = start; i < end; ++i)
            sum += spectrum.at(i);
        // A percentage of the whole spectrum, not of the rhythms together: 3 out of a total of 12
        // gives 25.
        result.insert(rhythms.at(r).name, sum * 100.0f / total);
        if (outputRhythmsValues)
            lastRhythmsValues.insert(rhythms.at(r).name,
                                     end > start ? spectrum.mid(start, end - start) : QList<float>());
    }
    lastSum = total;
    // This entry is the raw total, not a percentage. Being inserted last, it replaces a rhythm
    // that is itself named "sum".
    result.insert(QStringLiteral("sum"), total);
    return result;
}

float SpectrumAnalyzer::calculateCustomRhythm(float from, float to)
{
    if (lastSpectrum.isEmpty())
        return 0;
    const auto [start, end] = rhythmArrayIndexes(from, to);
    float sum = 0;
    for (int i = start; i < std::min(end, int(lastSpectrum.size())); ++i)
        sum += lastSpectrum.at(i);

    // Without a rhythm computation there is no recorded total: use the
    // spectrum's own total rather than an integer guess at it.
    float total = lastSum;
    if (total == 0) {
        for (float value : std::as_const(lastSpectrum))
            total += value;
    }
    // A fraction of the total, whereas calculateRhythms gives percentages.
    return total == 0 ? 0.0f : sum / total;
}

float SpectrumAnalyzer::calcMaximumDominantFrequency(double from, double to, double step)
{
    const float binWidth = getFrequencyStep();
    if (!(binWidth > 0))
        return 0;
    const double first = std::trunc(from / binWidth);
    const double end = std::trunc(to / binWidth);
    // Compared as doubles before the casts, so huge or not-a-number bounds return 0 and never
    // reach an int or the pointer arithmetic.
    if (!(first >= 0 && first < end && end <= double(lastSpectrum.size())))
        return 0;
    const int i0 = int(first);
    const int count = int(end) - i0;
    const int bin = i0 + strongestGroup(lastSpectrum.constData() + i0, count,
                                        binsPerStep(step, binWidth, count));
    // The result is the frequency of the group's first bin, not of its centre.
    return float(bin) * binWidth;
}

int SpectrumAnalyzer::rhythmIndex(const QString &name) const
{
    for (qsizetype r = 0; r < rhythms.size(); ++r) {
        // Of several rhythms with the same name, the first one is found.
        if (rhythms.at(r).name == name)
            return int(r);
    }
    return -1;
}

float SpectrumAnalyzer::calcMaximumDominantFrequency(const QString &rhythm, double step)
{
    const int r = rhythmIndex(rhythm);
    if (r < 0 || r >= rhythmRanges.size())
        return 0;
    // calculateRhythms stores these values only while outputRhythmsValues is on; without them the
    // result is 0.
    const QList<float> values = lastRhythmsValues.value(rhythm);
    if (values.isEmpty())
        return 0;
    const int count = int(values.size());
    // The group index counts from the start of the rhythm, so its first bin is added to reach the
    // frequency table.
    const int bin = rhythmRanges.at(r).first
        + strongestGroup(values.constData(), count, binsPerStep(step, getFrequencyStep(), count));
    return bin < frequencies.size() ? frequencies.at(bin) : 0.0f;
}

float SpectrumAnalyzer::calcWeightedAverageFrequency(const QString &rhythm)
{
    const int r = rhythmIndex(rhythm);
    if (r < 0 || r >= rhythmRanges.size())
        return 0;
    const QList<float> values = lastRhythmsValues.value(rhythm);
    const int start = rhythmRanges.at(r).first;
    float weighted = 0;
    float total = 0;
    for (int j = 0; j < values.size() && start + j < frequencies.size(); ++j) {
        // Each frequency counts by its amplitude: 1 at 10 Hz and 3 at 11 Hz give 43 / 4 = 10.75
        // Hz.
        weighted += values.at(j) * frequencies.at(start + j);
        total += values.at(j);
    }
    return total == 0 ? 0.0f : weighted / total;
}

int SpectrumAnalyzer::CalcSpectrumNFFT(float /*fs*/, int n)
{
    if (n <= 0)
        return 0;
    int p = 1;
    // Finds the smallest power of two that holds n, such as 1024 for 1000; the cap keeps the shift
    // from overflowing.
    while (p < n && p < kMaxSamples)
        p <<= 1;
    return p;
}

float SpectrumAnalyzer::CalcSpectrumFrequenciesStep(float fs, int n)
{
    return CalcSpectrumFrequenciesStepFromNFFT(fs, CalcSpectrumNFFT(fs, n));
}

float SpectrumAnalyzer::CalcSpectrumFrequenciesStepFromNFFT(float fs, int nfft)
{
    // The padded length sets the spacing: 250 Hz over 1024 points gives about 0.244 Hz.
    return nfft <= 0 ? 0.0f : fs / float(nfft);
}

QList<float> SpectrumAnalyzer::CalcSpectrumFrequencies(float fs, int n)
{
    QList<float> result;
    const int transformLength = CalcSpectrumNFFT(fs, n);
    if (transformLength <= 0)
        return result;
    const float step = CalcSpectrumFrequenciesStepFromNFFT(fs, transformLength);
    const int bins = transformLength / 2 + 1;
    result.reserve(bins);
    for (int i = 0; i < bins; ++i)
        result.append(step * float(i));
    return result;
}

void SpectrumAnalyzer::ConvertDataForFFt(int nfft, const QList<float> &data,
                                         QList<std::complex<float>> &out)
{
    // Data longer than nfft is kept whole, so the output can be longer than nfft.
    const qsizetype size = std::max<qsizetype>(nfft, data.size());
    out.resize(size);
    for (qsizetype i = 0; i < size; ++i)
        out[i] = std::complex<float>(i < data.size() ? data.at(i) : 0.0f, 0.0f);
}

void SpectrumAnalyzer::make_w(int k, int n, std::complex<float> &w)
{
    // Whole turns give exactly 1 without rounding, and n == 0 must be caught before the remainder
    // is taken.
    if (n == 0 || k % n == 0) {
        w = std::complex<float>(1, 0);
        return;
    }
    const float theta = float(-2.0 * std::numbers::pi * double(k) / double(n));
    w = std::complex<float>(std::cos(theta), std::sin(theta));
}

void SpectrumAnalyzer::fft(int n, std::complex<float> *in, std::complex<float> *out)
{
    // The halving scheme needs a power of two, which has a single bit set: 8 & 7 is 0, while 6 & 5
    // is 4.
    if (n <= 0 || (n & (n - 1)) != 0 || !in || !out)
        return;
    std::vector<std::complex<float>> twiddles;
    makeTwiddles(n, twiddles);
    fftWithTwiddles(n, in, out, twiddles.data());
}

void SpectrumAnalyzer::makeTwiddles(int n, std::vector<std::complex<float>> &twiddles)
{
    twiddles.resize(size_t(std::max(0, n / 2)));
    // Half a circle is enough, since the other half has the same factors with opposite sign; the
    // butterflies get it by subtracting.
    for (int k = 0; k < n / 2; ++k)
        make_w(k, n, twiddles[size_t(k)]);
}

void SpectrumAnalyzer::fftWithTwiddles(int n, const std::complex<float> *in, std::complex<float> *out,
                                       const std::complex<float> *twiddles)
{
    if (out != in)
        std::copy(in, in + n, out);
    // Decimation in time, in place: the inputs in bit-reversed order, then
    // butterflies of length 2, 4, ... n. Each butterfly computes exactly what
    // the textbook recursion over even and odd halves does.
    for (int i = 1, j = 0; i < n; ++i) {
        // Adds 1 to j from the top bit downwards, so j stays the bit reversal of i: for n = 8, i =
        // 1 gives 4 and i = 3 gives 6.
        int bit = n >> 1;
        for (; j & bit; bit >>= 1)
            j ^= bit;
        j ^= bit;
        // Swapping only when i < j handles each pair once; a second swap would undo the first.
        if (i < j)
            std::swap(out[i], out[j]);
    }
    // Length 2 needs only the factor 1, so the multiplication is left out. With n = 1 the loop
    // does not run.
    for (int i = 0; i + 1 < n; i += 2) {
        const std::complex<float> a = out[i];
        const std::complex<float> b = out[i + 1];
        out[i] = a + b;
        out[i + 1] = a - b;
    }
    for (int length = 4; length <= n; length *= 2) {
        const int half = length / 2;
        // One table serves all lengths: for n = 16 and length 4 the stride is 4, and entries 0 and
        // 4 are the factors of a 4-point transform.
        const int stride = n / length;
        for (int start = 0; start < n; start += length) {
            std::complex<float> *even = out + start;
            std::complex<float> *odd = even + half;
            for (int k = 0; k < half; ++k) {
                const std::complex<float> w = twiddles[size_t(k) * size_t(stride)];
                // Written out: the library product checks for infinities on every call.
                const std::complex<float> t(w.real() * odd[k].real() - w.imag() * odd[k].imag(),
                                            w.real() * odd[k].imag() + w.imag() * odd[k].real());
                // Saved first, because even[k] is overwritten before odd[k] needs its old value.
                const std::complex<float> e = even[k];
                even[k] = e + t;
                odd[k] = e - t;
            }
        }
    }
}
