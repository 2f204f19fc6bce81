#!/usr/bin/env python3
"""Heart-rate-variability indices from their textbook definitions, computed
independently of the program, for the comparison test.

    hrv_reference.py synthetic SEED COUNT   a seeded synthetic RR series
    hrv_reference.py beats CSV              R-peak times from "sample;time_ms;symbol"

Prints JSON: the accepted intervals (ms) and, for every analysis window of up
to 300 of them (offsets 0, 300, 600, ...), the indices:
  mean    mean NN interval (ms)
  hr      60000 / mean (beats per minute)
  sdnn    sample standard deviation, divisor N - 1
  rmssd   root mean square of the N - 1 successive differences
  pnnX    100 * (differences larger than X ms) / (N - 1), X = 3, 5, 10
  cv      100 * sdnn / mean
  baevsky Mo (centre of the modal 50 ms class, ms), AMo (% of intervals in
          it), MxDMn (max - min, ms) and SI = AMo / (2 Mo MxDMn) with Mo and
          MxDMn in seconds

Peak times are taken as double-precision numbers, as the program holds
them; an interval is the truncated difference of two successive peaks, and it
is accepted when it lies within 0.6 to 1.4 times the (integer) median of all
intervals. Exits with 77 when numpy is missing.
"""
import json
import sys

try:
    import numpy as np
except ImportError:
    print("numpy is not installed", file=sys.stderr)
    sys.exit(77)

WINDOW = 300


def accepted_intervals(peaks_ms):
    peaks = np.asarray(peaks_ms, dtype=np.float64)
    rr = np.trunc(np.diff(peaks)).astype(np.int64)
    if rr.size == 0:
        return rr
    median = int(np.trunc(np.median(rr)))
    low, high = int(0.6 * median), int(1.4 * median)
    return rr[(rr >= low) & (rr <= high) & (rr > 0)]


def baevsky(rr):
    classes = np.floor(rr / 50.0).astype(np.int64)
    values, counts = np.unique(classes, return_counts=True)
    modal = values[np.argmax(counts)]
    mo = modal * 50.0 + 25.0
    amo = 100.0 * counts.max() / rr.size
    mxdmn = float(rr.max() - rr.min())
    si = amo / (2.0 * (mo / 1000.0) * (mxdmn / 1000.0)) if mxdmn > 0 else float("nan")
    return {"mo": mo, "amo": amo, "mxdmn": mxdmn, "si": si}


def indices(rr):
    rr = rr.astype(np.float64)
    diffs = np.diff(rr)
    mean = float(np.mean(rr))
    sdnn = float(np.std(rr, ddof=1))
    result = {
        "mean": mean,
        "hr": 60000.0 / mean,
        "sdnn": sdnn,
        "rmssd": float(np.sqrt(np.mean(diffs ** 2))),
        "cv": 100.0 * sdnn / mean,
        "baevsky": baevsky(rr),
    }
    for x in (3, 5, 10):
        result["pnn%d" % x] = 100.0 * float(np.count_nonzero(np.abs(diffs) > x)) / diffs.size
    return result


def windows(rr):
    out = []
    for offset in range(0, rr.size, WINDOW):
        window = rr[offset:offset + WINDOW]
        if window.size >= 3:
            out.append({"offset": offset, "indices": indices(window)})
    return out


def synthetic(seed, count):
    rng = np.random.default_rng(seed)
    beat = np.arange(count)
    rr = 800 + 45 * np.sin(2 * np.pi * beat / 11.0) + 15 * np.sin(2 * np.pi * beat / 3.2)
    rr = rr + rng.normal(0.0, 18.0, count)
    return np.rint(rr).astype(np.int64)


def read_beats(path):
    times = []
    with open(path, encoding="utf-8") as f:
        next(f)
        for line in f:
            fields = line.strip().split(";")
            if len(fields) >= 2:
                times.append(float(fields[1]))
    return times


def main(argv):
    if len(argv) == 4 and argv[1] == "synthetic":
        rr = synthetic(int(argv[2]), int(argv[3]))
    elif len(argv) == 3 and argv[1] == "beats":
        rr = accepted_intervals(read_beats(argv[2]))
    else:
        print(__doc__, file=sys.stderr)
        return 2
    json.dump({"intervals": [int(v) for v in rr], "windows": windows(rr)}, sys.stdout)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
