#include "EcgAnnotation.h"

#include "CWT.h"
#include "ECGAnnotationNames.h"
#include "EcgDenoise.h"
#include "FWT.h"
#include "WideComplexSearch.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <numeric>

namespace {

constexpr int kDerivativeOfGaussian = 6;
constexpr int kGaussian = 5;

// Shares of the whole work reported at the end of each step: the QRS
// filtering, the P and T search, the q, r and s marks.
constexpr double kQrsShare = 0.45;
constexpr double kWavesShare = 0.85;
// Beats between two progress reports of the per-beat steps.
constexpr int kBeatsPerReport = 512;

// About a million samples per piece: each piece's buffers stay at a few
// megabytes, and the margins around it are a small part of the work.
constexpr int kDefaultSegmentLength = 1 << 20;

// Least common multiple of a and b, or 0 when it exceeds limit.
long long commonMultiple(long long a, long long b, long long limit)
{
    if (a <= 0 || b <= 0)
        return 0;
    const long long m = a / std::gcd(a, b) * b;
    return m > limit ? 0 : m;
}

long long roundUp(long long value, long long step)
{
    return (value + step - 1) / step * step;
}

// Noise sets a block's spread when the block's own cut lies below this many
// robust spreads: in a clean block the few large coefficients of its
// complexes lift the cut to ten spreads or more (3.4 to 4 in record 100 when
// the rodent template's notch at a quarter of 100 Hz has taken much of their
// energy); with noise at 12 dB it lies at 2 to 5, at 6 dB at 1.5 to 3.
constexpr double kNoisyBlockSpreads = 3.5;
// In such a block a coefficient this many robust spreads out stands clear of
// the noise and marks a complex. Lower, band-limited noise passes too often;
// higher, complexes at a signal-to-noise ratio of about 6 dB fail to reach it.
constexpr double kComplexSpreads = 4.0;
// Around such a coefficient the complex keeps every coefficient above one
// robust spread, within this many seconds: about half a wide QRS complex.
constexpr double kKeptSpreads = 1.0;
constexpr double kComplexReach = 0.05;
// A complex followed (or preceded) within its quiet gap by other activity
// stands apart from it when a pause at least this long (s) lies between them.
constexpr double kPauseBesideComplex = 0.04;

// The quiet gap after a QRS window in samples (see detectQrs).
int quietSamples(const EcgAnnotationParams &params, double rate)
{
    // The small epsilon keeps the defaults' 60 / 200 - 0.2 = 0.0999... from
    // losing a sample of the 0.1 s gap.
    constexpr double epsilon = 1e-9;
    const double gap = 60.0 / params.maxHeartRate - params.maxQrsDuration;
    return int(gap * rate + epsilon) < 1 ? int(0.1 * rate + epsilon) : int(gap * rate + epsilon);
}

// Squaring with the sign kept lifts the steep QRS slopes above the rest.
void squareKeepingSign(std::vector<double> &x)
{
    for (double &v : x)
        v = v * std::fabs(v) / 2.0;
}

// The filter bank part of the QRS filtering, on the work buffer of fwt: the
// detail levels thresholded block by block, the approximation dropped, the
// signal rebuilt and 0 past the rebuilt length.
void thresholdAndRebuild(FWT &fwt, int levels, double rate)
{
    const int n = fwt.length();
    fwt.forward(levels);
    const std::vector<int> lengths = fwt.levelLengths(levels, n);
    int detailTotal = 0;
    int approximationLength = 0;
    FWT::detailAndApproximationSizes(levels, n, &detailTotal, &approximationLength);
    double *work = fwt.data();
    int position = n - detailTotal;
    std::vector<double> scratch;
    for (int level = levels; level >= 1; --level) {
        const int length = lengths[levels - level];
        EcgAnnotation::thresholdQrsDetails(work + position, length,
                                           EcgAnnotation::qrsBlockLength(rate, level),
                                           int(kComplexReach * rate / std::pow(2.0, level)), scratch);
        position += length;
    }
    std::fill(work, work + approximationLength, 0.0);
    fwt.inverse(levels);
    const int rebuilt = std::min(fwt.currentLength(), n);
    std::fill(work + rebuilt, work + n, 0.0);
}

// A wave found in one gap between two complexes.
struct Wave
{
    int onset = 0;
    int peak = 0;
    int end = 0;
    bool present = false;
};

// The q, r and s marks of one complex (-1: none).
struct Marks
{
    int position[3] = {-1, -1, -1};
    int code[3] = {0, 0, 0};
};

bool oppositeSigns(double a, double b)
{
    return (a > 0.0 && b < 0.0) || (a < 0.0 && b > 0.0);
}

// Positions of the last maximum and the last minimum of y, earlier first.
void extremaPositions(const double *y, int n, int *first, int *second)
{
    int maxPos = 0;
    int minPos = 0;
    for (int i = 1; i < n; ++i) {
        if (y[i] >= y[maxPos])
            maxPos = i;
        if (y[i] <= y[minPos])
            minPos = i;
    }
    *first = std::min(maxPos, minPos);
    *second = std::max(maxPos, minPos);
}

// First sample after a whose value is 0 or has the sign opposite to y[a].
int zeroCrossing(const double *y, int a, int b)
{
    const bool positive = y[a] > 0.0;
    for (int i = a + 1; i <= b; ++i) {
        if (y[i] == 0.0 || (positive ? y[i] < 0.0 : y[i] > 0.0))
            return i;
    }
    return b;
}

bool symmetric(int a, int z, int b)
{
    const int left = z - a;
    const int right = b - z;
    const int longer = std::max(left, right);
    return longer > 0 && double(std::min(left, right)) / longer >= 0.4;
}

// The depth a q, r or s deflection needs and the height above which its mark
// is the large one, as parts of the smallest R height: the three limits are
// amplitudes in the unit of the signal and move together with it (0.05, 0.2
// and 0.5 for a signal in millivolts).
constexpr double kDeflectionDepth = 0.25;
constexpr double kLargeWave = 2.5;

// Searches [lo, hi] of v for a deflection: the minimum (or the maximum) must
// not have the wrong sign, must differ from both end values and from v[ref] by
// at least depth; the mark is its first position strictly inside. -1 if none.
int innerExtremum(const double *v, int lo, int hi, bool maximum, int ref, double depth)
{
    if (hi - lo < 2)
        return -1;
    double value = v[lo];
    for (int i = lo + 1; i <= hi; ++i)
        value = maximum ? std::max(value, v[i]) : std::min(value, v[i]);
    if (maximum ? value < 0.0 : value > 0.0)
        return -1;
    if (value == v[lo] || value == v[hi] || std::fabs(value - v[ref]) < depth)
        return -1;
    for (int i = lo + 1; i < hi; ++i) {
        if (v[i] == value)
            return i;
    }
    return -1;
}

void setMark(Marks *marks, int slot, int position, const double *v, double largeWave)
{
    static const int small[3] = {EcgCode::SmallQ, EcgCode::SmallR, EcgCode::SmallS};
    static const int largeCodes[3] = {EcgCode::LargeQ, EcgCode::LargeR, EcgCode::LargeS};
    if (position < 0)
        return;
    marks->position[slot] = position;
    marks->code[slot] = std::fabs(v[position]) > largeWave ? largeCodes[slot] : small[slot];
}

bool isBeat(int code)
{
    return (code >= 1 && code <= 13) || code == 34 || code == 35 || code == 38 || code == 39
        || code == 41 || code == EcgCode::Ectopic || code > 50;
}

bool isRMark(int code)
{
    return code == EcgCode::SmallR || code == EcgCode::LargeR;
}

bool isSMark(int code)
{
    return code == EcgCode::SmallS || code == EcgCode::LargeS;
}

} // namespace

