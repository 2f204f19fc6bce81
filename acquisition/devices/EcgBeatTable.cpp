#include "EcgBeatTable.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// One piece of the beat template, from and to in per cent of the template;
// value(t) = a t^2 + b t + c0 + k (1 + sin(w t + phi)) for t in [0, 1).
struct Segment
{
    double from, to;
    double a, b, c0, k, w, phi;
};

constexpr double kPi = std::numbers::pi;

constexpr Segment kSegments[] = {
    {0, 15, 0, 0, 0, 0.05, 2 * kPi, -kPi / 2},  // P wave, a bump to 0.1
    {15, 25, 0, 0, 0, 0, 0, 0},                 // PR segment
    {25, 27, 0, -0.1, 0, 0, 0, 0},              // Q, down to -0.1
    {27, 29, 0, 1.1, -0.1, 0, 0, 0},            // R upstroke to 1.0
    {29, 31, 0, -1.4, 1, 0, 0, 0},              // R downstroke to -0.4
    {31, 33, 0, 0.4, -0.4, 0, 0, 0},            // S, back to 0
    {33, 45, 0, 0, 0, 0, 0, 0},                 // ST segment
    {45, 60, 0, 0, 0, 0.1, kPi, -kPi / 2},      // T wave rising to 0.2
    {60, 70, 0, 0, 0, 0.1, kPi, kPi / 2},       // T wave falling
    {70, 100, 0, 0, 0, 0, 0, 0},                // flat until the padding
};

// Beat lengths are whole samples not below the exact length; the exact
// length of beat 0 is often a whole number that rounding lifts a hair above.
constexpr double kLengthTolerance = 1e-9;

} // namespace

void EcgBeatTable::build(double rate, double bpm, double hrv)
{
    m_values.clear();
    m_beatLengths.clear();
    m_templateLength = 0;
    m_built = true;
    m_rate = rate;
    m_bpm = bpm;
    m_hrv = hrv;
    if (!(rate > 0.0) || !(bpm > 0.0))
        return;

    const double period = 60.0 / bpm;
    const double swing = hrv > 1.0 ? std::min(hrv, 2.0) : 1.0;
    const double shortest = period / swing;
    const double templateSamples = rate * shortest;

    QList<float> beat;
    beat.reserve(qsizetype(templateSamples) + 1);
    for (const Segment &segment : kSegments) {
        const int length = int(segment.to * templateSamples / 100.0)
                           - int(segment.from * templateSamples / 100.0);
        for (int q = 0; q < length; ++q) {
            const double t = double(q) / length;
            const double value = segment.a * t * t + segment.b * t + segment.c0
                                 + segment.k * (1.0 + std::sin(segment.w * t + segment.phi));
            beat.append(float(value));
        }
    }
    m_templateLength = int(beat.size());

    for (int n = 0; n < kBeats; ++n) {
        const double exact = rate * (shortest + (period - shortest)
                                                    * (0.5 + 0.5 * std::cos(2.0 * kPi * n / kBeats)));
        int length = m_templateLength;
        if (exact > m_templateLength)
            length = std::max(m_templateLength, int(std::ceil(exact - kLengthTolerance)));
        m_beatLengths.append(length);
        m_values.append(beat);
        m_values.resize(m_values.size() + (length - m_templateLength), 0.0f);
    }
}

bool EcgBeatTable::isBuiltFor(double rate, double bpm, double hrv) const
{
    return m_built && rate == m_rate && bpm == m_bpm && hrv == m_hrv;
}
