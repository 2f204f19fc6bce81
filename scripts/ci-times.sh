#!/usr/bin/env bash
# Times the CI run as it runs on a fresh machine: a fresh clone of this
# repository's HEAD, no compiler cache, two cores, each phase's time.
#
#   scripts/ci-times.sh [folder] [cores]     defaults: /tmp/kav-ci-XXXX, 0,1
#
# The clone, its build folders and the whole log (ci.log) stay in the folder;
# the phases' times are printed at the end. Whatever else the machine does
# meanwhile is the load the figures are measured under: say which.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
folder="${1:-$(mktemp -d /tmp/kav-ci-XXXX)}"
cores="${2:-0,1}"
mkdir -p "$folder"
git clone -q "$root" "$folder/clone"
# The clone finds the shared test data beside the repository it came from.
log="$folder/ci.log"
started=$SECONDS
status=0
(cd "$folder/clone" && CCACHE_DISABLE=1 taskset -c "$cores" .ci/run) >"$log" 2>&1 || status=$?
total=$((SECONDS - started))
echo "CI in $folder/clone on cores $cores, exit $status, load at the end: $(cut -d' ' -f1-3 /proc/loadavg)"
grep -E '^(build\.sh|test\.sh|\.ci/run): .* in [0-9]+ s' "$log" || true
grep -E '^fuzz: [0-9]+ passed' "$log" || true
grep -E 'tests passed|tests failed' "$log" || true
echo "whole run: $total s ($((total / 60)) min)"
exit "$status"
