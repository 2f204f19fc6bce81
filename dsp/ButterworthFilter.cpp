/*
 * Designs Butterworth filters as cascades of second-order sections and runs samples through at
 * most two of them. The constructor clamps the cut-offs and asks buildStage for each stage;
 * buildStage has Butter compute the sections, checks them and wraps them in an IIRFilter. Butter
 * places low-pass poles and, for high-pass and band-stop, has FilterTransform move them to the
 * wanted frequencies. A refused design leaves a null stage, which the processing methods skip, so
 * the signal passes unchanged.
 */
#include "ButterworthFilter.h"

#include "FilterDesign.h"
#include "IIRFilter.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Coefficients of p(z^-1)*q(z^-1) for two polynomials of degree 2.
void multiply2(const double p[3], const double q[3], double out[5])
{
    for (int i = 0; i < 5; ++i)
        out[i] = 0.0;
    // The powers of z^-1 add up, so the product of terms i and j lands in out[i + j]; several
    // pairs share a slot, hence the zeroing first.
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            out[i + j] += p[i] * q[j];
}

// Prototype frequency (as a fraction of the rate) of the low-pass that the
// band-stop transformation maps onto the band edges: any value works, a quarter
// of the rate keeps the prewarped frequency at 1.
constexpr float kBandStopPrototype = 0.25f;

} // namespace

ButterworthFilter::ButterworthFilter(FilterTypeEnum type, int order, float fs, float f1, float f2, QObject *parent)
    : AbstractFilter(InfiniteResponse, QStringLiteral("ButterworthFilter"), parent), m_buildType(type)
{
    // At fs = 250, a cut-off of 200 becomes 125 and -3 becomes 0. With the arguments of max in
    // this order, a NaN cut-off also becomes 0.
    const float c1 = std::min(fs / 2.0f, std::max(0.0f, f1));
    const float c2 = std::min(fs / 2.0f, std::max(0.0f, f2));

    switch (type) {
    case LowPass:
        m_firstStage = buildStage(LowPass, order, c1, c1, fs);
        break;
    case HighPass:
        m_secondStage = buildStage(HighPass, order, c2, c2, fs);
        break;
    case BandPass:
        m_firstStage = buildStage(HighPass, order, c1, c1, fs);
        m_secondStage = buildStage(LowPass, order, c2, c2, fs);
        break;
    case BandStop:
        // Edges that are equal or reversed are not swapped; no stage is built and the signal
        // passes through.
        if (c1 < c2)
            m_firstStage = buildStage(BandStop, order, c1, c2, fs);
        break;
    }
    m_firstStageActive = m_firstStage != nullptr;
    m_secondStageActive = m_secondStage != nullptr;
}

ButterworthFilter::~ButterworthFilter()
{
    Reset();
    delete m_firstStage;
    delete m_secondStage;
}

void ButterworthFilter::Reset()
{
    if (m_secondStageActive)
        m_secondStage->Reset();
    if (m_firstStageActive)
        m_firstStage->Reset();
}

float ButterworthFilter::InternalProcess(float x)
{
    if (m_firstStageActive)
        x = m_firstStage->step(x);
    if (m_secondStageActive)
        x = m_secondStage->step(x);
    return x;
}

void ButterworthFilter::InternalProcessBlock(const float *src, float *dst, qsizetype n, qsizetype stride)
{
    // stepBlock takes no stride, so interleaved data goes through InternalProcess sample by
    // sample, which advances the same stages.
    if (stride != 1) {
        AbstractFilter::InternalProcessBlock(src, dst, n, stride);
        return;
    }
    // Each stage is causal, so running the first over the whole block before the
    // second gives what alternating them per sample gives.
    const float *in = src;
    if (m_firstStageActive) {
        m_firstStage->stepBlock(in, dst, n);
        in = dst;
    }
    if (m_secondStageActive) {
        m_secondStage->stepBlock(in, dst, n);
        in = dst;
    }
    // Still true only when no stage ran and the buffers differ; an active stage has already
    // written dst.
    if (in != dst)
        std::copy(src, src + n, dst);
}

