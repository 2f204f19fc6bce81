#pragma once

#include "CpuFeatures.h"
#include "Signal.h"

#include <vector>

// Continuous wavelet transform of a whole signal at one frequency.
//
// Only the wavelet's support is sampled and kept (the samples up to the point
// where it has decayed below 1e-7), so memory grows with the scale, not with
// the length of the signal: a day-long record costs the output buffer and a few
// hundred wavelet samples.
class CWT : public Signal
{
public:
    // Wavelet kinds: 0 Mexican hat, 1 first derivative of a Gaussian (positive
    // form), 2 real Morlet, 3 complex Morlet (modulus), 4 complex Morlet with a
    // centre angular frequency (the parameter; modulus), 5 Gaussian, 6 .. 12
    // first to seventh derivative of a Gaussian.
    CWT() = default;
    ~CWT() override;

    // Prepares a transform of n samples. A rate of 0 keeps the previous rate.
    // The output buffer is allocated by transform, so an object used through
    // prepare and transformRange never holds n outputs.
    void initTransform(int n, int kind, double parameter, double rate);

    // Transforms all n samples of signal at frequency (Hz). Outside the signal
    // the samples are mirrored (mirror) or held constant: leftValue and
    // rightValue, or the first and last sample where those are 0. Returns the
    // output buffer, valid until the next transform, initTransform or release;
    // null before initTransform.
    const double *transform(const double *signal, double frequency, bool mirror,
                            double leftValue = 0.0, double rightValue = 0.0);
    // The same for a signal held as float: each sample is read as a double, so
    // the outputs are those of the signal converted to double.
    const double *transform(const float *signal, double frequency, bool mirror,
                            double leftValue = 0.0, double rightValue = 0.0);

    // The first step of transform alone: samples the wavelet at frequency and
    // takes signal (n samples, as given to initTransform) with its ends, so
    // that transformRange can then compute the outputs piece by piece. A long
    // record then needs no buffer of its length.
    void prepare(const double *signal, double frequency, bool mirror, double leftValue = 0.0,
                 double rightValue = 0.0);
    void prepare(const float *signal, double frequency, bool mirror, double leftValue = 0.0,
                 double rightValue = 0.0);
    // Outputs from .. from + count - 1 of the prepared transform into out:
    // the values transform gives at those indexes, bit for bit.
    void transformRange(int from, int count, double *out) const;

    // One output value at index with the wavelet of the last transform.
    double convolveAt(int index, double scale) const;

    // Hands out the output buffer of the last transform and releases the object.
    std::vector<double> takeOutput();

    // Frees the buffers; may be called more than once.
    void release();

    // Scale of the last transform (samples).
    double scale() const { return m_scale; }
    // Half-length of the sampled wavelet: the wavelet spans offsets
    // -(supportLength - 1) .. supportLength - 1 around the output sample.
    int supportLength() const { return m_support; }
    bool supportTruncated() const { return m_truncated; }

private:
    // What prepare does once the signal is taken.
    void prepareWavelet(double frequency, bool mirror, double leftValue, double rightValue);
    bool hasSignal() const { return m_signal || m_floatSignal; }
    template <typename T>
    const double *transformOf(const T *signal, double frequency, bool mirror, double leftValue,
                              double rightValue);
    template <typename T>
    void transformRangeOf(const T *signal, int from, int count, double *out) const;
    template <typename T>
    double convolveAtOf(const T *signal, int index, double scale) const;
    // transformRangeOf for a real wavelet, with groups of up to widest
    // outputs summed side by side; sideBySideAvx does it with AVX.
    template <int widest, typename T>
    void sideBySide(const T *signal, int from, int count, double *out) const;
    template <typename T>
    KAV_TARGET_AVX void sideBySideAvx(const T *signal, int from, int count, double *out) const;
    // Outputs a .. a + lanes - 1, whose wavelets all reach past the start
    // (or none does) and all past the end (or none does), summed side by
    // side, each in convolveAt's order.
    template <int lanes, typename T>
    void outputsSideBySide(const T *signal, int a, bool pastStart, bool pastEnd,
                           double *out) const;
    void sampleWavelet(double scale);
    void waveletAt(double t, double *re, double *im) const;
    double sampleAt(int position) const;
    // The kind's normalisation of a convolution sum.
    double normalise(double sumRe, double sumIm, double scale) const;

    int m_kind = 0;
    double m_parameter = 0.0;
    // The signal being transformed: one of the two, the other null.
    const double *m_signal = nullptr;
    const float *m_floatSignal = nullptr;
    bool m_initialised = false;
    std::vector<double> m_output;
    // The wavelet of the last transform, for offsets -(m_support - 1) ..
    // m_support - 1 (centre at index m_support - 1), and the same reversed:
    // views into the stored samples below.
    const double *m_real = nullptr;
    const double *m_imaginary = nullptr;
    const double *m_reversedReal = nullptr;
    // The widest wavelets sampled so far for a few kinds, parameters and
    // scales, kept across transforms: the T and P searches transform two
    // short windows per beat, and sampling the wavelet cost more than some of
    // the windows. A narrower support is the middle of one, sample for sample.
    struct StoredWavelet
    {
        int kind = -1;
        double parameter = 0.0;
        double scale = 0.0;
        int support = 0; // 0: nothing stored
        bool truncated = false;
        std::vector<double> real;
        std::vector<double> imaginary;
        std::vector<double> reversedReal;
    };
    static constexpr int kStoredWavelets = 4;
    StoredWavelet m_stored[kStoredWavelets];
    // The one to be replaced next.
    int m_nextStored = 0;
    // Signal values at positions -(m_support - 1) .. -1 and n, n + 1, ... as
    // sampleAt gives them, as far as the wavelet reaches.
    std::vector<double> m_before;
    std::vector<double> m_after;
    bool m_truncated = false;
    int m_support = 0;
    double m_scale = 0.0;
    bool m_mirror = true;
    double m_leftValue = 0.0;
    double m_rightValue = 0.0;
};
