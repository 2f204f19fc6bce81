#!/usr/bin/env bash
# Starts the built program on a virtual X display with the caller's HOME (the
# test runner gives a temporary one), waits for its main window, checks that
# it stays up and made its data folder, then closes the window as a user
# would and expects the program to end by itself with exit code 0.
#
#   run-under-xvfb.sh <program>
set -u
program="$1"
here="$(cd "$(dirname "$0")" && pwd)"
if ! command -v xvfb-run >/dev/null; then
    echo "xvfb-run is missing (Debian package xvfb)" >&2
    exit 1
fi
# The program refuses to start beside another copy of itself; one started by
# someone else on this machine has to end first.
for _ in $(seq 1 60); do
    pgrep -x "$(basename "$program")" >/dev/null || break
    sleep 1
done

# The X keyboard library hands strndup counted buffers without a terminating
# zero, which is valid but trips the sanitizer's strict string checks while
# the program connects to the display.
if [ -n "${ASAN_OPTIONS:-}" ]; then
    export ASAN_OPTIONS="$ASAN_OPTIONS:strict_string_checks=0"
fi

# The program's own platform (xcb), not the tests' offscreen one.
unset QT_QPA_PLATFORM
exec xvfb-run -a -s "-screen 0 1920x1080x24" "$here/on-display.sh" "$program" "$here"