// The caller owns the returned stage. Null means pass-through.
IIRFilter *ButterworthFilter::buildStage(FilterTypeEnum kind, int order, float f1, float f2, float fs)
{
    if (!FilterDesign::frequencyUsable(f1, fs) || !FilterDesign::frequencyUsable(f2, fs))
        return nullptr;
    QList<QList<float>> sections;
    float gain = 1.0f;
    Butter(&sections, &gain, kind, order, f1, f2, fs);
    // The gain is a single-precision product over all sections and can underflow. For a low-pass
    // of order 20 at 0.1 Hz and 250 Hz, each b0 is about 1.6e-6, and ten of them multiply to about
    // 1e-58, which rounds to 0 and would silence the output.
    if (!std::isfinite(gain) || gain == 0.0f)
        return nullptr;
    for (const QList<float> &row : std::as_const(sections))
        if (!FilterDesign::allFinite(row.constData(), int(row.size())))
            return nullptr;
    auto *stage = new IIRFilter(&sections, gain);
    // Very low cut-offs at high rates can round a pole onto the unit circle in
    // single precision; such a stage would drift without bound.
    if (!stage->isStable()) {
        delete stage;
        return nullptr;
    }
    return stage;
}

void ButterworthFilter::Butter(QList<QList<float>> *sections, float *gain, FilterTypeEnum kind, int order,
                               float f1, float f2, float fs)
{
    int n = FilterDesign::atLeastFirstOrder(order);
    // Each section holds one conjugate pole pair, so the order must be even: 3 becomes 4, giving
    // two sections. The cap is even too and keeps this true.
    n += n % 2;
    n = std::min(n, maxOrder);
    const int count = n / 2;
    sections->clear();
    *gain = 1.0f;

    float v = 0.0f;
    switch (kind) {
    case LowPass:
        v = f1;
        break;
    case HighPass:
        // Designed at the mirrored frequency, then turned into a high-pass at f1.
        v = fs - f1;
        break;
    case BandStop:
        v = kBandStopPrototype * fs;
        break;
    default:
        for (int i = 0; i < count; ++i)
            sections->append({1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f});
        return;
    }

    const float G = float(std::tan(M_PI * double(v / fs)));
    std::vector<std::array<double, 5>> b(count), a(count);
    for (int i = 0; i < count; ++i) {
        // Angle of the pole from the real axis, one per conjugate pair: for n = 4 these are 22.5
        // and 67.5 degrees.
        const double theta = (2 * i + 1) * M_PI / (2.0 * n);
        const float alpha = -G * float(std::cos(theta));
        const float beta = G * float(std::sin(theta));
        const float D = (1.0f - alpha) * (1.0f - alpha) + beta * beta;
        // Real and imaginary part of z = (1 + p) / (1 - p), the bilinear image of the pole p =
        // alpha + i*beta.
        const float re = (1.0f - alpha * alpha - beta * beta) / D;
        const float im = 2.0f * beta / D;
        const double a0 = 1.0, a1 = -2.0 * double(re), a2 = double(re) * re + double(im) * im;
        // S is the denominator at z = 1. The numerator S/4 * (1 + z^-1)^2 also equals S there, so
        // each section has gain 1 at 0 Hz.
        const double S = a0 + a1 + a2;
        double *bi = b[i].data();
        double *ai = a[i].data();
        bi[0] = S / 4.0, bi[1] = S / 2.0, bi[2] = S / 4.0, bi[3] = 0.0, bi[4] = 0.0;
        ai[0] = a0, ai[1] = a1, ai[2] = a2, ai[3] = 0.0, ai[4] = 0.0;
    }

    // A low-pass is already designed at f1 and needs no transformation.
    int coefficients = 3;
    if (kind == HighPass || kind == BandStop)
        coefficients = FilterTransform(count, double(v / fs), double(f1 / fs), double(f2 / fs), kind,
                                       b.data(), a.data());

    // Moves b0 of each section into the common gain, so every row starts with 1; a low-pass row
    // starts 1, 2, 1. The denominator is not scaled, as its a0 is already 1.
    for (int j = 0; j < count; ++j) {
        const double b0 = b[j][0];
        *gain *= float(b0);
        QList<float> row;
        row.reserve(2 * coefficients);
        for (int k = 0; k < coefficients; ++k)
            row.append(float(b[j][k] / b0));
        for (int k = 0; k < coefficients; ++k)
            row.append(float(a[j][k]));
        sections->append(row);
    }
}

