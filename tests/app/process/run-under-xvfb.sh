#!/usr/bin/env bash
# Starts the built program on a virtual X display with the caller's HOME (the
# test runner gives a temporary one), waits for its main window, checks that
# it stays up and made its data folder, then closes the window as a user
# would and expects the program to end by itself with exit code 0.
# With a second argument, runs that script of this folder on the display
# instead (closed-as-it-appears.sh).
#
#   run-under-xvfb.sh <program> [script on the display]
set -u
program="$1"
script="${2:-on-display.sh}"
here="$(cd "$(dirname "$0")" && pwd)"
if ! command -v xvfb-run >/dev/null; then
    echo "xvfb-run is missing (Debian package xvfb)" >&2
    exit 1
fi
# The program refuses to start beside another copy of itself (of the same
# user). So that a copy someone runs on this machine neither fails the test
# nor delays it, the test runs in a process namespace of its own, where no
# other process is seen, when the machine allows one (as root, or through an
# unprivileged user namespace). Elsewhere a running copy of this user makes
# the test skip, saying why; a program that does not start still fails it.
if [ -z "${KAV_OWN_PID_NAMESPACE:-}" ]; then
    export KAV_OWN_PID_NAMESPACE=1
    for namespace in "unshare --pid --fork --mount-proc" \
                     "unshare --user --map-root-user --pid --fork --mount-proc"; do
        if $namespace true 2>/dev/null; then
            # The namespace's first process only passes on its child's end:
            # xvfb-run as that process would never hear the server's "ready"
            # signal, which the first process of a namespace does not get.
            exec $namespace /bin/sh -c '"$@" & wait $!' sh "$0" "$@"
        fi
    done
    if pgrep -u "$(id -ru)" -x "$(basename "$program" | cut -c1-15)" >/dev/null; then
        echo "SKIP: another copy of $(basename "$program") of this user runs on this machine, and no process" \
             "namespace of its own can be made here to start the program apart from it"
        exit 77
    fi
fi

# The X keyboard library hands strndup counted buffers without a terminating
# zero, which is valid but trips the sanitizer's strict string checks while
# the program connects to the display.
if [ -n "${ASAN_OPTIONS:-}" ]; then
    export ASAN_OPTIONS="$ASAN_OPTIONS:strict_string_checks=0"
fi

# The display is chosen here, not by xvfb-run -a: runs side by side, each in
# a process namespace of its own, cannot trust the X server's lock files, as
# a server takes for stale, and removes, a lock naming a process it cannot
# see, so two servers could share one display. A display of 400 to 499 is
# held with flock instead, which the kernel lets go when its last holder
# (the server, which inherits the descriptor) ends, however it ends; an X
# lock left there by a server killed with its namespace is stale then.
display=""
for number in $(seq 400 499); do
    exec 9>"/tmp/.kav-x$number.flock" || continue
    if flock -n 9; then
        display="$number"
        rm -f "/tmp/.X$number-lock" "/tmp/.X11-unix/X$number"
        break
    fi
    exec 9>&-
done
if [ -z "$display" ]; then
    echo "no free display from 400 to 499" >&2
    exit 1
fi

# The program's own platform (xcb), not the tests' offscreen one.
unset QT_QPA_PLATFORM
# The server's own messages go to a file the display scripts show when the
# program cannot use the display. Without -noreset the server starts over
# each time its last client leaves, as the scripts' probes do before the
# program connects.
export KAV_XVFB_LOG="$HOME/xvfb.log"
exec xvfb-run -n "$display" -e "$KAV_XVFB_LOG" -s "-screen 0 1920x1080x24 -noreset" \
    "$here/$script" "$program" "$here"