EcgAnnotation::EcgAnnotation(const EcgAnnotationParams *params)
{
    if (params)
        m_params = *params;
}

EcgAnnotation::~EcgAnnotation() = default;

int EcgAnnotation::qrsFilterLevels(double rate)
{
    if (rate <= 0.0)
        return -1;
    return int(std::ceil(std::log2(rate / 23.0)) - 2);
}

int EcgAnnotation::qrsBlockLength(double rate, int level)
{
    return int(2.0 * rate / std::pow(2.0, level));
}

// Each block's own cut, a fixed multiple of its standard deviation, holds as
// long as the complexes set that deviation. Where noise sets it, the cut falls
// to little over the noise's own spread and lets a share of the noise through,
// and each passed noise coefficient becomes a stretch that merges with a
// complex or breaks its quiet gap. There the robust spread (which the few
// large coefficients of complexes barely move) takes over: coefficients far
// above it mark complexes, and what is above the noise's own spread near them
// stays as part of the complex, as wide as the cut would leave it in a clean
// block. Where the block's cut already stands above that mark, it is the only
// rule, as before: a clean record keeps its filtered signal to the bit.
void EcgAnnotation::thresholdQrsDetails(double *p, int n, int blockLength, int reach,
                                        std::vector<double> &scratch)
{
    if (n <= 0 || blockLength <= 0)
        return;
    // Per block: the value a coefficient must exceed to stay (keep) and to
    // mark a complex (mark), and whether noise sets its spread. A short tail
    // (fewer than 6 values) is left alone and marks nothing; so is a block
    // whose cut is NaN (a NaN among its values), as the plain cut leaves it.
    const int blocks = (n + blockLength - 1) / blockLength;
    std::vector<double> keep(std::size_t(blocks), -std::numeric_limits<double>::infinity());
    std::vector<double> mark(std::size_t(blocks), std::numeric_limits<double>::infinity());
    std::vector<char> noisy(std::size_t(blocks), 0);
    for (int b = 0; b < blocks; ++b) {
        const int length = std::min(blockLength, n - b * blockLength);
        if (length < 6)
            continue;
        const double *block = p + std::ptrdiff_t(b) * blockLength;
        const double cut = Signal::blockThreshold(block, length, 0);
        keep[b] = cut;
        if (!(cut >= 0.0))
            continue;
        mark[b] = cut;
        // Noise sets the spread when the robust spread exceeds cut / k, i.e.
        // when at least the upper half of the |values| (from index length / 2
        // of them sorted) lies above it: one counting pass, so a clean block
        // costs no median.
        const double bound = cut / kNoisyBlockSpreads * 0.6745;
        int above = 0;
        for (int i = 0; i < length; ++i)
            above += std::fabs(block[i]) > bound ? 1 : 0;
        if (above < length - length / 2)
            continue;
        const double spread = Signal::robustSpread(block, length, scratch);
        keep[b] = std::min(cut, kKeptSpreads * spread);
        mark[b] = kComplexSpreads * spread;
        noisy[b] = 1;
    }
    auto marks = [&](int i) { return std::fabs(p[i]) > mark[std::size_t(i / blockLength)]; };
    int lastMark = -1;
    int nextMark = -1;
    for (int b = 0; b < blocks; ++b) {
        const int from = b * blockLength;
        const int to = std::min(n, from + blockLength);
        const double keepHere = keep[std::size_t(b)];
        const double markHere = mark[std::size_t(b)];
        // Multiplying (not assigning) keeps the zero's sign as the plain cut
        // leaves it.
        if (!noisy[std::size_t(b)]) {
            for (int i = from; i < to; ++i) {
                const double v = std::fabs(p[i]);
                if (v > markHere)
                    lastMark = i;
                if (v <= keepHere)
                    p[i] *= 0.0;
            }
            continue;
        }
        for (int i = from; i < to; ++i) {
            const double v = std::fabs(p[i]);
            if (v > markHere)
                lastMark = i;
            if (nextMark < i) {
                nextMark = i;
                while (nextMark < n && !marks(nextMark))
                    ++nextMark;
            }
            const bool nearMark =
                (lastMark >= 0 && i - lastMark <= reach) || (nextMark < n && nextMark - i <= reach);
            if (v <= keepHere || !nearMark)
                p[i] *= 0.0;
        }
    }
}

