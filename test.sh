#!/usr/bin/env bash
# Installs what is missing, builds, and runs the whole test suite through CTest.
# SANITIZE=1 ./test.sh does the same in build-asan/ with AddressSanitizer and
# UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")"
scripts/ensure-packages.sh
build_dir="$(scripts/build.sh)"
if [ "${SANITIZE:-0}" = "1" ]; then
    export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:strict_string_checks=1:detect_stack_use_after_return=1"
    export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
    export LSAN_OPTIONS="suppressions=$PWD/tests/support/lsan.supp:print_suppressions=0"
fi
started=$SECONDS
status=0
ctest --test-dir "$build_dir" --output-on-failure -j "${KAV_JOBS:-$(nproc)}" "$@" || status=$?
echo "test.sh: suite of $build_dir run in $((SECONDS - started)) s" >&2
exit "$status"
