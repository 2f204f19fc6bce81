#pragma once

#include "AbstractFilter.h"

#include <array>

class IIRFilter;

// Butterworth stages as cascades of second-order sections (bilinear design,
// prewarped cut-offs), run through IIRFilter:
// - LowPass: low-pass at f1 (f2 ignored);
// - HighPass: high-pass at f2 (f1 ignored);
// - BandPass: high-pass at f1, then low-pass at f2;
// - BandStop: rejects the band between f1 and f2 (needs f1 < f2).
// Cut-offs are clamped to [0, fs/2]; a stage whose cut-off ends up at 0 or fs/2
// (or is not a number) passes the signal through, as does any design that would
// not stay bounded in single precision. The order is raised to even (at least 2)
// and capped at maxOrder.
class ButterworthFilter : public AbstractFilter
{
    Q_OBJECT
public:
    static constexpr int maxOrder = 20;

    ButterworthFilter(FilterTypeEnum type, int order, float fs, float f1, float f2, QObject *parent = nullptr);
    ~ButterworthFilter() override;

    void Reset() override;

    // Designs one stage into sections ({b0, b1, b2, a0, a1, a2} each; ten values
    // per section for BandStop) and the overall gain: LowPass or HighPass at f1,
    // BandStop between f1 and f2. Other kinds give pass-through sections.
    // Frequencies must lie strictly between 0 and fs/2.
    static void Butter(QList<QList<float>> *sections, float *gain, FilterTypeEnum kind, int order,
                       float f1, float f2, float fs);

    FilterTypeEnum buildType() const { return m_buildType; }
    // The stages as built; null when a stage is absent (pass-through).
    const IIRFilter *firstStage() const { return m_firstStageActive ? m_firstStage : nullptr; }
    const IIRFilter *secondStage() const { return m_secondStageActive ? m_secondStage : nullptr; }

protected:
    float InternalProcess(float x) override;
    void InternalProcessBlock(const float *src, float *dst, qsizetype n, qsizetype stride) override;

private:
    // Runs the sections inside its own sample loops.
    friend class FilterChain;

    // Frequency transformation of low-pass sections (3 coefficients per row in b
    // and a) in place; returns the coefficients per section afterwards (3 or 5),
    // or -1 for an unknown kind. Frequencies as fractions of the sampling rate.
    static int FilterTransform(int sectionCount, double wPrototype, double w1, double w2,
                               FilterTypeEnum kind, std::array<double, 5> *b, std::array<double, 5> *a);
    static IIRFilter *buildStage(FilterTypeEnum kind, int order, float f1, float f2, float fs);

    IIRFilter *m_firstStage = nullptr;
    IIRFilter *m_secondStage = nullptr;
    bool m_firstStageActive = false;
    bool m_secondStageActive = false;
    FilterTypeEnum m_buildType;
};