bool EcgAnnotation::filterSignal(double *signal, int n, double rate, const QString &folder)
{
    std::vector<double> filtered;
    const bool ok = filterQrs(signal, n, rate, folder, filtered);
    if (int(filtered.size()) == n)
        std::copy(filtered.begin(), filtered.end(), signal);
    return ok;
}

// The buffers are handed on from the wavelet transform to the filter bank
// rather than copied: a day-long record at a high rate is hundreds of
// megabytes per copy.
bool EcgAnnotation::filterQrs(const double *signal, int n, double rate, const QString &folder,
                              std::vector<double> &out)
{
    out.clear();
    if (!signal || n <= 0 || rate <= 0.0)
        return false;
    std::vector<double> x;
    {
        CWT cwt;
        cwt.initTransform(n, kDerivativeOfGaussian, 0.0, rate);
        cwt.transform(signal, m_params.qrsFrequency, true);
        x = cwt.takeOutput();
    }
    QString name = QStringLiteral("inter1.flt");
    if (m_params.qrsFilterMode == 1) {
        squareKeepingSign(x);
        name = QStringLiteral("bior13.flt");
    }

    FWT fwt;
    if (!fwt.initTransform(folder + QLatin1Char('/') + name, std::move(x))) {
        out = std::move(x);
        return false;
    }
    const int levels = qrsFilterLevels(rate);
    if (levels < 0) {
        out = fwt.takeData();
        return false;
    }
    thresholdAndRebuild(fwt, levels, rate);
    out = fwt.takeData();
    if (int(out.size()) != n)
        return true;
    std::vector<quint64> mask((std::size_t(n) + 63) / 64, 0);
    for (int k = 0; k < n; ++k) {
        if (out[std::size_t(k)] != 0.0)
            mask[std::size_t(k) >> 6] |= quint64(1) << (k & 63);
    }
    if (m_wideSearch)
        WideComplexSearch(wideLimits(rate, quietSamples(m_params, rate))).mark(signal, n, mask, out.data());
    return true;
}

WideComplexSearch::Limits EcgAnnotation::wideLimits(double rate, int quiet) const
{
    return {rate,
            rate * m_params.minQrsDuration,
            m_params.maxQrsDuration,
            quiet,
            std::max(1, int(kPauseBesideComplex * rate)),
            m_params.maxQtInterval};
}

void EcgAnnotation::setSegmentLength(int samples)
{
    m_segmentLength = std::max(samples, 0);
}

void EcgAnnotation::setProgressHandler(std::function<bool(double done)> handler)
{
    m_progress = std::move(handler);
}

