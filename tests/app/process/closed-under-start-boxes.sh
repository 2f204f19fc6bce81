#!/usr/bin/env bash
# The part of run-under-xvfb.sh that starts the program with what its start
# tells in boxes (a record whose name is not valid UTF-8, a record left cut
# off by a killed run that cannot be repaired), waits until the boxes are up,
# then closes the main window once, as a user would: that one close ends the
# program, with exit code 0.
#
#   closed-under-start-boxes.sh <program> <folder of xclose.py>
set -u
program="$1"
here="$2"
data="$HOME/Documents/Stelmarquin/Kavrolinth"
records="$data/Records"
. "$here/display.sh"
wait_for_display || exit 1
mkdir -p "$records"
# The names are bytes, not text: printf writes them as they are.
: > "$records/$(printf 'r\377\376.edf')"
# A header that no count can mend, and the mark of a run that was killed
# while it recorded that file (the marker names it, percent-encoded; the
# temporary HOME's path needs no encoding).
{ printf '0       '; head -c 300 /dev/zero | tr '\0' x; } > "$records/broken.edf"
printf '1\nrecording\t%s\n' "$records/broken.edf" > "$data/.running"

"$program" >"$HOME/program.log" 2>&1 &
pid=$!
window="$(wait_for_main_window "$pid")" || exit 1
echo "main window $window"
# Both boxes, each a window of its own beside the main window.
boxes=0
for _ in $(seq 1 100); do
    boxes="$(xwininfo -root -children 2>/dev/null | grep -c 'has no name\|"Kavrolinth"')"
    [ "$boxes" -ge 2 ] && break
    sleep 0.2
done
echo "$boxes boxes of the start up"
close_and_expect_end "$window" "$pid" || exit 1
echo "one close ended it"
