# Sourced by the scripts that run on the virtual display of run-under-xvfb.sh.

# Waits until the X server answers on $DISPLAY: xvfb-run hands over once the
# server says it is ready, and a program started before it answers dies with
# no display at all, which says nothing of the program.
wait_for_display() {
    for _ in $(seq 1 150); do
        xwininfo -root >/dev/null 2>&1 && return 0
        sleep 0.2
    done
    echo "the X server on $DISPLAY does not answer within 30 s" >&2
    show_server_log
    return 1
}

# What the X server said, for a program that could not use its display.
show_server_log() {
    if [ -n "${KAV_XVFB_LOG:-}" ] && [ -s "$KAV_XVFB_LOG" ]; then
        echo "the X server on $DISPLAY said:" >&2
        tail -20 "$KAV_XVFB_LOG" >&2
    fi
    if xwininfo -root >/dev/null 2>&1; then
        echo "the X server on $DISPLAY answers now" >&2
    else
        echo "the X server on $DISPLAY does not answer now" >&2
    fi
}

# Waits for the main window of the program running as process $1 and prints
# its id; says why and returns 1 when the program ends first or shows no
# window within 30 s (the program is then ended).
wait_for_main_window() {
    local pid="$1" window=""
    for _ in $(seq 1 150); do
        window="$(xwininfo -root -tree 2>/dev/null | grep -E '"Kavrolinth [0-9.]+"' | awk '{print $1}' | head -1)"
        if [ -n "$window" ]; then
            echo "$window"
            return 0
        fi
        if ! kill -0 "$pid" 2>/dev/null; then
            echo "the program ended before showing its window" >&2
            tail -20 "$HOME/program.log" >&2
            show_server_log
            return 1
        fi
        sleep 0.2
    done
    echo "no main window within 30 s" >&2
    kill "$pid"
    return 1
}

# Expects the program running as process $1 (a child of this shell) to end
# by itself within $2 seconds of what $3 names, with exit code 0; says why
# and returns 1 otherwise.
expect_end() {
    local pid="$1" seconds="$2" after="$3" rc
    for _ in $(seq 1 $(( seconds * 5 ))); do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.2
    done
    if kill -0 "$pid" 2>/dev/null; then
        echo "the program did not end within $seconds s of $after" >&2
        kill -9 "$pid"
        wait "$pid" 2>/dev/null
        return 1
    fi
    wait "$pid"
    rc=$?
    if [ "$rc" -ne 0 ]; then
        echo "the program ended with $rc" >&2
        tail -20 "$HOME/program.log" >&2
        return 1
    fi
}

# Closes window $1 of the program running as process $2 (a child of this
# shell) as a user would, once, and expects the program to end by itself
# within 20 s with exit code 0; says why and returns 1 otherwise.
close_and_expect_end() {
    local window="$1" pid="$2"
    python3 "$here/xclose.py" "$window" || { kill "$pid"; return 1; }
    expect_end "$pid" 20 "one close of its window"
}

# Starts xclose-on-appear.py with the arguments given (the moment, a
# timeout, "report") and waits until it watches the display; $watcher is its
# process, $watch_log what it says.
watch_for_main_window() {
    watch_log="$HOME/watch.log"
    python3 "$here/xclose-on-appear.py" "$@" >"$watch_log" 2>&1 &
    watcher=$!
    for _ in $(seq 1 500); do
        grep -q ready "$watch_log" 2>/dev/null && break
        sleep 0.01
    done
}
