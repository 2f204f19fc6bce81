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