int ButterworthFilter::FilterTransform(int sectionCount, double wPrototype, double w1, double w2,
                                       FilterTypeEnum kind, std::array<double, 5> *b, std::array<double, 5> *a)
{
    const double wP = wPrototype;
    // z^-1 of each section becomes N(z^-1)/D(z^-1).
    double g, h, d, f, e;
    int coefficients;
    switch (kind) {
    case LowPass: {
        const double alpha = std::sin(M_PI * (wP - w1)) / std::sin(M_PI * (wP + w1));
        g = -alpha, h = 1.0, d = 0.0, f = -alpha, e = 0.0;
        coefficients = 3;
        break;
    }
    case HighPass: {
        const double alpha = -std::cos(M_PI * (wP + w1)) / std::cos(M_PI * (wP - w1));
        g = -alpha, h = -1.0, d = 0.0, f = alpha, e = 0.0;
        coefficients = 3;
        break;
    }
    case BandPass: {
        const double k = std::tan(M_PI * wP) / std::tan(M_PI * (w2 - w1));
        const double alpha = std::cos(M_PI * (w1 + w2)) / std::cos(M_PI * (w2 - w1));
        const double q = 2.0 * alpha * k / (k + 1.0);
        const double r = (k - 1.0) / (k + 1.0);
        g = -r, h = q, d = -1.0, f = -q, e = r;
        coefficients = 5;
        break;
    }
    // For 48 to 52 Hz at 250 Hz with the prototype at 0.25, k is about 0.050, r about 0.904 and q
    // about -0.589. N and D hold the same coefficients in reverse order, so at z = 1 they are
    // equal and 0 Hz maps to itself.
    case BandStop: {
        const double k = std::tan(M_PI * wP) * std::tan(M_PI * (w2 - w1));
        const double alpha = std::cos(M_PI * (w1 + w2)) / std::cos(M_PI * (w2 - w1));
        const double q = -2.0 * alpha / (k + 1.0);
        const double r = (1.0 - k) / (1.0 + k);
        g = r, h = q, d = 1.0, f = q, e = r;
        coefficients = 5;
        break;
    }
    default:
        return -1;
    }

    // Putting N/D into b0 + b1*z^-1 + b2*z^-2 and multiplying by D^2 leaves b0*D^2 + b1*N*D +
    // b2*N^2. Numerator and denominator both gain the factor D^2, so their ratio is unchanged.
    const double N[3] = {g, h, d};
    const double Dz[3] = {1.0, f, e};
    double DD[5], ND[5], NN[5];
    multiply2(Dz, Dz, DD);
    multiply2(N, Dz, ND);
    multiply2(N, N, NN);
    for (int s = 0; s < sectionCount; ++s) {
        // Collected apart from b and a, because all five results need the three old coefficients.
        double nb[5], na[5];
        for (int i = 0; i < 5; ++i) {
            nb[i] = b[s][0] * DD[i] + b[s][1] * ND[i] + b[s][2] * NN[i];
            na[i] = a[s][0] * DD[i] + a[s][1] * ND[i] + a[s][2] * NN[i];
        }
        // Dividing both polynomials by a0 keeps the response and makes the leading denominator
        // coefficient 1.
        const double a0 = na[0];
        for (int i = 0; i < 5; ++i) {
            b[s][i] = nb[i] / a0;
            a[s][i] = na[i] / a0;
        }
    }
    return coefficients;
}
