#include "FWT.h"

#include <QFile>
#include <QRegularExpression>

#include <algorithm>
#include <cstdlib>

namespace {

enum { AnalysisLow, AnalysisHigh, SynthesisLow, SynthesisHigh };

} // namespace

FWT::~FWT()
{
    release();
}

bool FWT::loadFilters(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    const QString text = QString::fromLatin1(file.readAll());
    static const QRegularExpression whitespace(QStringLiteral("\\s+"));
    const QStringList tokens = text.split(whitespace, Qt::SkipEmptyParts);

    Filter filters[4];
    qsizetype next = 0;
    for (Filter &f : filters) {
        if (next + 2 > tokens.size())
            return false;
        bool countOk = false;
        bool offsetOk = false;
        f.length = tokens[next++].toInt(&countOk);
        f.offset = tokens[next++].toInt(&offsetOk);
        if (!countOk || !offsetOk || f.length < 1 || f.length > tokens.size() - next)
            return false;
        // The offset names one of the taps; any other value would send the
        // transform's position sums far outside the signal (and past int).
        if (f.offset < 0 || f.offset >= f.length)
            return false;
        f.taps.reserve(f.length);
        for (int k = 0; k < f.length; ++k) {
            bool ok = false;
            f.taps.append(tokens[next++].toDouble(&ok));
            if (!ok)
                return false;
        }
    }
    // Numbers left over mean a block holds more taps than its header says.
    if (next != tokens.size())
        return false;
    for (int i = 0; i < 4; ++i)
        m_filters[i] = filters[i];
    return true;
}

bool FWT::initTransform(const QString &path, const double *signal, int n)
{
    return initTransform(path, std::vector<double>(signal, signal + std::max(n, 0)));
}

bool FWT::initTransform(const QString &path, std::vector<double> &&signal)
{
    if (!loadFilters(path))
        return false;
    m_work = std::move(signal);
    signal = {};
    startTransform();
    return true;
}

bool FWT::exchangeData(std::vector<double> &data)
{
    if (m_filters[AnalysisLow].length == 0)
        return false;
    m_work.swap(data);
    startTransform();
    return true;
}

void FWT::sizeForWindow(std::vector<double> &buffer, int length)
{
    const std::size_t size = std::size_t(std::max(length, 0));
    if (buffer.capacity() < size) {
        buffer = std::vector<double>();
        buffer.reserve(size + size / 8);
    }
    buffer.resize(size);
}

void FWT::startTransform()
{
    m_length = int(m_work.size());
    m_current = m_length;
    m_temp.assign((m_length + 1) / 2, 0.0);
    m_detailPosition = m_length;
    m_level = 0;
    m_sampleCount = m_length;
}

namespace {

// Mirrors a position that falls before the start without repeating sample 0;
// one at or past the end reads the second-to-last sample. Positions that would
// still fall outside (very short levels, long filters) are clamped.
inline int mirrored(int p, int m)
{
    if (p < 0)
        p = -p;
    else if (p >= m)
        p = m - 2;
    return std::clamp(p, 0, std::max(m - 1, 0));
}

} // namespace

