#pragma once

#include "FWT.h"

#include <QString>

#include <vector>

// Removes the slow baseline of an ECG by zeroing the coarsest approximation of
// a "daub2.flt" wavelet transform over a padded copy. Used once: init,
// removeBaseline, destroy.
class EcgDenoise : public FWT
{
public:
    EcgDenoise() = default;
    ~EcgDenoise() override;

    // folder holds the filter banks; signal (n samples) is borrowed and gets
    // the result. pad is the sampling rate in Hz and the number of samples
    // added at each end: mirrored about the end samples when mirror is set and
    // the signal is long enough, else repeating them.
    void init(const QString &folder, double *signal, int n, double pad, bool mirror);

    // Like init, but signal is only read: removeBaseline leaves the result for
    // takeResult instead of writing it back, which spares a copy of a long
    // signal.
    void initReadOnly(const QString &folder, const double *signal, int n, double pad, bool mirror);

    // Like initReadOnly, without the padded copy: baselineFree then works the
    // result out piece by piece, so that a long record needs no buffer of its
    // length.
    void initSegmented(const QString &folder, const double *signal, int n, double pad, bool mirror);
    // The same for a signal held as float; each sample is read as a double.
    void initSegmented(const QString &folder, const float *signal, int n, double pad, bool mirror);

    // After initSegmented: the baseline-free samples from .. to - 1, the values
    // removeBaseline gives there, bit for bit; element 0 is sample from. Valid
    // until the next call. Null when the filter file cannot be opened, the
    // rate is too low for a level, or the range is empty or outside the signal.
    const double *baselineFree(int from, int to);

    // False when the filter file cannot be opened (the signal is then untouched).
    bool removeBaseline();

    // After removeBaseline on a read-only signal: the n samples without
    // baseline, handed out once; empty otherwise.
    std::vector<double> takeResult();

    static int levels(double rate);

private:
    void initPadded(const QString &folder, const double *signal, int n, double pad, bool mirror);
    // Sets up the padding of signal; returns the padded length.
    int initPadding(const QString &folder, const double *signal, const float *floatSignal, int n,
                    double pad, bool mirror);
    // The value at position q of the padded copy.
    double paddedValue(int q) const;

    QString m_folder;
    double *m_signal = nullptr;
    std::vector<double> m_padded;
    std::vector<double> m_result;
    // The signal as given, when it is read piece by piece.
    const double *m_source = nullptr;
    const float *m_floatSource = nullptr;
    std::vector<double> m_window;
    int m_paddedLength = 0;
    bool m_mirrorEnds = false;
    bool m_filtersLoaded = false;
    int m_pad = 0;
};