bool EcgAnnotation::reportProgress(double done)
{
    if (!m_stopped && m_progress && !m_progress(std::clamp(done, 0.0, 1.0)))
        m_stopped = true;
    return !m_stopped;
}

// A day-long record at a high rate is hundreds of megabytes per buffer, so the
// filtering runs over windows of the record. Each window is one piece plus a
// margin either side; every value the piece gets is the one the whole-record
// filtering gives, bit for bit, because
// - the wavelet transform of the window is read out of the transform of the
//   whole record;
// - windows start on multiples of 2^levels, so each level of the filter bank
//   in the window is an exact slice of that level of the whole record, except
//   for a few coefficients near the window's ends (mirrored there instead of
//   read), and a window ending at the record's end ends its levels as the
//   whole record does;
// - windows start on the threshold-block grid of every level (block length x
//   2^level samples), so each block is thresholded with the same statistics
//   as in the whole record; the margin holds the block next to the piece whole
//   and clear of the inexact ends, and the inverse transform's reach.
template <typename T>
bool EcgAnnotation::filterQrsMask(const T *signal, int n, double rate, const QString &folder,
                                  std::vector<quint64> &mask)
{
    mask.assign((std::size_t(std::max(n, 0)) + 63) / 64, 0);
    if (!signal || n <= 0 || rate <= 0.0)
        return false;
    const bool squared = m_params.qrsFilterMode == 1;
    FWT fwt;
    if (!fwt.loadFilters(folder + QLatin1Char('/')
                         + (squared ? QStringLiteral("bior13.flt") : QStringLiteral("inter1.flt"))))
        return false;
    const int levels = qrsFilterLevels(rate);
    if (levels < 0)
        return false;

    long long grid = levels < 31 ? 1LL << levels : 0;
    for (int level = 1; level <= levels && grid > 0; ++level) {
        const long long block = qrsBlockLength(rate, level);
        if (block > 0)
            grid = commonMultiple(grid, block << level, n);
    }
    long long piece = n;
    long long margin = 0;
    if (grid > 0 && levels < 28) {
        piece = roundUp(m_segmentLength > 0 ? m_segmentLength : kDefaultSegmentLength, grid);
        margin = roundUp(grid + fwt.filterReach() * (1LL << (levels + 3)), grid);
    }

    CWT cwt;
    cwt.initTransform(n, kDerivativeOfGaussian, 0.0, rate);
    cwt.prepare(signal, m_params.qrsFrequency, true);
    std::vector<double> window;
    for (long long from = 0; from < n; from += piece) {
        const long long to = std::min<long long>(n, from + piece);
        const int first = int(std::max(0LL, from - margin));
        const int length = int(std::min<long long>(n, to + margin)) - first;
        FWT::sizeForWindow(window, length);
        cwt.transformRange(first, length, window.data());
        if (squared)
            squareKeepingSign(window);
        fwt.exchangeData(window);
        thresholdAndRebuild(fwt, levels, rate);
        const double *work = fwt.data();
        for (int i = int(from); i < int(to); ++i) {
            if (work[i - first] != 0.0)
                mask[std::size_t(i) >> 6] |= quint64(1) << (i & 63);
        }
        if (!reportProgress(kQrsShare * double(to) / double(n)))
            return false;
    }
    return true;
}

EcgAnnotationRecord *EcgAnnotation::detectQrs(const double *signal, int n, double rate,
                                              const QString &folder)
{
    return detectQrsOf(signal, n, rate, folder);
}

EcgAnnotationRecord *EcgAnnotation::detectQrs(const float *signal, int n, double rate,
                                              const QString &folder)
{
    return detectQrsOf(signal, n, rate, folder);
}

