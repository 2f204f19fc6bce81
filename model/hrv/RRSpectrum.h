#pragma once

#include "SpectrumBand.h"

#include <QList>

class SpectrumAnalyzer;

// Spectrum of the squared RR intervals of one analysis window, and the power
// of each HRV band in it.
//
// The window of n intervals is taken as n samples spread evenly over its own
// duration T (the sum of the intervals): the analyser runs at n / T Hz over
// a window of T seconds, so bin k lies at k * n / (T * nfft) Hz.
class RRSpectrum
{
public:
    // Length of the moving average applied to the intervals when smoothing is on.
    static constexpr int SmoothingLength = 5;
    // Cosine taper of the analyser, per cent of the window.
    static constexpr float TaperPercent = 20.0f;

    struct Powers
    {
        // Bin width times the summed squared amplitudes of the band's bins.
        double tp = 0, hf = 0, lf = 0, vlf = 0, uhf = 0;
        double hfPercent = 0, lfPercent = 0, vlfPercent = 0; // of tp; NaN when tp is 0
        double lfToHf = 0; // NaN or infinite when the HF sum is 0
        double ic = 0;     // (hf + lf) / max(vlf, 0.0001)
    };

    struct Result
    {
        QList<float> spectrum;    // amplitude per bin
        QList<float> frequencies; // Hz per bin, as long as spectrum
        float step = 0;           // bin width, Hz
        QList<double> bandSums;   // summed squared amplitudes, one per band given
        Powers powers;
    };

    // Sets a fresh analyser up the way this computation expects (taper,
    // step); the window itself is set by calculate().
    static void prepareAnalyzer(SpectrumAnalyzer &analyzer);

    // window: accepted intervals in ms. With smoothing, each value first
    // becomes the integer mean of itself and the next SmoothingLength - 1
    // (the last mean repeated at the end; windows of SmoothingLength values
    // or fewer stay as they are). The squared values are transformed; a bin
    // adds its squared amplitude to every band whose limits hold its
    // frequency (both ends included). Bands are matched by name for the
    // powers ("VLF", "LF", "HF", "UHF", "TP"); a band missing from the list
    // counts 0.
    //
    // A window of two values or fewer, or one whose duration is not
    // positive, has no spectrum: the amplitudes are zeros (none at all
    // without a duration) and every band sum is 0. The analyser keeps the
    // rate and window size of the last call.
    static Result calculate(QList<int> window, bool smoothing, const QList<SpectrumBand> &bands,
                            SpectrumAnalyzer &analyzer);
};
