#pragma once

#include "Signal.h"

#include <QList>
#include <QString>

#include <vector>

// Dyadic discrete wavelet transform over a number of levels, in one buffer,
// with the four filters of a ".flt" filter-bank file.
//
// After forward(L) the buffer holds the approximation (currentLength() values)
// at its start and the detail blocks packed at its end, coarsest first; the
// finest detail (n / 2 values) takes the last positions. inverse(L) rebuilds
// currentLength() * 2^L samples at the start of the buffer.
class FWT : public Signal
{
public:
    struct Filter
    {
        QList<double> taps;
        int length = 0;
        // Index of the tap that lines up with the current sample: the taps
        // cover relative positions -offset .. length - offset - 1.
        int offset = 0;
    };

    FWT() = default;
    ~FWT() override;

    // Reads the four filters (analysis low-pass, analysis high-pass, synthesis
    // low-pass, synthesis high-pass), each a tap count, an offset and the taps,
    // as whitespace-separated numbers. False when the file cannot be opened,
    // its numbers do not make up exactly four blocks as their headers declare,
    // or an offset is not the index of one of its block's taps; the filters
    // already loaded are then kept.
    bool loadFilters(const QString &path);

    // loadFilters, then copies n samples of signal into the work buffer.
    // Returns the result of loading; the buffers are set up only on success.
    bool initTransform(const QString &path, const double *signal, int n);
    // The same, taking over signal as the work buffer instead of copying it
    // (signal is left empty on success and untouched on failure).
    bool initTransform(const QString &path, std::vector<double> &&signal);

    // Starts a new transform over data with the filters already loaded: data
    // becomes the work buffer and receives the previous one, whose storage a
    // caller transforming many windows can fill again. False, with nothing
    // exchanged, when no filters are loaded.
    bool exchangeData(std::vector<double> &data);
    // Sizes such a buffer for a window it is about to be filled with
    // wholly: one too small is replaced rather than grown (growing would copy
    // values about to be overwritten), with room for slightly longer windows.
    static void sizeForWindow(std::vector<double> &buffer, int length);

    void forward(int levels);
    // levelLengths() must have been called with the same number of levels.
    void inverse(int levels);

    // Detail lengths from the coarsest level to the finest: element i is
    // n / 2^(levels - i). Kept by the object, replacing the previous array.
    const std::vector<int> &levelLengths(int levels, int n);
    // Halves n levels times: detailTotal is the sum of the halves and
    // approximationLength the last half (n itself for 0 levels).
    static void detailAndApproximationSizes(int levels, int n, int *detailTotal,
                                            int *approximationLength);

    // Hands out the work buffer and releases the transform.
    std::vector<double> takeData();

    // Clears the filters and frees the buffers; may be called more than once.
    void release();

    // The work buffer (length() values).
    double *data() { return m_work.data(); }
    const double *data() const { return m_work.data(); }
    int length() const { return m_length; }
    // Approximation length after forward; reconstructed length after inverse.
    int currentLength() const { return m_current; }
    int level() const { return m_level; }
    const Filter &filter(int index) const { return m_filters[index]; }
    // How far the loaded filters reach from the sample they are centred on:
    // the largest tap count plus offset.
    int filterReach() const;

private:
    // Lengths, positions and scratch space for the work buffer as it is now.
    void startTransform();

    Filter m_filters[4];
    std::vector<int> m_levelLengths;
    std::vector<double> m_work;
    std::vector<double> m_temp;
    int m_detailPosition = 0;
    int m_length = 0;
    int m_current = 0;
    int m_level = 0;
};