namespace {

// How far a filter reaches from the sample it is centred on, with a margin.
int reach(const FWT::Filter &f)
{
    return f.length + std::abs(f.offset) + 2;
}

// Levels shorter than this are transformed from a full copy of their input
// rather than in place.
int inPlaceMinimum(const FWT::Filter &f)
{
    return 4 * reach(f) + 16;
}

double analyse(const FWT::Filter &f, const double *x, int j, int m)
{
    // Away from the ends no position is mirrored: the same sum, read straight.
    const int first = 2 * j - f.offset;
    if (first >= 0 && first + f.length <= m) {
        const double *p = x + first;
        const double *taps = f.taps.constData();
        double sum = 0.0;
        for (int t = 0; t < f.length; ++t)
            sum += p[t] * taps[t];
        return sum;
    }
    double sum = 0.0;
    for (int k = -f.offset; k < f.length - f.offset; ++k)
        sum += x[mirrored(2 * j + k, m)] * f.taps[f.offset + k];
    return sum;
}

// out[j - from] = the straight sum of analyse for j = from .. to - 1, in that
// order (the low-pass writes over its own input as it goes), with the filter
// length fixed so that the taps stay in registers.
template <int length>
void analyseRun(const FWT::Filter &f, const double *x, int from, int to, double *out)
{
    double taps[length];
    for (int t = 0; t < length; ++t)
        taps[t] = f.taps[t];
    for (int j = from; j < to; ++j) {
        const double *p = x + 2 * j - f.offset;
        double sum = 0.0;
        for (int t = 0; t < length; ++t)
            sum += p[t] * taps[t];
        out[j - from] = sum;
    }
}

// analyse for j = from .. to - 1 into out, the stretch that reads no mirrored
// position in one run.
void analyseAll(const FWT::Filter &f, const double *x, int m, int from, int to, double *out)
{
    // 2j - offset >= 0 and 2j - offset + length <= m.
    const int inFrom = std::clamp((f.offset + 1) / 2, from, std::max(from, to));
    const int inTo = std::clamp((m - f.length + f.offset) / 2 + 1, inFrom, std::max(inFrom, to));
    int j = from;
    for (; j < inFrom; ++j)
        out[j - from] = analyse(f, x, j, m);
    if (m - f.length + f.offset >= 0) {
        switch (f.length) {
        case 1: analyseRun<1>(f, x, inFrom, inTo, out + (inFrom - from)); j = inTo; break;
        case 4: analyseRun<4>(f, x, inFrom, inTo, out + (inFrom - from)); j = inTo; break;
        case 5: analyseRun<5>(f, x, inFrom, inTo, out + (inFrom - from)); j = inTo; break;
        default: break;
        }
    }
    for (; j < to; ++j)
        out[j - from] = analyse(f, x, j, m);
}

} // namespace

// A level needs only half its length of scratch space: the details go to the
// scratch buffer, and the approximations overwrite the input in place, since
// approximation j reads inputs from 2j - offset on; the first few, whose
// inputs are still needed, are held back until the level is done. A day-long
// record at a high rate is hundreds of megabytes per buffer.
void FWT::forward(int levels)
{
    if (m_work.empty())
        return;
    const Filter &low = m_filters[AnalysisLow];
    const Filter &high = m_filters[AnalysisHigh];
    for (int l = 0; l < levels; ++l) {
        const int m = m_current;
        const int half = m / 2;
        if (int(m_temp.size()) < half)
            m_temp.resize(half);
        double *work = m_work.data();
        analyseAll(high, work, m, 0, half, m_temp.data());

        const int held = m < inPlaceMinimum(low) ? half : std::min(half, reach(low));
        std::vector<double> first(held);
        analyseAll(low, work, m, 0, held, first.data());
        analyseAll(low, work, m, held, half, work + held);
        std::copy(first.begin(), first.end(), work);

        m_detailPosition -= half;
        std::copy(m_temp.begin(), m_temp.begin() + half, work + m_detailPosition);
        ++m_level;
        m_current = half;
    }
}

namespace {

// The coefficients t of a synthesis filter that feed the even outputs (tap
// 2t - offset) and the odd ones (tap 2t - offset + 1).
struct SynthesisTaps
{
    int evenFrom = 0;
    int evenTo = 0;
    int oddFrom = 0;
    int oddTo = 0;

