#pragma once

#include <vector>

// Base of the wavelet classes: a sampling rate, a sample count and block
// statistics and thresholding over plain double arrays.
class Signal
{
public:
    Signal() = default;
    virtual ~Signal();

    Signal(const Signal &) = delete;
    Signal &operator=(const Signal &) = delete;

    // Hz; 0 until a subclass sets it.
    double samplingRate() const { return m_samplingRate; }
    int sampleCount() const { return m_sampleCount; }

    static double mean(const double *p, int n);
    // Sample standard deviation (divides by n - 1); 0 for fewer than two values.
    static double standardDeviation(const double *p, int n);
    // Both start at p[0]; n must be at least 1.
    static void minMax(const double *p, int n, double *min, double *max);

    // Values with |v| <= threshold are multiplied by factor; the others stay.
    static void hardThreshold(double *p, int n, double threshold, double factor);
    // Values with |v| <= threshold are multiplied by factor; the others move
    // toward 0 by (1 - factor) * threshold.
    static void softThreshold(double *p, int n, double threshold, double factor);

    // Thresholds wavelet coefficients block by block: each block of blockLength
    // values is cut at its own standard deviation times k(blockLength), with
    // k from kind 0 (0.3936 + 0.1829 ln B), 1 (sqrt(2 ln B)) or 2
    // (sqrt(2 ln(B ln B))). A tail shorter than 6 values is left alone.
    static void denoiseBlocks(double *p, int n, int blockLength, int kind, bool soft);
    // The cut denoiseBlocks applies to one block: its standard deviation times
    // k(length) of the kind.
    static double blockThreshold(const double *p, int length, int kind);
    // Spread of noise in wavelet coefficients that a few large values barely
    // move: the median of |p| over 0.6745, which is the standard deviation of
    // Gaussian noise. scratch is working space; 0 for n < 1.
    static double robustSpread(const double *p, int n, std::vector<double> &scratch);

protected:
    double m_samplingRate = 0.0;
    int m_sampleCount = 0;
};
