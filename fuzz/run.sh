#!/usr/bin/env bash
# Builds the libFuzzer targets in build-asan/ (the clang build of
# SANITIZE=1 ./test.sh, with AddressSanitizer and UndefinedBehaviorSanitizer)
# and runs each for the given number of seconds.
#
#   fuzz/run.sh <seconds> [target...]     e.g. fuzz/run.sh 600 fuzz_EDFReader
#
# Without targets every fuzz_* target runs. Each starts from its committed seeds
# (fuzz/corpus/<target>/) plus what earlier runs found (build-asan/corpus/<target>/;
# the committed seeds are never written). A crash, hang, sanitizer report or
# memory overrun leaves its input in build-asan/artifacts/<target>/.
# Environment: KAV_FUZZ_PARALLEL targets at once (1), KAV_FUZZ_RSS_MB memory
# limit per target (2048), KAV_FUZZ_TIMEOUT seconds per input (10),
# KAV_FUZZ_NO_BUILD=1 to run what is built.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
seconds="${1:?usage: fuzz/run.sh <seconds> [target...]}"
shift
build_dir="$root/build-asan"
parallel="${KAV_FUZZ_PARALLEL:-1}"
rss_mb="${KAV_FUZZ_RSS_MB:-2048}"
per_input="${KAV_FUZZ_TIMEOUT:-10}"

if [ "${KAV_FUZZ_NO_BUILD:-0}" != "1" ]; then
    scripts/ensure-packages.sh
    # Only the fuzz targets; after SANITIZE=1 ./test.sh nothing is left to do.
    SANITIZE=1 scripts/build.sh fuzzers >/dev/null
fi

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
    for source in fuzz/fuzz_*.cpp; do
        targets+=("$(basename "$source" .cpp)")
    done
fi

# A smaller quarantine than the default 256 MB: with it, RSS stays near the
# parsers' own use and every target runs several times faster (fresh pages for
# each allocation otherwise dominate), at a shorter use-after-free window.
# RSS still creeps up in targets that allocate inside Qt (the change-log target
# by some 2 KB per input): ASan records each allocation's stack, and the fast
# unwinder reads Qt's frames (built without frame pointers) into ever new
# stacks. With malloc_context_size=0 what remains is the quarantine filling
# up over the first tens of thousands of inputs; with quarantine_size_mb=0 as
# well RSS stays flat, so no target keeps anything per input. For runs of
# hours raise KAV_FUZZ_RSS_MB rather than slow every allocation with
# fast_unwind_on_malloc=0.
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:strict_string_checks=1:detect_stack_use_after_return=1:quarantine_size_mb=32"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export LSAN_OPTIONS="suppressions=$root/tests/support/lsan.supp:print_suppressions=0"
export QT_QPA_PLATFORM=offscreen

# The longest input a target may grow. Left to libFuzzer it follows the
# largest seed (about 4 KB), too small for an EDF file of many signals and
# records: the EDF targets get room for some 250 signals or 30 000 samples.
max_len_args() {
    case "$1" in
        fuzz_EDFReader|fuzz_EDFToText|fuzz_EDFDataProvider) echo "-max_len=65536" ;;
    esac
}

# One target: its log goes to build-asan/logs/<target>.log, a summary to stdout.
run_target() {
    local target="$1"
    local binary="$build_dir/fuzz/$target"
    local corpus="$build_dir/corpus/$target"
    local artifacts="$build_dir/artifacts/$target"
    local log="$build_dir/logs/$target.log"
    mkdir -p "$corpus" "$artifacts" "$(dirname "$log")"
    if [ ! -x "$binary" ]; then
        echo "fuzz: $target: not built" >&2
        return 1
    fi
    local seeds=()
    [ -d "fuzz/corpus/$target" ] && seeds+=("fuzz/corpus/$target")
    # -max_total_time bounds the fuzzing; the outer limit catches a run that
    # would not stop (for example one stuck before its first input).
    local status=0
    timeout --kill-after=30 "$((seconds + per_input + 60))" \
        "$binary" -max_total_time="$seconds" -rss_limit_mb="$rss_mb" -timeout="$per_input" $(max_len_args "$target") \
        -print_final_stats=1 -artifact_prefix="$artifacts/" "$corpus" "${seeds[@]}" \
        >"$log" 2>&1 || status=$?
    local runs coverage
    runs="$(grep -oE 'number_of_executed_units: [0-9]+' "$log" | tail -1 | grep -oE '[0-9]+' || true)"
    coverage="$(grep -oE 'cov: [0-9]+ ft: [0-9]+' "$log" | tail -1 || true)"
    if [ "$status" -ne 0 ]; then
        echo "fuzz: $target FAILED (exit $status); see $log"
        grep -E 'ERROR|runtime error|SUMMARY|Test unit written' "$log" | head -8 | sed 's/^/    /'
        return 1
    fi
    echo "fuzz: $target ok: ${runs:-?} runs in ${seconds} s, ${coverage}"
}

passed=0
failed=0
pids=()
names=()
collect() {
    # Waits for the oldest running target.
    if wait "${pids[0]}"; then passed=$((passed + 1)); else failed=$((failed + 1)); fi
    pids=("${pids[@]:1}")
    names=("${names[@]:1}")
}
for target in "${targets[@]}"; do
    while [ ${#pids[@]} -ge "$parallel" ]; do collect; done
    run_target "$target" &
    pids+=("$!")
    names+=("$target")
done
while [ ${#pids[@]} -gt 0 ]; do collect; done
echo "fuzz: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