    explicit SynthesisTaps(const FWT::Filter &f)
    {
        evenFrom = oddFrom = f.length;
        for (int t = f.length - 1; t >= 0; --t) {
            const int evenTap = 2 * t - f.offset;
            if (evenTap >= 0 && evenTap < f.length) {
                evenFrom = t;
                evenTo = std::max(evenTo, t + 1);
            }
            if (evenTap + 1 >= 0 && evenTap + 1 < f.length) {
                oddFrom = t;
                oddTo = std::max(oddTo, t + 1);
            }
        }
    }
};

// Adds the contributions of one coefficient block to the even and odd outputs.
inline void synthesise(const FWT::Filter &f, const SynthesisTaps &s, const double *block, int i,
                       int m, double *even, double *odd)
{
    // Away from the ends no position is mirrored: the even and the odd sums
    // take the same terms in the same order, read straight.
    if (i + f.offset - (f.length - 1) >= 0 && i + f.offset < m) {
        const double *c = block + i + f.offset;
        const double *taps = f.taps.constData();
        double e = *even;
        double o = *odd;
        for (int t = s.evenFrom; t < s.evenTo; ++t)
            e += c[-t] * taps[2 * t - f.offset];
        for (int t = s.oddFrom; t < s.oddTo; ++t)
            o += c[-t] * taps[2 * t - f.offset + 1];
        *even = e;
        *odd = o;
        return;
    }
    for (int t = 0; t < f.length; ++t) {
        const double c = block[mirrored(i + f.offset - t, m)];
        const int evenTap = 2 * t - f.offset;
        const int oddTap = evenTap + 1;
        if (evenTap >= 0 && evenTap < f.length)
            *even += c * f.taps[evenTap];
        if (oddTap >= 0 && oddTap < f.length)
            *odd += c * f.taps[oddTap];
    }
}

// The outputs top down to bottom (pairs 2i, 2i + 1) where neither filter
// reads a mirrored position and the approximation is read in place, with the
// tap counts fixed so that the taps stay in registers: the terms of
// synthesise in its order.
template <int lowEven, int lowOdd, int highEven, int highOdd>
void synthesiseRun(const FWT::Filter &low, const SynthesisTaps &ls, const FWT::Filter &high,
                   const SynthesisTaps &hs, double *work, const double *detail, int top,
                   int bottom)
{
    double lowEvenTaps[lowEven + 1];
    double lowOddTaps[lowOdd + 1];
    double highEvenTaps[highEven + 1];
    double highOddTaps[highOdd + 1];
    for (int k = 0; k < lowEven; ++k)
        lowEvenTaps[k] = low.taps[2 * (ls.evenFrom + k) - low.offset];
    for (int k = 0; k < lowOdd; ++k)
        lowOddTaps[k] = low.taps[2 * (ls.oddFrom + k) - low.offset + 1];
    for (int k = 0; k < highEven; ++k)
        highEvenTaps[k] = high.taps[2 * (hs.evenFrom + k) - high.offset];
    for (int k = 0; k < highOdd; ++k)
        highOddTaps[k] = high.taps[2 * (hs.oddFrom + k) - high.offset + 1];
    for (int i = top; i >= bottom; --i) {
        const double *c = work + i + low.offset;
        const double *d = detail + i + high.offset;
        double even = 0.0;
        double odd = 0.0;
        for (int k = 0; k < lowEven; ++k)
            even += c[-(ls.evenFrom + k)] * lowEvenTaps[k];
        for (int k = 0; k < lowOdd; ++k)
            odd += c[-(ls.oddFrom + k)] * lowOddTaps[k];
        for (int k = 0; k < highEven; ++k)
            even += d[-(hs.evenFrom + k)] * highEvenTaps[k];
        for (int k = 0; k < highOdd; ++k)
            odd += d[-(hs.oddFrom + k)] * highOddTaps[k];
        work[2 * i] = 2.0 * even;
        work[2 * i + 1] = 2.0 * odd;
    }
}

// synthesiseRun for the tap counts of the shipped filter banks; false for
// any other.
bool synthesiseRunFor(const FWT::Filter &low, const SynthesisTaps &ls, const FWT::Filter &high,
                      const SynthesisTaps &hs, double *work, const double *detail, int top,
                      int bottom)
{
    const int counts[4] = {ls.evenTo - ls.evenFrom, ls.oddTo - ls.oddFrom,
                           hs.evenTo - hs.evenFrom, hs.oddTo - hs.oddFrom};
    auto is = [&counts](int a, int b, int c, int d) {
        return counts[0] == a && counts[1] == b && counts[2] == c && counts[3] == d;
    };
    if (is(2, 2, 2, 2))
        synthesiseRun<2, 2, 2, 2>(low, ls, high, hs, work, detail, top, bottom);
    else if (is(1, 2, 1, 0))
        synthesiseRun<1, 2, 1, 0>(low, ls, high, hs, work, detail, top, bottom);
    else if (is(1, 1, 3, 3))
        synthesiseRun<1, 1, 3, 3>(low, ls, high, hs, work, detail, top, bottom);
    else
        return false;
    return true;
}

} // namespace