template <typename T>
EcgAnnotationRecord *EcgAnnotation::detectQrsOf(const T *signal, int n, double rate,
                                                const QString &folder)
{
    m_qrs.clear();
    m_qrsCount = 0;
    m_noise.clear();
    if (!signal || n <= 0 || rate <= 0.0 || m_stopped)
        return nullptr;
    m_samplingRate = rate;
    m_sampleCount = n;

    // Only whether a filtered sample is 0 matters from here on: a bit each.
    std::vector<quint64> mask;
    if (folder.isEmpty()) {
        mask.assign((std::size_t(n) + 63) / 64, 0);
        for (int k = 0; k < n; ++k) {
            if (signal[k] != 0.0)
                mask[std::size_t(k) >> 6] |= quint64(1) << (k & 63);
        }
    } else if (!filterQrsMask(signal, n, rate, folder, mask)) {
        return nullptr;
    }
    auto active = [&mask](int k) { return ((mask[std::size_t(k) >> 6] >> (k & 63)) & 1) != 0; };

    // The small epsilon keeps the defaults' 60 / 200 - 0.2 = 0.0999... from
    // losing a sample of the 0.1 s gap, and 60 / 0.3 from giving 199.
    constexpr double epsilon = 1e-9;
    double gap = 60.0 / m_params.maxHeartRate - m_params.maxQrsDuration;
    if (int(gap * rate + epsilon) < 1) {
        gap = 0.1;
        m_params.maxHeartRate = int(60.0 / (m_params.maxQrsDuration + 0.1) + epsilon);
    }
    const int quietLength = int(gap * rate + epsilon);
    const int window = int(rate * m_params.maxQrsDuration);
    const int tail = int(rate * 0.5);
    const double minLength = rate * m_params.minQrsDuration;
    if (!folder.isEmpty() && m_wideSearch) {
        WideComplexSearch(wideLimits(rate, quietLength))
            .mark(signal, n, mask, nullptr, [this] { return !reportProgress(kQrsShare); });
        if (!reportProgress(kQrsShare))
            return nullptr;
    }
    auto quietAt = [&](int j) {
        for (int k = j; k < j + quietLength; ++k) {
            if (active(k))
                return false;
        }
        return true;
    };
    // Start of the first run of quietLength zero samples at or after j; n
    // when there is none.
    auto firstQuietFrom = [&](int j) {
        int zeros = 0;
        for (int k = j; k < n; ++k) {
            zeros = active(k) ? 0 : zeros + 1;
            if (zeros == quietLength)
                return k - quietLength + 1;
        }
        return n;
    };

    const int pause = std::max(1, int(kPauseBesideComplex * rate));
    // Start of the first run of pause zero samples after from that begins at
    // or before to; -1 when there is none.
    auto firstPause = [&](int from, int to) {
        int zeros = 0;
        for (int k = from + 1; k < n; ++k) {
            if (active(k)) {
                if (k >= to)
                    return -1;
                zeros = 0;
            } else if (++zeros == pause) {
                return k - pause + 1;
            }
        }
        return -1;
    };

    // Skip a complex cut by the start of the record, then find the first one.
    int i = 0;
    if (active(0)) {
        const int step = std::max(1, int(0.1 * rate));
        while (i < n && active(i))
            i += step;
        if (i >= n)
            return nullptr;
    }
    while (i < n && !active(i))
        ++i;
    if (i >= n)
        return nullptr;

    // Onsets and ends, alternating; the last entry may be a pending onset.
    std::vector<int> positions;
    positions.push_back(i - 1);
    bool noiseSinceComplex = false;
    // A day holds a hundred thousand complexes: the stop is asked between
    // groups of them, the share done staying where the filtering left it.
    constexpr int kComplexesBetweenStops = 1024;
    for (int step = 1;; ++step) {
        if (step % kComplexesBetweenStops == 0 && !reportProgress(kQrsShare))
            return nullptr;
        const int onset = positions.back();
        int j = std::min(i + window, n - 1);
        if (j + quietLength >= n) {
            positions.pop_back();
            break;
        }
        if (quietAt(j)) {
            int z = 0;
            while (j - z > onset && !active(j - z))
                ++z;
            const int last = j - z;
            if (last - onset + 1 > minLength) {
                positions.push_back(last + 2);
                noiseSinceComplex = false;
            } else {
                positions.pop_back(); // too narrow for a QRS complex
            }
            j += quietLength;
            if (n - 1 - j < tail)
                break;
            while (j < n && !active(j) && n - 1 - j >= tail)
                ++j;
            if (j >= n || n - 1 - j < tail)
                break;
        } else if (const int pauseAt = firstPause(onset + 1, j); pauseAt >= 0) {
            // Activity goes on after the window, but the stretch that begins
            // at the onset falls silent within it: a complex (or a narrow
            // spike) with noise close behind. Taking the whole for noise lost
            // every complex followed by a spike inside its quiet gap, and one
            // preceded by a spike ran its window into the complex. The
            // stretch is judged alone; what follows the pause is looked at
            // next.
            const int last = pauseAt - 1;
            if (last - onset + 1 > minLength) {
                positions.push_back(last + 2);
                noiseSinceComplex = false;
            } else {
                positions.pop_back(); // too narrow for a QRS complex
            }
            j = pauseAt + pause;
            while (j < n && !active(j))
                ++j;
            if (j >= n)
                break;
        } else {
            // Still active after the quiet gap, with no pause inside the
            // window: too long for a QRS complex. A run of such stretches is
            // reported once.
            if (!noiseSinceComplex) {
                m_noise.push_back(onset);
                noiseSinceComplex = true;
            }
            positions.pop_back();
            // The first quiet window after the stretch, sample by sample:
            // stepping a whole gap at a time overshot a short pause after
            // noise and ran on through the complex behind it, losing it.
            j = firstQuietFrom(j);
            if (j >= n - quietLength)
                break;
            while (j < n && !active(j))
                ++j;
            if (j >= n)
                break;
        }
        positions.push_back(j - 1);
        i = j + 1;
        if (i >= n)
            break;
    }

    m_qrsCount = int(positions.size() / 2);
    if (m_qrsCount == 0)
        return nullptr;
    m_qrs.resize(2 * m_qrsCount);
    for (int k = 0; k < m_qrsCount; ++k) {
        m_qrs[2 * k] = {positions[2 * k], EcgCode::Normal, -1};
        m_qrs[2 * k + 1] = {positions[2 * k + 1], EcgCode::QrsEnd, -1};
    }
    return m_qrs.data();
}

