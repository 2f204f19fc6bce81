#pragma once

#include "CpuFeatures.h"

#include <QList>

#include <vector>

class IIRFilter;

// One cascade of second-order sections run on several channels at once. The
// channels' samples come interleaved, frame by frame, and each channel takes a
// vector lane, so that the channels' recursions, each of which waits on its
// own previous output, run side by side instead of one after the other. Every
// lane does exactly the arithmetic of IIRFilter's sections (same products,
// same order of the sums, a cascade's gain as a separate product after its
// last section), so each channel comes out bit for bit as the filters built
// for it alone would give, and keeps its own state from block to block.
class ChannelSections
{
public:
    // Channels per lane group: a frame's stride is a multiple of it.
    static constexpr int kGroup = 8;

    struct Section
    {
        float b0 = 0, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
        // After the section; 1 where there is none (x*1 is x).
        float gain = 1.0f;
    };

    // Appends the sections of iir (a cascade of second-order sections with its
    // gain, or a single one) as it runs them from a fresh state; false, leaving
    // the list as it was, when it is built otherwise (other orders, a
    // pass-through inside a cascade). A null or pass-through filter adds none.
    static bool append(const IIRFilter *iir, QList<Section> *sections);

    ChannelSections(const QList<Section> &sections, int channels);

    int channels() const { return m_channels; }
    // Floats per frame: the channels, then padding up to a whole group.
    qsizetype stride() const { return m_stride; }

    // In place on count frames of stride() floats, channel c of frame i at
    // frames[i * stride() + c]. The padding is overwritten.
    void process(float *frames, qsizetype count);

private:
    template<bool Avx>
    void run(float *frames, qsizetype count);
    KAV_TARGET_AVX void runAvx(float *frames, qsizetype count);
    void runBaseline(float *frames, qsizetype count);

    QList<Section> m_sections;
    int m_channels = 0;
    qsizetype m_stride = 0;
    // Per section and lane group: x1, x2, y1, y2 of each lane.
    std::vector<float> m_state;
};
