#!/usr/bin/env bash
# The part of run-under-xvfb.sh that runs on the virtual display: starts the
# program, waits for its main window, checks it, closes the window through
# the display and expects the program to end by itself with exit code 0.
#
#   on-display.sh <program> <folder of xclose.py>
set -u
program="$1"
here="$2"
data="$HOME/Documents/Stelmarquin/Kavrolinth"
. "$here/display.sh"
wait_for_display || exit 1
"$program" >"$HOME/program.log" 2>&1 &
pid=$!
window="$(wait_for_main_window "$pid")" || exit 1
echo "main window $window"
sleep 2
if ! kill -0 "$pid" 2>/dev/null; then
    echo "the program did not stay up" >&2
    show_program_log
    exit 1
fi
for folder in "$data" "$data/Records" "$data/Montages"; do
    if [ ! -d "$folder" ]; then
        echo "missing data folder $folder" >&2
        kill "$pid"
        exit 1
    fi
done
# The running program marks its data folder; a clean end removes the mark,
# so the next start knows whether to repair records.
if [ ! -f "$data/.running" ]; then
    echo "no running mark in $data" >&2
    kill "$pid"
    exit 1
fi
close_and_expect_end "$window" "$pid" || exit 1
if [ -e "$data/.running" ]; then
    echo "the running mark stayed after a clean end" >&2
    exit 1
fi
echo "closed cleanly"