void EcgAnnotation::markEctopicBeats(EcgAnnotationRecord *qrs, int complexes, double rate) const
{
    if (!qrs || complexes < 3 || rate <= 0.0)
        return;
    std::vector<double> rr(complexes);
    for (int k = 0; k + 1 < complexes; ++k)
        rr[k] = (qrs[2 * (k + 1)].position - qrs[2 * k].position) / rate;
    rr[complexes - 1] = rr[complexes - 2];

    auto plausible = [this](double interval) {
        const double heartRate = 60.0 / interval;
        return heartRate >= m_params.minHeartRate && heartRate <= m_params.maxHeartRate;
    };
    for (int k = 0; k < complexes; ++k) {
        double a = 0.0;
        double b = 0.0;
        double c = 0.0;
        if (k >= 2) {
            a = rr[k - 2];
            b = rr[k - 1];
            c = rr[k];
        } else if (k == 0) {
            a = rr[1];
            b = rr[0];
            c = rr[0];
        } else {
            a = rr[1];
            b = rr[0];
            c = rr[1];
        }
        if (!plausible(a) || !plausible(b) || !plausible(c))
            continue;
        const bool premature = a > 1.15 * b && c > 1.15 * b;
        const bool beforeLongPause = std::fabs(a - b) < 0.3 && a < 0.8 && b < 0.8 && c > 2.4 * (a + b);
        if (premature || beforeLongPause)
            qrs[2 * k].code = EcgCode::Ectopic;
    }
}

EcgAnnotationRecord *EcgAnnotation::detectPTWaves(const double *signal, int n, double rate,
                                                  const QString &folder,
                                                  EcgAnnotationRecord *qrs, int complexes)
{
    return detectPTWavesOf(signal, n, rate, folder, qrs, complexes);
}

EcgAnnotationRecord *EcgAnnotation::detectPTWaves(const float *signal, int n, double rate,
                                                  const QString &folder,
                                                  EcgAnnotationRecord *qrs, int complexes)
{
    return detectPTWavesOf(signal, n, rate, folder, qrs, complexes);
}

