#!/usr/bin/env bash
# Installs what is missing, builds, and runs the whole test suite through CTest.
# SANITIZE=1 ./test.sh does the same in build-asan/ with AddressSanitizer and
# UndefinedBehaviorSanitizer. KAV_JOBS sets the build's jobs (one per core), KAV_TEST_JOBS
# the tests run at once (twice as many).
set -euo pipefail
cd "$(dirname "$0")"
scripts/ensure-packages.sh
build_dir="$(scripts/build.sh)"
if [ "${SANITIZE:-0}" = "1" ]; then
    export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:strict_string_checks=1:detect_stack_use_after_return=1"
    export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
    export LSAN_OPTIONS="suppressions=$PWD/tests/support/lsan.supp:print_suppressions=0"
fi
# Two tests per core: many spend much of their time waiting (on a child
# process, a worker, the X server, the disk), which on two cores took the
# plain suite from 170 s to 104 s.
jobs="${KAV_TEST_JOBS:-$((2 * ${KAV_JOBS:-$(nproc)}))}"
started=$SECONDS
status=0
ctest --test-dir "$build_dir" --output-on-failure -j "$jobs" "$@" || status=$?
echo "test.sh: suite of $build_dir run in $((SECONDS - started)) s" >&2
exit "$status"
