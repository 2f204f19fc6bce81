"""Independent reference of the spectrum table's rhythm values.

Reads one sample per line (the window exactly as the panel receives it), the
sampling rate and the taper percentage, and prints for every calculation type
the value of each rhythm as JSON. Written from the formulas alone: the mean is
removed, a cosine taper of the given share is split between both ends and the
window rescaled to keep its mean gain, the window is zero-padded to the next
power of two, and the amplitude of bin k is 2|X_k|/n.
"""
import json
import math
import sys

import numpy as np

RHYTHMS = [("alpha", 8, 14), ("beta", 14, 35), ("theta", 4, 8), ("delta", 0.5, 4), ("gamma", 35, 50)]


def spectrum(samples, rate, hann):
    x = np.asarray(samples, dtype=np.float64)
    n = len(x)
    x = x - x.mean()
    g = min(0.5, max(0.0, hann / 100.0))
    m = int(2 * n * g)
    if 0 < m <= n:
        w = (1 - np.cos(2 * np.pi * np.arange(m) / m)) / 2
        half = m // 2
        x[:half] *= w[:half]
        x[n - m + half:] *= w[half:]
        x *= n / ((n - m) + w.sum())
    nfft = 1 << math.ceil(math.log2(n))
    amplitude = 2 * np.abs(np.fft.fft(x, nfft)[: nfft // 2 + 1]) / n
    freqs = np.arange(nfft // 2 + 1) * rate / nfft
    return amplitude, freqs


def band(freqs, low, high):
    first = next(i for i, f in enumerate(freqs) if low <= f)
    end = next(j for j, f in enumerate(freqs) if high <= f)
    return first, end


def strongest_group(values, size):
    best, best_sum = -1, 0.0
    for start in range(0, len(values), size):
        s = values[start:start + size].sum()
        if best < 0 or s > best_sum:
            best, best_sum = start, s
    return best


def main():
    path, rate, hann = sys.argv[1], float(sys.argv[2]), float(sys.argv[3])
    samples = [float(line) for line in open(path) if line.strip()]
    amp, freqs = spectrum(samples, rate, hann)
    step = freqs[1]
    total = amp.sum()
    all_power = (amp ** 2).sum()
    out = {}
    for name, low, high in RHYTHMS:
        first, end = band(freqs, low, high)
        v = amp[first:end]
        coarse = max(1, int(round(0.05 / step))) if round(0.05 / step) > 1 else 1
        out[name] = {
            "PowerIndex": (v ** 2).sum() * 100 / all_power,
            "Power": (v ** 2).sum(),
            "PowerSum": (v ** 2).sum() / step,
            "Sum": v.sum(),
            "Percentage": v.sum() * 100 / total,
            "Integral": v.sum() * step,
            "Maximum": v.max(),
            "Dominant": freqs[first + int(np.argmax(v))],
            "DominantCoarse": freqs[first + strongest_group(v, coarse)],
            "WeightedAverage": (v * freqs[first:end]).sum() / v.sum(),
        }
    json.dump(out, sys.stdout)


main()