template <typename T>
EcgAnnotationRecord *EcgAnnotation::detectPTWavesOf(const T *signal, int n, double rate,
                                                    const QString &folder,
                                                    EcgAnnotationRecord *qrs, int complexes)
{
    m_annotations.clear();
    if (!signal || n <= 0 || rate <= 0.0 || !qrs || complexes <= 0 || m_stopped)
        return nullptr;
    const int c = complexes;
    auto onsetOf = [&](int k) { return std::clamp(qrs[2 * k].position, 0, n - 1); };
    auto endOf = [&](int k) { return std::clamp(qrs[2 * k + 1].position, 0, n - 1); };

    // First noise position at or after cursor strictly between lo and hi; the
    // cursor moves past it. -1 if none.
    auto takeNoise = [this](std::size_t &cursor, int lo, int hi) {
        for (std::size_t idx = cursor; idx < m_noise.size(); ++idx) {
            const int p = m_noise[idx];
            if (p >= hi)
                break;
            if (p > lo) {
                cursor = idx + 1;
                return p;
            }
        }
        return -1;
    };

    // Waves in the gaps.
    std::vector<Wave> tWaves(std::max(c - 1, 0));
    std::vector<Wave> pWaves(std::max(c - 1, 0));
    std::size_t waveNoiseCursor = 0;
    CWT cwt;
    for (int k = 0; k + 1 < c; ++k) {
        if (k % kBeatsPerReport == 0
            && !reportProgress(kQrsShare + (kWavesShare - kQrsShare) * double(k) / double(c)))
            return nullptr;
        const int o = onsetOf(k);
        const int e = endOf(k);
        const int nextOnset = onsetOf(k + 1);
        if (takeNoise(waveNoiseCursor, e, nextOnset) >= 0)
            continue;
        const double heartRate = 60.0 / ((nextOnset - o) / rate);
        if (!(heartRate >= m_params.minHeartRate && heartRate <= m_params.maxHeartRate - 20))
            continue;

        // T wave after the complex.
        const int tWidth = std::min(nextOnset - e, int(rate * m_params.maxQtInterval - (e - o)));
        if (tWidth > 1) {
            cwt.initTransform(tWidth, m_params.tWaveletKind == 1 ? kGaussian : kDerivativeOfGaussian,
                              0.0, rate);
            const double *y = cwt.transform(signal + e, m_params.tWaveFrequency, true);
            int a = 0;
            int b = 0;
            extremaPositions(y, tWidth, &a, &b);
            const int qtEnd = e + b - o;
            if (oppositeSigns(y[a], y[b]) && b - a >= rate * 0.09
                && qtEnd >= rate * m_params.minQtInterval && qtEnd <= rate * m_params.maxQtInterval) {
                const int z = zeroCrossing(y, a, b);
                if (symmetric(a, z, b)) {
                    const T *s = signal + e;
                    int maxPos = a;
                    int minPos = a;
                    for (int i = a + 1; i < b; ++i) {
                        if (s[i] > s[maxPos])
                            maxPos = i;
                        if (s[i] < s[minPos])
                            minPos = i;
                    }
                    const int h = (b - a) / 2;
                    const int candidate = std::abs(maxPos - a - h) < std::abs(minPos - a - h) ? maxPos : minPos;
                    const int middle = a + h;
                    const int peak = std::abs(candidate - middle) < std::abs(z - middle) ? candidate : z;
                    tWaves[k] = {e + a, e + peak, e + b, true};
                }
            }
        }

        // P wave before the next complex.
        int pWidth = std::min(nextOnset - e, int(rate * m_params.maxPqInterval));
        const int guard = int(rate * 0.04);
        if (tWaves[k].present && nextOnset - guard - pWidth < tWaves[k].end)
            pWidth = nextOnset - guard - tWaves[k].end;
        if (pWidth > rate * 0.03) {
            const int start = nextOnset - pWidth;
            cwt.initTransform(pWidth, kDerivativeOfGaussian, 0.0, rate);
            const double *y = cwt.transform(signal + start, m_params.pWaveFrequency, true);
            int a = 0;
            int b = 0;
            extremaPositions(y, pWidth, &a, &b);
            const int pq = nextOnset - (start + a);
            if (oppositeSigns(y[a], y[b]) && b - a >= rate * 0.03 && b - a <= rate * 0.15
                && pq >= rate * m_params.minPqInterval && pq <= rate * m_params.maxPqInterval) {
                const int z = zeroCrossing(y, a, b);
                if (symmetric(a, z, b))
                    pWaves[k] = {start + a, start + z, start + b, true};
            }
        }
    }
    cwt.release();

    // q, r and s marks on a copy without baseline, worked out piece by piece;
    // complexes without any deflection are artefacts.
    std::vector<Marks> marks(c);
    {
        EcgDenoise denoise;
        denoise.initSegmented(folder, signal, n, rate, true);
        const int piece = m_segmentLength > 0 ? m_segmentLength : kDefaultSegmentLength;
        int from = 0;
        int to = 0;
        const double *values = nullptr;
        const double minAmplitude = m_params.minWaveAmplitude;
        const double depth = kDeflectionDepth * minAmplitude;
        const double large = kLargeWave * minAmplitude;
        for (int i = 0; i < c; ++i) {
            if (i % kBeatsPerReport == 0
                && !reportProgress(kWavesShare + (1.0 - kWavesShare) * double(i) / double(c)))
                return nullptr;
            const int o = onsetOf(i);
            const int e = std::max(endOf(i), o);
            if (!values || o < from || e >= to) {
                from = o;
                to = int(std::min<long long>(n, std::max<long long>(e + 1LL, (long long)o + piece)));
                values = denoise.baselineFree(from, to);
                if (!values)
                    break; // no filter bank: no marks and no artefacts at all
            }
            // The complex's values, its onset at index 0.
            const double *d = values + (o - from);
            const int last = e - o;
            int maxPos = 0;
            int minPos = 0;
            for (int p = 1; p <= last; ++p) {
                if (d[p] > d[maxPos])
                    maxPos = p;
                if (d[p] < d[minPos])
                    minPos = p;
            }
            const double top = d[maxPos];
            const double bottom = d[minPos];
            const bool rValid = !(top < 0.0 || top == d[0] || top == d[last] || top < minAmplitude);
            const bool negativeValid =
                !(bottom > 0.0 || bottom == d[0] || bottom == d[last] || -bottom < minAmplitude);
            Marks &m = marks[i];
            if (!rValid && !negativeValid) {
                qrs[2 * i].code = EcgCode::Artefact;
                if (i > 0)
                    pWaves[i - 1].present = false;
                if (i < c - 1)
                    tWaves[i].present = false;
            } else if (!rValid) {
                setMark(&m, 1, innerExtremum(d, 0, minPos, true, 0, depth), d, large);
                setMark(&m, 2, minPos, d, large);
            } else if (!negativeValid) {
                setMark(&m, 0, innerExtremum(d, 0, maxPos, false, 0, depth), d, large);
                setMark(&m, 1, maxPos, d, large);
                setMark(&m, 2, innerExtremum(d, maxPos, last, false, last, depth), d, large);
            } else if (minPos < maxPos) {
                if (top > -bottom) {
                    setMark(&m, 0, minPos, d, large);
                    setMark(&m, 1, maxPos, d, large);
                    setMark(&m, 2, innerExtremum(d, maxPos, last, false, last, depth), d, large);
                } else {
                    setMark(&m, 1, maxPos, d, large);
                    setMark(&m, 2, minPos, d, large);
                }
            } else {
                setMark(&m, 0, innerExtremum(d, 0, maxPos, false, 0, depth), d, large);
                setMark(&m, 1, maxPos, d, large);
                setMark(&m, 2, minPos, d, large);
            }
            for (int &position : m.position) {
                if (position >= 0)
                    position += o;
            }
        }
    }

    // Assembly, complex by complex: at most onset, three marks, end, three
    // T and three P annotations each, and a trailing noise mark.
    m_annotations.reserve(11 * std::size_t(c) + 1);
    std::size_t listNoiseCursor = 0;
    auto add = [this](int position, int code) { m_annotations.push_back({position, code, -1}); };
    for (int k = 0; k < c; ++k) {
        add(qrs[2 * k].position, qrs[2 * k].code);
        for (int slot = 0; slot < 3; ++slot) {
            if (marks[k].position[slot] >= 0)
                add(marks[k].position[slot], marks[k].code[slot]);
        }
        add(qrs[2 * k + 1].position, qrs[2 * k + 1].code);
        if (k == c - 1)
            break;
        const Wave &t = tWaves[k];
        const Wave &p = pWaves[k];
        if (t.present) {
            add(t.onset, EcgCode::TOnset);
            add(t.peak, EcgCode::TPeak);
            add(t.end, EcgCode::TEnd);
        }
        if (p.present) {
            add(p.onset, EcgCode::POnset);
            add(p.peak, EcgCode::PPeak);
            add(p.end, EcgCode::PEnd);
        }
        if (!t.present && !p.present) {
            const int noise = takeNoise(listNoiseCursor, endOf(k), onsetOf(k + 1));
            if (noise >= 0)
                add(noise, EcgCode::Noise);
        }
    }
    const int trailing = takeNoise(listNoiseCursor, endOf(c - 1), n);
    if (trailing >= 0)
        add(trailing, EcgCode::Noise);

    m_samplingRate = rate;
    m_sampleCount = n;
    if (!reportProgress(1.0))
        return nullptr;
    return m_annotations.data();
}

