#!/usr/bin/env bash
# The part of run-under-xvfb.sh that ends the program with the signals that
# ask a program to end (SIGTERM: a logout or `kill`; SIGINT: Ctrl+C in its
# terminal; SIGHUP: that terminal closed) at moments of its start and once
# its window is up. Every time it ends by itself, with exit code 0 and
# without the mark of a running program left behind. A signal as main()
# begins ends the start before the main window is made; one while the
# program waits for another program of its family to end ends the wait at
# once, rather than when it runs out, and the start before anything is
# written (no data folder is made). One while the start's box says the
# program cannot start beside another copy ends the box and the program. One
# that comes after main() has returned, while the process exits (a library
# preloaded into the program sends it, $KAV_RAISE_AFTER_MAIN_LIBRARY), is
# passed over: the exit code stays the program's.
#
#   ended-by-signals.sh <program> <folder of xclose-on-appear.py>
set -u
program="$1"
here="$2"
failed=0
. "$here/display.sh"
wait_for_display || exit 1

# As a terminal's shell starts a program: every one of the signals at its
# default, also SIGINT, which this script's background jobs ignore.
start_program() {
    env --default-signal=HUP,INT,TERM "$program" >"$HOME/program.log" 2>&1 &
    pid=$!
}

# Stops the program as soon as it catches SIGHUP, SIGINT and SIGTERM (bits
# 0, 1 and 14 of the mask /proc shows): main() has begun. The mask is read
# and the program stopped without a process of this script's own, so that
# the program gets as little ahead as can be. At most $program_limit s.
stop_at_handlers() {
    local key value
    for _ in $(seq 1 $(( program_limit * 100 ))); do
        while read -r key value; do
            if [ "$key" = SigCgt: ] && [ $(( 16#$value & 16#4003 )) -eq $(( 16#4003 )) ]; then
                kill -STOP "$pid"
                return 0
            fi
        done <"/proc/$pid/status" 2>/dev/null
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.01
    done
    echo "the program did not take the signals as it began" >&2
    return 1
}

# Waits until a window of the program of the window type $1 (DIALOG: a box;
# SPLASH: the splash, which says whom the start waits for) is up, mapped; at
# most $2 seconds.
wait_for_window() {
    local type="$1" limit="$2" id
    for _ in $(seq 1 $(( limit * 5 ))); do
        for id in $(xwininfo -root -children 2>/dev/null | grep '"Kavrolinth"' | awk '{print $1}'); do
            if xwininfo -id "$id" 2>/dev/null | grep -q 'Map State: IsViewable' \
                && xprop -id "$id" _NET_WM_WINDOW_TYPE 2>/dev/null | grep -q "_NET_WM_WINDOW_TYPE_$type"; then
                return 0
            fi
        done
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.2
    done
    echo "no window of the program of type $type was seen up" >&2
    return 1
}

# Expects the program to let go of the display within $1 seconds: every
# window of it gone, its splash and the application's own, which goes with
# the application object once main() has returned. Gives it up otherwise.
expect_display_left() {
    local limit="$1"
    for _ in $(seq 1 $(( limit * 5 ))); do
        xwininfo -root -children 2>/dev/null | grep -q '"Kavrolinth' || return 0
        sleep 0.2
    done
    give_up_on "$pid" "the program still had its windows $limit s after the signal"
    return 1
}

# Ends the watch of watch_for_main_window.
unwatch() {
    kill "$watcher" 2>/dev/null
    wait "$watcher" 2>/dev/null
}

# moment:signal
for row in begin:TERM begin:INT begin:HUP waiting:INT waiting:TERM appearing:HUP appearing:INT \
           shown:TERM shown:INT shown:HUP refused:TERM refused:INT after-main:TERM after-main:HUP; do
    moment="${row%:*}"
    name="${row#*:}"
    export HOME="$(mktemp -d)"
    data="$HOME/Documents/Stelmarquin/Kavrolinth"
    ok=1
    sibling=""
    case "$moment" in
    begin)
        # The start looks for a signal between its steps, the last time
        # after the mark of a running program is written, just before the
        # main window is made. The program is stopped as it takes the
        # signals and given the signal then, which counts only when the mark
        # was not written yet: a script that a busy machine holds back may
        # stop the program later, and then tries again.
        ok=0
        for attempt in 1 2 3 4 5; do
            [ "$attempt" = 1 ] || export HOME="$(mktemp -d)"
            data="$HOME/Documents/Stelmarquin/Kavrolinth"
            watch_for_main_window created "$program_limit" report
            start_program
            stop_at_handlers || break
            early=1
            [ -e "$data/.running" ] && early=0
            kill -"$name" "$pid"
            kill -CONT "$pid"
            expect_end "$pid" "$program_limit" "the signal" || break
            unwatch
            if [ "$early" = 1 ]; then
                if grep -q appeared "$watch_log"; then
                    echo "the start went on to make its main window" >&2
                else
                    ok=1
                fi
                break
            fi
            if [ -e "$data/.running" ]; then
                echo "the running mark stayed after the program ended" >&2
                break
            fi
            echo "SIG$name begin, try $attempt: the program was stopped only once its start had gone on" >&2
            rm -rf "$HOME"
        done
        unwatch
        ;;
    waiting)
        # A program of the family that runs on: the start waits up to 20 s
        # for it to end.
        cp "$(command -v sleep)" "$HOME/Harvenst"
        "$HOME/Harvenst" 600 &
        sibling=$!
        start_program
        # The splash says whom the program waits for: it is in its wait,
        # which would go on for 20 s more. At once, it lets go of the
        # display in a fraction of that, leaving what remains of the
        # process's exit.
        wait_for_window SPLASH "$program_limit" && kill -"$name" "$pid" && expect_display_left 10 \
            && expect_end "$pid" "$program_limit" "the signal" || ok=0
        ;;
    appearing)
        watch_for_main_window created "$program_limit" report
        start_program
        wait "$watcher"
        if grep -q appeared "$watch_log"; then
            kill -"$name" "$pid" && expect_end "$pid" "$program_limit" "the signal" || ok=0
        else
            give_up_on "$pid" "the main window was not seen to appear: $(tail -1 "$watch_log")"
            ok=0
        fi
        ;;
    refused)
        # A program of the family that runs on through the whole wait: the
        # start refuses, in a box, after its 20 s of waiting (and the looks
        # at the running programs between, which a busy machine makes long).
        cp "$(command -v sleep)" "$HOME/Harvenst"
        "$HOME/Harvenst" 600 &
        sibling=$!
        start_program
        wait_for_window DIALOG $(( 2 * program_limit )) && kill -"$name" "$pid" \
            && expect_end "$pid" "$program_limit" "the signal" || ok=0
        ;;
    after-main)
        if [ -z "${KAV_RAISE_AFTER_MAIN_LIBRARY:-}" ] || [ ! -f "$KAV_RAISE_AFTER_MAIN_LIBRARY" ]; then
            echo "the library that sends the signal after main() is missing" >&2
            ok=0
        else
            env --default-signal=HUP,INT,TERM LD_PRELOAD="$KAV_RAISE_AFTER_MAIN_LIBRARY" \
                KAV_RAISE_AFTER_MAIN="$(kill -l "$name")" \
                ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0" \
                "$program" >"$HOME/program.log" 2>&1 &
            pid=$!
            if window="$(wait_for_main_window "$pid")"; then
                close_and_expect_end "$window" "$pid" || ok=0
            else
                ok=0
            fi
        fi
        ;;
    shown)
        start_program
        if wait_for_main_window "$pid" >/dev/null; then
            kill -"$name" "$pid" && expect_end "$pid" "$program_limit" "the signal" || ok=0
        else
            ok=0
        fi
        ;;
    esac
    if [ -n "$sibling" ]; then
        kill "$sibling"
        wait "$sibling" 2>/dev/null
    fi
    # A program that did not end goes before the next row.
    if kill -0 "$pid" 2>/dev/null; then
        give_up_on "$pid" "SIG$name $moment: the program still runs as its row ends"
    fi
    if [ "$ok" = 1 ] && [ "$moment" = waiting ] && [ -e "$data" ]; then
        echo "the start went on to make its data folder:" $(cd "$data" && ls -A) >&2
        show_program_log
        ok=0
    fi
    if [ "$ok" = 1 ] && [ -e "$data/.running" ]; then
        echo "the running mark stayed after the program ended" >&2
        ok=0
    fi
    if [ "$ok" = 1 ]; then
        echo "SIG$name $moment: ended"
    else
        echo "SIG$name $moment: FAILED" >&2
        failed=1
    fi
    rm -rf "$HOME"
done
exit "$failed"
