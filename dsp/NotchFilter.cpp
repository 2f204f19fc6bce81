/*
 * Removes a narrow band around one frequency with a single second-order recursion. The constructor
 * works out the coefficients once through Calculate and hands them to an IIRFilter; m_active
 * becomes true only after the checks have passed. Sample and block processing then run through
 * that recursion, and without it they hand the input on unchanged.
 */
#include "NotchFilter.h"

#include "FilterDesign.h"
#include "IIRFilter.h"

#include <algorithm>
#include <cmath>

namespace {

float poleRadius(float fs, float bw)
{
    return 1.0f - 3.0f * std::fabs(bw) / fs;
}

} // namespace

NotchFilter::NotchFilter(float fs, float f0, float bw, QObject *parent)
    : AbstractFilter(InfiniteResponse, QStringLiteral("NotchFilter"), parent)
{
    // At 0 Hz the design divides by zero; at fs/2 or above it aliases; a
    // bandwidth of fs/3 or more leaves no pole radius (and from 2*fs/3 on the
    // recursion grows without bound).
    if (!FilterDesign::frequencyUsable(f0, fs) || !(poleRadius(fs, bw) > 0.0f))
        return;
    QList<float> b(3, 0.0f);
    QList<float> a(3, 0.0f);
    Calculate(&b, &a, m_notchType, fs, f0, bw);
    // Checked on the single-precision values the recursion will use, since rounding from double
    // can shift a pole that lies close to the unit circle.
    if (!FilterDesign::allFinite(b.constData(), 3)
        || !FilterDesign::denominatorStable(a.constData(), 3))
        return;
    m_iir = new IIRFilter(&b, &a);
    m_active = true;
}

NotchFilter::~NotchFilter()
{
    delete m_iir;
}

void NotchFilter::Reset()
{
    if (m_active)
        m_iir->Reset();
}

float NotchFilter::InternalProcess(float x)
{
    return m_active ? m_iir->step(x) : x;
}

void NotchFilter::InternalProcessBlock(const float *src, float *dst, qsizetype n, qsizetype stride)
{
    if (stride != 1) {
        AbstractFilter::InternalProcessBlock(src, dst, n, stride);
    } else if (m_active) {
        m_iir->stepBlock(src, dst, n);
    } else if (src != dst) {
        std::copy(src, src + n, dst);
    }
}

void NotchFilter::Calculate(QList<float> *b, QList<float> *a, FilterTypeEnum type, float fs, float f0, float bw)
{
    if (type != BandStop && type != BandPass)
        return;
    if (b->size() < 3 || a->size() < 3)
        return;
    const double w = 2.0 * M_PI * double(f0 / fs);
    const float R = poleRadius(fs, bw);
    const double c = std::cos(w);
    const double r = R;
    // K gives numerator and denominator the same sum, which means gain 1 at 0 Hz. With fs 250, f0
    // 50 and bw 1, r is 0.988 and K about 0.988.
    const double K = (1.0 - 2.0 * r * c + r * r) / (2.0 - 2.0 * c);
    // The BandPass numerator is the denominator minus the BandStop numerator, so the two outputs
    // add up to the input.
    if (type == BandStop) {
        (*b)[0] = float(K);
        (*b)[1] = float(-2.0 * K * c);
        (*b)[2] = float(K);
    } else {
        (*b)[0] = float(1.0 - K);
        (*b)[1] = float(2.0 * (K - r) * c);
        (*b)[2] = float(r * r - K);
    }
    (*a)[0] = 1.0f;
    (*a)[1] = float(-2.0 * r * c);
    (*a)[2] = float(r * r);
}
