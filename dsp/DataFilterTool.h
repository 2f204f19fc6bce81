#pragma once

#include <QList>
#include <QObject>

#include <functional>

// Filters a whole stored ECG channel once before R-peak detection.
class DataFilterTool : public QObject
{
    Q_OBJECT
public:
    explicit DataFilterTool(QObject *parent = nullptr);

    // Runs data through a fresh chain: a 1 Hz wide notch at `notch`, then a
    // 4th-order Butterworth low-pass at lp, then a 4th-order high-pass at hp
    // (all Hz; a stage with its frequency at 0 or below is left out). One causal
    // forward pass, so the start of the result carries the filters' transient.
    // Returns as many samples as data holds; data itself is not changed.
    // stopped, when given, is asked every megasample; once it says true the
    // rest is left undone and the result is empty.
    static QList<float> process(const QList<float> &data, double rate, float lp, float hp, float notch,
                                const std::function<bool()> &stopped = {});
    // The same, filtering data's own samples when it shares them with no other
    // list: a caller that hands over a long channel needs no second copy.
    static QList<float> process(QList<float> &&data, double rate, float lp, float hp, float notch,
                                const std::function<bool()> &stopped = {});
};
