#pragma once

// Parameters of the wavelet ECG annotator. Times in seconds, heart rates in
// beats per minute, frequencies in Hz, amplitudes in the signal's unit.
struct EcgAnnotationParams
{
    int minHeartRate = 40;        // lowest heart rate of a valid beat pair
    int maxHeartRate = 200;       // highest; also sets the quiet gap after a QRS window
    double minQrsDuration = 0.04; // a QRS complex must be longer
    double maxQrsDuration = 0.2;  // length of the QRS window
    double qrsFrequency = 13.0;   // CWT frequency of the QRS filtering
    int qrsFilterMode = 0;        // 1: squared shaping and "bior13.flt"; otherwise "inter1.flt"
    double minWaveAmplitude = 0.2; // smallest R height and q/s depth
    double minPqInterval = 0.07;  // P onset to QRS onset, lower limit
    double maxPqInterval = 0.2;   // P onset to QRS onset, upper limit; longest P search window
    double minQtInterval = 0.21;  // QRS onset to T end, lower limit
    double maxQtInterval = 0.48;  // QRS onset to T end, upper limit; bounds the T search window
    double pWaveFrequency = 9.0;  // CWT frequency of the P search
    double tWaveFrequency = 3.0;  // CWT frequency of the T search
    int tWaveletKind = 0;         // 1: the T search uses the Gaussian; otherwise its derivative
};
