#pragma once

#include <QList>

// A flat line with a narrow triangular pulse (5 samples, apex in the middle)
// at each apex index, for the R-peak detector tests.
namespace pulsetrain {

inline QList<float> make(const QList<int> &apexes, int count, float height = 1000.0f)
{
    QList<float> out(count, 0.0f);
    static const float shape[5] = {0.25f, 0.6f, 1.0f, 0.6f, 0.25f};
    for (int apex : apexes) {
        for (int k = 0; k < 5; ++k) {
            const int i = apex - 2 + k;
            if (i >= 0 && i < count)
                out[i] += shape[k] * height;
        }
    }
    return out;
}

// Apexes starting at first, spaced by the given gaps in samples.
inline QList<int> apexes(int first, const QList<int> &gaps)
{
    QList<int> out{first};
    for (int gap : gaps)
        out.append(out.last() + gap);
    return out;
}

} // namespace pulsetrain
