#pragma once

#include <QList>
#include <QMap>
#include <QObject>
#include <QString>

#include <complex>
#include <utility>
#include <vector>

#include "SpectrumRhythm.h"

// Amplitude spectrum of one channel over a sliding window, and the share of
// each named band ("rhythm") of the summed amplitude.
//
// Samples go in through addDataSample(); every time a full window is buffered
// one spectrum is computed and the window slides by the step. A single window
// can also be transformed directly with calculateSpectrum().
//
// Amplitudes are in the samples' unit: a sine of amplitude A whose frequency
// falls on a bin shows A in that bin. Bin k lies at k * getFrequencyStep() Hz.
// Every configuration setter discards the buffered samples.
class SpectrumAnalyzer : public QObject
{
    Q_OBJECT
public:
    explicit SpectrumAnalyzer(QObject *parent = nullptr);

    // Sampling rate in Hz; negative values become 0.
    void setDataFrequency(float hz);
    // Window length in seconds, at least 0.1.
    void setWindowSize(float seconds);
    float getWindowSize() const { return windowSize; }
    // Distance between successive windows in seconds, at least 0.01.
    void setWindowStep(float seconds);
    float getWindowStep() const { return windowStep; }
    // Length of the cosine taper, in per cent of the window (0 to 50); it is
    // split between both ends of the window.
    void setSmoothingWindowPercent(float percent);
    float getSmoothingWindowPercent() const { return smoothingWindowPercent; }

    void addRhythm(const SpectrumRhythm &rhythm);
    void addRhythm(const QString &name, float from, float to);

    // Keep the bin amplitudes of every rhythm (and of the whole spectrum under
    // "sum") for getLastRhythmsValues() and the per-rhythm frequency queries.
    void setOutputRhythmsValues(bool output) { outputRhythmsValues = output; }
    void setChannelName(const QString &name) { m_channelName = name; }
    QString channelName() const { return m_channelName; }

    // Buffers the samples; returns the spectrum of the window completed by this
    // call, or an empty list when none was completed. At most one window is
    // processed per call.
    QList<float> addDataSample(const QList<float> &samples);

    // Spectrum of exactly windowSamples values (at least 3); any other length
    // gives an empty list. Emits spectrumRhythmsCalculated.
    QList<float> calculateSpectrum(QList<float> &&window);

    // Rhythm name -> per cent of the total amplitude, plus "sum" -> total.
    // Empty while no rhythm lies inside the spectrum or the total is not positive.
    QMap<QString, float> calculateRhythms(const QList<float> &spectrum);

    // Summed amplitude of [from, to) Hz in the last spectrum as a fraction
    // (not per cent) of the total amplitude; 0 without a spectrum.
    float calculateCustomRhythm(float from, float to);

    // Frequency in Hz of the strongest part of [from, to) Hz of the last
    // spectrum. With step <= 0 that is the first bin of largest amplitude;
    // with a positive step the band is cut into steps of that many Hz (at
    // least one bin each) and the start of the step with the largest summed
    // amplitude is returned. 0 when it cannot be computed.
    float calcMaximumDominantFrequency(double from, double to, double step);
    // The same over the stored values of a rhythm (needs setOutputRhythmsValues(true)).
    float calcMaximumDominantFrequency(const QString &rhythm, double step);
    // Amplitude-weighted mean frequency of a rhythm's stored values; 0 when
    // the rhythm is unknown, has no stored values or they sum to 0.
    float calcWeightedAverageFrequency(const QString &rhythm);

    QList<float> getFrequencies() const { return frequencies; }
    // Bin width in Hz; 0 with fewer than two bins.
    float getFrequencyStep() const;
    QList<float> getLastSpectrum() const { return lastSpectrum; }
    QMap<QString, float> getLastRhythms() const { return lastRhythms; }
    QMap<QString, QList<float>> getLastRhythmsValues() const { return lastRhythmsValues; }

    // Smallest power of two >= n (0 for n <= 0); fs is not used.
    static int CalcSpectrumNFFT(float fs, int n);
    static float CalcSpectrumFrequenciesStep(float fs, int n);
    static float CalcSpectrumFrequenciesStepFromNFFT(float fs, int nfft);
    // The nfft/2 + 1 bin frequencies of a window of n samples at fs Hz.
    static QList<float> CalcSpectrumFrequencies(float fs, int n);
    // out becomes max(nfft, data size) values: data as real parts, then zeros.
    static void ConvertDataForFFt(int nfft, const QList<float> &data,
                                  QList<std::complex<float>> &out);
    // Forward transform of n values (n a power of two; any other n leaves out
    // untouched); in is left as it is.
    static void fft(int n, std::complex<float> *in, std::complex<float> *out);
    // Twiddle factor e^(-2*pi*j*k/n); 1 when k is a multiple of n.
    static void make_w(int k, int n, std::complex<float> &w);

signals:
    void spectrumCalculated(QList<float> values);
    void spectrumRhythmsCalculated(QMap<QString, float> rhythms);

protected:
    void refreshData();
    void rebuildRhythms();
    // (first bin, end bin) of [from, to) Hz; widens firstRhythmBin/lastRhythmBin.
    std::pair<int, int> rhythmArrayIndexes(float from, float to);

private:
    // The transform of fft() with the twiddle factors make_w(k, n) for k < n / 2
    // given: the butterflies of every length take the same values from it,
    // without a sine and cosine each. in and out may be the same array.
    static void fftWithTwiddles(int n, const std::complex<float> *in, std::complex<float> *out,
                                const std::complex<float> *twiddles);
    static void makeTwiddles(int n, std::vector<std::complex<float>> &twiddles);
    void applyTaper(QList<float> &window);
    int rhythmIndex(const QString &name) const;
    float dominantFrequency(const QList<float> &values, int firstBin, double step) const;

    QString m_channelName;
    QList<SpectrumRhythm> rhythms;
    QList<std::pair<int, int>> rhythmRanges;
    int firstRhythmBin = 0;
    int lastRhythmBin = 0;
    QList<float> frequencies;
    QList<float> buffer;
    QMap<QString, float> lastRhythms;
    QMap<QString, QList<float>> lastRhythmsValues;
    QList<float> lastSpectrum;
    float lastSum = 0;
    float dataFrequency = 0;
    float windowSize = 0;
    int windowSamples = 0;
    float windowStep = 0;
    int stepSamples = 0;
    float smoothingWindowPercent = 0;
    double windowNorm = 0;
    int nfft = 0;
    bool outputRhythmsValues = false;
    bool taperDirty = true;
    QList<double> taperTable;

    // Transform buffers reused from window to window.
    std::vector<std::complex<float>> fftOut;
    std::vector<std::complex<float>> fftTwiddles; // for nfft
};
