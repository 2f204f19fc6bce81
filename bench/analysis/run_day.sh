#!/bin/sh
# Opens day-long records at the devices' rates, each on one core and several
# times, and prints the median total time and peak memory of each opening.
#   bench/analysis/run_day.sh [build dir = build] [core = 3] [runs = 3] [work dir = /tmp/kav-day]
# The records (about 1.8 GB in all) are written once and kept in the work dir.
set -eu
build=${1:-build}
core=${2:-3}
runs=${3:-3}
work=${4:-/tmp/kav-day}
bench="$build/bench/analysis/bench_experiment_day"
mkdir -p "$work"

median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

# name, record, rate, channels, open options
while read -r name file rate channels options; do
    record="$work/$file.edf"
    [ -f "$record" ] || "$bench" write "$record" 24 "$rate" "$channels"
    : > "$work/$name.runs"
    i=0
    while [ "$i" -lt "$runs" ]; do
        # shellcheck disable=SC2086
        taskset -c "$core" "$bench" open "$record" $options >> "$work/$name.runs"
        i=$((i + 1))
    done
    seconds=$(sed -n 's/.*total \([0-9.]*\) s.*/\1/p' "$work/$name.runs" | median)
    mebibytes=$(sed -n 's/.*peak resident \([0-9]*\) MiB.*/\1/p' "$work/$name.runs" | median)
    stall=$(sed -n 's/.*longest wait of the event loop \([0-9]*\) ms.*/\1/p' "$work/$name.runs" | median)
    printf '%-22s median of %s: %6s s, %5s MiB%s\n' "$name" "$runs" "$seconds" "$mebibytes" \
        "${stall:+, event loop waited at most $stall ms}"
done <<'LIST'
250-hz 250hz 250 1
500-hz 500hz 500 1
1000-hz 1000hz 1000 1
1000-hz-8-channels 1000hz-8ch 1000 8
1000-hz-background 1000hz 1000 1 background
1000-hz-8-ch-filtered-bg 1000hz-8ch 1000 8 filtered background
LIST
