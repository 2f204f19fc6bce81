#!/usr/bin/env bash
# The part of run-under-xvfb.sh that closes the program's main window the
# moment it appears, before the program has even shown it and as it maps,
# several times each: every time the program must end by itself, with exit
# code 0 and without the mark of a running program left behind, so that the
# user's next start is not refused. The first time it does not, the script
# says why and ends: a program that missed its window's close runs on for
# ever, and each further try would wait out the limit again.
#
#   closed-as-it-appears.sh <program> <folder of xclose-on-appear.py>
set -u
program="$1"
here="$2"
tries=4
. "$here/display.sh"
wait_for_display || exit 1
for moment in created mapped; do
    for try in $(seq 1 "$tries"); do
        export HOME="$(mktemp -d)"
        data="$HOME/Documents/Stelmarquin/Kavrolinth"
        watch_for_main_window "$moment" "$program_limit"
        "$program" >"$HOME/program.log" 2>&1 &
        pid=$!
        wait "$watcher"
        if ! grep -q closed "$watch_log"; then
            give_up_on "$pid" "$moment $try: the main window was not found to close: $(tail -1 "$watch_log")"
            show_server_log
            exit 1
        fi
        if ! expect_end "$pid" "$program_limit" "its main window's close ($moment $try)"; then
            show_server_log
            exit 1
        fi
        if [ -e "$data/.running" ]; then
            echo "$moment $try: the running mark stayed after the program ended" >&2
            exit 1
        fi
        echo "$moment $try: ended"
        rm -rf "$HOME"
    done
done