bool EcgAnnotation::extractRPeaks(const EcgAnnotationRecord *list, int count, double rate,
                                  std::vector<double> &heartRates, std::vector<int> &peaks) const
{
    heartRates.clear();
    peaks.clear();
    if (!list || count <= 0 || rate <= 0.0)
        return false;

    int rCount = 0;
    int sCount = 0;
    for (int i = 0; i < count; ++i) {
        rCount += isRMark(list[i].code) ? 1 : 0;
        sCount += isSMark(list[i].code) ? 1 : 0;
    }
    const bool sDominant = int(rCount * 1.2) < sCount;

    auto codeAt = [&](int i) { return i < count ? list[i].code : -1; };
    // Peak position of the beat at record b; -1 when an S-dominant complex
    // carries neither an s nor an r mark.
    auto peakOf = [&](int b) {
        if (!sDominant) {
            if (isRMark(codeAt(b + 1)))
                return list[b + 1].position;
            if (isRMark(codeAt(b + 2)))
                return list[b + 2].position;
            return list[b].position;
        }
        if (codeAt(b + 1) == EcgCode::QrsEnd)
            return list[b].position;
        if (isSMark(codeAt(b + 1)))
            return list[b + 1].position;
        if (isSMark(codeAt(b + 2)))
            return list[b + 2].position;
        if (isSMark(codeAt(b + 3)))
            return list[b + 3].position;
        if (isRMark(codeAt(b + 1)))
            return list[b + 1].position;
        if (isRMark(codeAt(b + 2)))
            return list[b + 2].position;
        return -1;
    };

    int previous = -1;
    for (int i = 0; i < count; ++i) {
        const int code = list[i].code;
        if (code == EcgCode::Noise || code == EcgCode::Artefact) {
            previous = -1;
            continue;
        }
        if (!isBeat(code))
            continue;
        if (previous >= 0) {
            const int f = peakOf(i);
            const int p = peakOf(previous);
            if (f >= 0 && p >= 0 && f != p) {
                const double heartRate = 60.0 / ((f - p) / rate);
                if (heartRate >= m_params.minHeartRate && heartRate <= m_params.maxHeartRate) {
                    heartRates.push_back(heartRate);
                    // Both beats of the pair are beats: reporting only the
                    // earlier one lost the last beat before every noise mark,
                    // artefact or gap, which in a noisy record is a beat in
                    // every few.
                    if (peaks.empty() || peaks.back() != p)
                        peaks.push_back(p);
                    peaks.push_back(f);
                }
            }
        }
        previous = i;
    }
    return !peaks.empty();
}
