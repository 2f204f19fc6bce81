#!/usr/bin/env bash
# The part of run-under-xvfb.sh that closes the program's main window the
# moment it appears, before the program has even shown it and as it maps,
# several times each: every time the program must end by itself, with exit
# code 0 and without the mark of a running program left behind, so that the
# user's next start is not refused.
#
#   closed-as-it-appears.sh <program> <folder of xclose-on-appear.py>
set -u
program="$1"
here="$2"
tries=4
failed=0
. "$here/display.sh"
wait_for_display || exit 1
for moment in created mapped; do
    for try in $(seq 1 "$tries"); do
        export HOME="$(mktemp -d)"
        data="$HOME/Documents/Stelmarquin/Kavrolinth"
        watch_for_main_window "$moment" 60
        "$program" >"$HOME/program.log" 2>&1 &
        pid=$!
        wait "$watcher"
        if ! grep -q closed "$watch_log"; then
            echo "$moment $try: the main window was not found to close: $(tail -1 "$watch_log")" >&2
            kill -9 "$pid" 2>/dev/null
            failed=1
            continue
        fi
        # Far longer than a start and an end take; a program that missed
        # its window's close runs on for ever.
        for _ in $(seq 1 100); do
            kill -0 "$pid" 2>/dev/null || break
            sleep 0.2
        done
        if kill -0 "$pid" 2>/dev/null; then
            echo "$moment $try: the program still runs 20 s after its main window was closed" >&2
            kill -9 "$pid"
            wait "$pid" 2>/dev/null
            failed=1
            continue
        fi
        wait "$pid"
        rc=$?
        if [ "$rc" -ne 0 ]; then
            echo "$moment $try: the program ended with $rc" >&2
            tail -20 "$HOME/program.log" >&2
            show_server_log
            failed=1
        elif [ -e "$data/.running" ]; then
            echo "$moment $try: the running mark stayed after the program ended" >&2
            failed=1
        else
            echo "$moment $try: ended"
        fi
        rm -rf "$HOME"
    done
done
exit "$failed"
