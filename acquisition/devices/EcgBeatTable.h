#pragma once

#include <QList>

// The synthetic ECG the generator plays: 60 beats of one template (P wave,
// QRS, T wave, values in units of the R peak, which is 1.0), each padded with
// zeros so that the beat length swings along a cosine between the nominal
// period (beat 0) and the shortest one (beat 30). The heart rate thus varies
// between bpm and bpm x hrv over 60 beats.
class EcgBeatTable
{
public:
    static constexpr int kBeats = 60;

    // Builds the table for `rate` samples per second, a nominal `bpm` and the
    // swing factor `hrv` (used clamped to 1..2). The table stays empty unless
    // rate and bpm are above 0.
    void build(double rate, double bpm, double hrv);
    // Whether the table was built for these values.
    bool isBuiltFor(double rate, double bpm, double hrv) const;

    bool isEmpty() const { return m_values.isEmpty(); }
    int size() const { return int(m_values.size()); }
    float value(int index) const { return m_values.at(index); }
    // Samples of the beat template (without padding).
    int templateLength() const { return m_templateLength; }
    // Samples of beat n (0..59), padding included.
    int beatLength(int beat) const { return m_beatLengths.value(beat); }

private:
    QList<float> m_values;
    QList<int> m_beatLengths;
    int m_templateLength = 0;
    bool m_built = false;
    double m_rate = 0.0;
    double m_bpm = 0.0;
    double m_hrv = 0.0;
};
