#pragma once

#include "CpuFeatures.h"

#include <QList>

class AbstractFilter;
class CAdaptiveFilter;
class IIRFilter;

// Runs blocks of samples through a sequence of filters, as a live channel's
// chain of high-pass, low-pass and mains cancellers is run. The results, and
// the state every filter keeps afterwards, are exactly those of running each
// filter over the whole block in turn.
//
// An adaptive canceller's step waits on the previous sample's correction, so
// run alone it leaves most of the processor idle. Where up to four
// second-order sections (Butterworth low- and high-pass stages, notches,
// cascades of them) come right before a canceller, they run in the canceller's
// loop a few samples ahead of it, all sections side by side in one vector, so
// their work fills the canceller's waits instead of adding to them. Any other
// stage runs over the block on its own.
class FilterChain
{
public:
    FilterChain() = delete;

    // In place on data[0..n). The stages are not owned; a stage may appear
    // more than once.
    static void process(const QList<AbstractFilter *> &stages, float *data, qsizetype n);
    static void process(const QList<AbstractFilter *> &stages, QList<float> *data);

private:
    struct Sections;
    static bool gather(AbstractFilter *stage, Sections *sections);
    static bool gatherIir(IIRFilter *iir, Sections *sections);
    // The sections' and the canceller's shared loop; built once for the
    // baseline and once for AVX, runAheadOn picks one for this processor.
    template<int Count>
    static void runAhead(Sections &sections, CAdaptiveFilter &canceller, float *data, qsizetype n);
    template<int Count>
    KAV_TARGET_AVX static void runAheadAvx(Sections &sections, CAdaptiveFilter &canceller, float *data,
                                               qsizetype n);
    template<int Count>
    static void runAheadOn(Sections &sections, CAdaptiveFilter &canceller, float *data, qsizetype n);
};
