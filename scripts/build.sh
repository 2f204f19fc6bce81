#!/usr/bin/env bash
# Configures and builds into build/ (or build-asan/ with SANITIZE=1).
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
if command -v ccache >/dev/null; then
    # Lets worktrees and fresh clones in other folders share cached objects.
    export CCACHE_BASEDIR="$root"
fi
jobs="${KAV_JOBS:-$(nproc)}"
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${extra[@]}" >&2
cmake --build "$build_dir" -j "$jobs" >&2
echo "$build_dir"
