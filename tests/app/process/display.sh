# Sourced by the scripts that run on the virtual display of run-under-xvfb.sh.

# How long the scripts wait for the program (to show its window, to end)
# before they give up on it, in seconds. Under the sanitizers on two cores
# that other work keeps busy a start took up to 40 s, and an end up to 22 s
# after the window's close, about half of it the leak check at the
# process's exit, whose symbolizer reads the program's debugging
# information; only a program that hangs comes near this.
program_limit=120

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

# The last lines the program wrote to its standard output and error, which
# the scripts send to $HOME/program.log. Its console's entries go there too:
# the program writes no log file of its own.
show_program_log() {
    local log="$HOME/program.log"
    if [ -s "$log" ]; then
        echo "the last lines of the program's log ($log):" >&2
        tail -n 40 "$log" >&2
    else
        echo "the program wrote nothing to its log ($log)" >&2
    fi
}

# The stacks of all the threads of the program running as process $1, as
# they are at this moment. gdb finds the program by that number: it runs in
# this script's process namespace.
show_program_stacks() {
    local pid="$1"
    if ! command -v gdb >/dev/null; then
        echo "no stack of the program was taken: gdb is missing (Debian package gdb)" >&2
        return
    fi
    echo "the stacks of the program's threads (gdb):" >&2
    # Bounded, as a test must end: reading the symbols of a sanitizer
    # build takes a while on a busy machine, but not minutes.
    timeout -k 10 180 gdb -batch -nx -iex "set debuginfod enabled off" -p "$pid" \
        -ex "thread apply all bt" </dev/null 2>&1 | grep -v '^\[New LWP' >&2
}

# The program's top-level windows on the display (its main window, its
# boxes, its splash), each with whether it is mapped.
show_program_windows() {
    local id rest
    echo "the program's windows on $DISPLAY:" >&2
    xwininfo -root -children 2>/dev/null | grep -E '"Kavrolinth' | while read -r id rest; do
        echo "  $id $rest: $(xwininfo -id "$id" 2>/dev/null | sed -n 's/^ *Map State: //p')" >&2
    done
}

# Gives up on the program running as process $1: says $2, shows what is
# needed to see why (the stacks of its threads as they are now, its
# windows, its log), then ends it.
give_up_on() {
    local pid="$1" why="$2"
    echo "$why" >&2
    show_program_stacks "$pid"
    show_program_windows
    show_program_log
    kill -9 "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
}

# Waits for the main window of the program running as process $1 and prints
# its id; says why and returns 1 when the program ends first or shows no
# window within $program_limit s (the program is then given up).
wait_for_main_window() {
    local pid="$1" window=""
    for _ in $(seq 1 $(( program_limit * 5 ))); do
        window="$(xwininfo -root -tree 2>/dev/null | grep -E '"Kavrolinth [0-9.]+"' | awk '{print $1}' | head -1)"
        if [ -n "$window" ]; then
            echo "$window"
            return 0
        fi
        if ! kill -0 "$pid" 2>/dev/null; then
            echo "the program ended before showing its window" >&2
            show_program_log
            show_server_log
            return 1
        fi
        sleep 0.2
    done
    give_up_on "$pid" "no main window within $program_limit s"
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
        give_up_on "$pid" "the program did not end within $seconds s of $after"
        return 1
    fi
    wait "$pid"
    rc=$?
    if [ "$rc" -ne 0 ]; then
        echo "the program ended with $rc after $after" >&2
        show_program_log
        return 1
    fi
}

# Closes window $1 of the program running as process $2 (a child of this
# shell) as a user would, once, and expects the program to end by itself
# with exit code 0; says why and returns 1 otherwise.
close_and_expect_end() {
    local window="$1" pid="$2"
    python3 "$here/xclose.py" "$window" || { give_up_on "$pid" "its window $window could not be closed"; return 1; }
    expect_end "$pid" "$program_limit" "one close of its window"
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
