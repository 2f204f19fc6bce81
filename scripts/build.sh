#!/usr/bin/env bash
# Configures and builds into build/ (or build-asan/ with SANITIZE=1).
#
#   scripts/build.sh [target...]      all targets without arguments
#
# build/ is the optimised build users run and benchmarks measure. build-asan/
# adds AddressSanitizer and UndefinedBehaviorSanitizer and holds the tests and
# the fuzz targets but no benchmarks. Both use clang where it is installed.
# The build's own output goes to stderr; stdout carries only the build folder.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
build_dir="build"
extra=()
if [ "${SANITIZE:-0}" = "1" ]; then
    build_dir="build-asan"
    extra+=(-DKAV_SANITIZE=ON)
fi
# clang starts every test from one precompiled Qt Test per folder, which makes
# a test source compile in a fifth of gcc's time (gcc gains nothing from a
# precompiled header that size); the code it makes is as fast.
if command -v clang++-14 >/dev/null; then
    extra+=(-DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14)
fi
# A folder configured for another compiler (an older build-asan/ was gcc's)
# starts over, since CMake cannot switch the compiler of a configured folder.
cache="$build_dir/CMakeCache.txt"
for arg in "${extra[@]}"; do
    case "$arg" in
        -DCMAKE_CXX_COMPILER=*)
            if [ -f "$cache" ] && ! grep -q "^CMAKE_CXX_COMPILER:[A-Z]*=.*${arg#*=}\$" "$cache"; then
                extra+=(--fresh)
            fi
            ;;
    esac
done
if command -v ccache >/dev/null; then
    # Lets worktrees and fresh clones in other folders share cached objects.
    export CCACHE_BASEDIR="$root"
    # Without these ccache compiles every source that uses a precompiled header
    # itself instead of caching it.
    export CCACHE_SLOPPINESS="${CCACHE_SLOPPINESS:-pch_defines,time_macros,include_file_mtime,include_file_ctime}"
fi
jobs="${KAV_JOBS:-$(nproc)}"
targets=()
for target in "$@"; do
    targets+=(--target "$target")
done
started=$SECONDS
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${extra[@]}" >&2
echo "build.sh: $build_dir configured in $((SECONDS - started)) s" >&2
started=$SECONDS
if ! cmake --build "$build_dir" -j "$jobs" "${targets[@]}" >&2; then
    # A compiler killed from outside (short of memory, a signal) fails without
    # a message; a second pass builds what is left, and a real error fails it
    # again with its message last.
    echo "build.sh: the build failed; trying once more" >&2
    cmake --build "$build_dir" -j "$jobs" "${targets[@]}" >&2
fi
echo "build.sh: $build_dir built in $((SECONDS - started)) s" >&2
echo "$build_dir"
