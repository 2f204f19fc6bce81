#pragma once

// A running average of the application console: the plain mean until
// `window` values have been counted, then an exponential average in which
// each new value weighs 1/window.
struct AverageState
{
    int count = 0;      // values in the average, at most window
    double value = 0;   // the current average
    int window = 5;     // the largest count kept
};
