#pragma once

#include <QtGlobal>

#include <functional>
#include <vector>

// Finds the wide ventricular complexes that the QRS filtering of
// EcgAnnotation leaves out. Wide complexes (120 to 200 ms) carry almost
// nothing above the filter bank's lowest detail band, so the filtering
// leaves them at 0 whatever their size; this search looks at the gaps
// between the complexes the filtering did find, at a coarse scale, and
// marks a wide complex where one stands out of its surroundings at a place
// where the heart can beat. Rates and times are those the annotator works
// at (the device rate divided by the time scale), so every time below
// scales with the template as the rest of the detector does.
class WideComplexSearch
{
public:
    struct Limits
    {
        double rate = 0.0;        // samples per second
        double minLength = 0.0;   // samples a complex must exceed
        double maxDuration = 0.0; // s, the longest complex
        int quiet = 0;            // samples of the quiet gap after a complex
        int pause = 1;            // samples of quiet that part a complex from activity beside it
        double maxQt = 0.0;       // s, QRS onset to T end
    };

    explicit WideComplexSearch(const Limits &limits);

    // mask holds a bit per sample of x (n samples), set where the filtering
    // left a complex. Marks the wide complexes found in the gaps between
    // those, and clears what the filtering left of them around them. With
    // filtered (the filtering's output, n values), writes the coarse detail
    // there over each marked complex and 0 around it. stopped, when given,
    // is asked every thousand complexes; once it says true the marking ends
    // where it is.
    template <typename T>
    void mark(const T *x, int n, std::vector<quint64> &mask, double *filtered = nullptr,
              const std::function<bool()> &stopped = {}) const;

private:
    Limits m_limits;
};
