"""Times scipy's sosfilt on the same samples and designs as bench_filters.

Usage: sosfilt_bench.py SAMPLES.f32 RATE MAINS REPEATS
Prints one line per design: name, best time in seconds, RMS of the output.
"""
import sys
import time

import numpy as np
from scipy import signal


def best_time(sos, x, repeats):
    best = float("inf")
    y = None
    for _ in range(repeats):
        start = time.perf_counter()
        y = signal.sosfilt(sos, x)
        best = min(best, time.perf_counter() - start)
    return best, float(np.sqrt(np.mean(np.square(y[len(y) // 2:]))))


def main():
    path, fs, mains, repeats = sys.argv[1], float(sys.argv[2]), float(sys.argv[3]), int(sys.argv[4])
    x = np.fromfile(path, dtype=np.float32)
    low = signal.butter(4, 40.0, "low", fs=fs, output="sos")
    high = signal.butter(4, 0.5, "high", fs=fs, output="sos")
    # Same pole radius as the 1 Hz notch: R = 1 - 3 * bw / fs.
    r = 1.0 - 3.0 / fs
    w = 2.0 * np.pi * mains / fs
    k = (1.0 - 2.0 * r * np.cos(w) + r * r) / (2.0 - 2.0 * np.cos(w))
    notch = np.array([[k, -2.0 * k * np.cos(w), k, 1.0, -2.0 * r * np.cos(w), r * r]])
    # The live chain's third stage has no sosfilt counterpart: the notch stands in.
    chain = np.vstack([high, low, notch])
    for name, sos in (("lowpass", low), ("highpass", high), ("notch", notch), ("chain", chain)):
        seconds, rms = best_time(sos, x, repeats)
        print(f"{name} {seconds:.6f} {rms:.6f}", flush=True)


if __name__ == "__main__":
    main()
