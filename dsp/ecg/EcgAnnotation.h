#pragma once

#include "EcgAnnotationParams.h"
#include "EcgAnnotationRecord.h"
#include "Signal.h"
#include "WideComplexSearch.h"

#include <QString>
#include <QtGlobal>

#include <functional>
#include <vector>

// Wavelet ECG annotator for one channel and one analysis. Call in this order:
// detectQrs, markEctopicBeats, detectPTWaves, extractRPeaks. Positions are
// sample indexes; folder is the filter-bank folder (":/ECG/filters").
class EcgAnnotation : public Signal
{
public:
    // Copies params when given; otherwise the defaults apply.
    explicit EcgAnnotation(const EcgAnnotationParams *params = nullptr);
    ~EcgAnnotation() override;

    // The detection may lower maxHeartRate (see detectQrs).
    const EcgAnnotationParams &params() const { return m_params; }

    // Filters signal in place so that it is exactly 0 between QRS complexes;
    // wide complexes, which the filter bank's detail bands miss, are found
    // at a coarser scale and stand as their coarse slope. False when the
    // filter file cannot be opened or the rate is too low for the wavelet
    // levels (46 Hz and below).
    bool filterSignal(double *signal, int n, double rate, const QString &folder);

    // Finds the QRS complexes: two records per complex, onset (code 1) and end
    // (code 40); null when there is none or the filtering fails. With an empty
    // folder the signal is taken as already filtered. The signal is not
    // modified. The list stays valid until the next detectQrs or destruction.
    EcgAnnotationRecord *detectQrs(const double *signal, int n, double rate,
                                   const QString &folder = QString());
    // The same for a signal held as float: each sample is read as a double, so
    // a caller holding floats needs no double copy of a long record.
    EcgAnnotationRecord *detectQrs(const float *signal, int n, double rate,
                                   const QString &folder = QString());
    // Number of complexes of the last detectQrs.
    int qrsCount() const { return m_qrsCount; }
    // Onsets of over-long non-zero stretches found by detectQrs, ascending.
    const std::vector<int> &noisePositions() const { return m_noise; }

    // Sets code 46 on the onset records of premature beats (3 complexes or more).
    void markEctopicBeats(EcgAnnotationRecord *qrs, int complexes, double rate) const;

    // Builds the full annotation list from the QRS list and the signal given to
    // detectQrs: P and T waves in the gaps, q/r/s marks, artefacts (code 16 on
    // the onset records of qrs) and noise. Null when there is no complex. The
    // list stays valid until the next call or destruction.
    EcgAnnotationRecord *detectPTWaves(const double *signal, int n, double rate,
                                       const QString &folder, EcgAnnotationRecord *qrs,
                                       int complexes);
    EcgAnnotationRecord *detectPTWaves(const float *signal, int n, double rate,
                                       const QString &folder, EcgAnnotationRecord *qrs,
                                       int complexes);
    int annotationCount() const { return int(m_annotations.size()); }

    // R-peak positions of every beat that forms, with the beat before or after
    // it and without noise or artefact between, a pair at an accepted rate
    // (ascending, each once), and the heart rate of each such pair. Both
    // outputs are cleared first; false when none.
    bool extractRPeaks(const EcgAnnotationRecord *list, int count, double rate,
                       std::vector<double> &heartRates, std::vector<int> &peaks) const;

    // Wavelet levels and threshold block length of the QRS filtering.
    static int qrsFilterLevels(double rate);
    static int qrsBlockLength(double rate, int level);
    // Thresholds one detail level of the QRS filtering (n coefficients) block
    // by block. Each block is cut at its own spread as denoiseBlocks kind 0
    // cuts it, unless noise sets that spread; then coefficients far above the
    // block's robust spread mark complexes, and only coefficients above that
    // spread and within reach coefficients of a mark stay.
    static void thresholdQrsDetails(double *level, int n, int blockLength, int reach,
                                    std::vector<double> &scratch);

    // Length in samples of the pieces the QRS filtering and the baseline
    // removal of detectQrs and detectPTWaves are worked in (rounded up to the
    // filters' own grid); 0 restores the default. The results do not depend
    // on it; tests set short pieces to check that.
    void setSegmentLength(int samples);

    // Whether detectQrs and filterSignal look for wide complexes between the
    // complexes the filtering finds (on unless turned off): off only to
    // measure what the search adds.
    void setWideComplexSearch(bool on) { m_wideSearch = on; }

    // Called now and then during detectQrs and detectPTWaves with the share of
    // their joint work done (0 to 1). Returning false stops the work: the
    // running call and every later one return null, and stopped() is true.
    void setProgressHandler(std::function<bool(double done)> handler);
    bool stopped() const { return m_stopped; }

private:
    // The QRS filtering of signal into out (n values) in one piece, as
    // filterSignal hands it out; on failure out holds what the steps before
    // the failure made of it, or nothing.
    bool filterQrs(const double *signal, int n, double rate, const QString &folder,
                   std::vector<double> &out);
    // The same filtering piece by piece: which samples come out non-zero, as a
    // bit per sample. False when filterQrs would fail.
    template <typename T>
    bool filterQrsMask(const T *signal, int n, double rate, const QString &folder,
                       std::vector<quint64> &mask);
    template <typename T>
    EcgAnnotationRecord *detectQrsOf(const T *signal, int n, double rate, const QString &folder);
    template <typename T>
    EcgAnnotationRecord *detectPTWavesOf(const T *signal, int n, double rate, const QString &folder,
                                         EcgAnnotationRecord *qrs, int complexes);

    WideComplexSearch::Limits wideLimits(double rate, int quiet) const;
    // Hands done to the progress handler; false once the work is to stop.
    bool reportProgress(double done);

    EcgAnnotationParams m_params;
    std::vector<EcgAnnotationRecord> m_qrs;
    int m_qrsCount = 0;
    std::vector<EcgAnnotationRecord> m_annotations;
    std::vector<int> m_noise;
    int m_segmentLength = 0;
    std::function<bool(double)> m_progress;
    bool m_stopped = false;
    bool m_wideSearch = true;
};