// The details are read from the scratch buffer; the approximation is read in
// place from the top down: outputs 2i and 2i + 1 overwrite only inputs that the
// lower outputs no longer read, except near the start, whose inputs are copied
// first.
void FWT::inverse(int levels)
{
    if (m_work.empty())
        return;
    const Filter &low = m_filters[SynthesisLow];
    const Filter &high = m_filters[SynthesisHigh];
    const SynthesisTaps lowTaps(low);
    const SynthesisTaps highTaps(high);
    for (int i = 0; i < levels && i < int(m_levelLengths.size()); ++i) {
        const int m = m_current;
        if (m_detailPosition + m > m_length)
            break;
        if (int(m_temp.size()) < m)
            m_temp.resize(m);
        double *work = m_work.data();
        std::copy(work + m_detailPosition, work + m_detailPosition + m, m_temp.begin());
        const double *detail = m_temp.data();

        const bool small = m < inPlaceMinimum(low);
        const int held = small ? m : reach(low);
        const std::vector<double> first(work, work + std::min(m, small ? m : 3 * held));
        auto outputs = [&](int top, int bottom) {
            for (int i2 = top; i2 >= bottom; --i2) {
                const double *approximation = i2 < held ? first.data() : work;
                double even = 0.0;
                double odd = 0.0;
                synthesise(low, lowTaps, approximation, i2, m, &even, &odd);
                synthesise(high, highTaps, detail, i2, m, &even, &odd);
                // The low-pass taps sum to 1, not to sqrt(2): the doubling restores the gain.
                work[2 * i2] = 2.0 * even;
                work[2 * i2 + 1] = 2.0 * odd;
            }
        };
        // Where both filters read straight and the approximation in place.
        const int top = m - 1 - std::max(low.offset, high.offset);
        const int bottom = std::max({low.length - 1 - low.offset, high.length - 1 - high.offset, held});
        if (top >= bottom) {
            outputs(m - 1, top + 1);
            if (!synthesiseRunFor(low, lowTaps, high, highTaps, work, detail, top, bottom))
                outputs(top, bottom);
            outputs(bottom - 1, 0);
        } else {
            outputs(m - 1, 0);
        }
        m_detailPosition += m_levelLengths[i];
        --m_level;
        m_current = 2 * m;
    }
}

int FWT::filterReach() const
{
    int reach = 0;
    for (const Filter &f : m_filters)
        reach = std::max(reach, f.length + std::abs(f.offset));
    return reach;
}

const std::vector<int> &FWT::levelLengths(int levels, int n)
{
    m_levelLengths.assign(levels > 0 ? levels : 0, 0);
    for (int i = 0; i < levels; ++i)
        m_levelLengths[i] = (levels - i) < 31 ? std::max(n, 0) >> (levels - i) : 0;
    return m_levelLengths;
}

void FWT::detailAndApproximationSizes(int levels, int n, int *detailTotal,
                                      int *approximationLength)
{
    int total = 0;
    int m = n;
    for (int l = 0; l < levels; ++l) {
        m /= 2;
        total += m;
    }
    if (detailTotal)
        *detailTotal = total;
    if (approximationLength)
        *approximationLength = m;
}

std::vector<double> FWT::takeData()
{
    std::vector<double> work = std::move(m_work);
    release();
    return work;
}

void FWT::release()
{
    for (Filter &f : m_filters)
        f = Filter();
    m_levelLengths = {};
    m_work = {};
    m_temp = {};
    m_detailPosition = 0;
    m_length = 0;
    m_current = 0;
    m_level = 0;
}
