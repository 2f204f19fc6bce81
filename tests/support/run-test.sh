#!/usr/bin/env bash
# Runs one test executable with its own temporary HOME and XDG folders, so no
# test reads or writes the real user's Documents, settings or caches.
set -u
tmp="$(mktemp -d "${TMPDIR:-/tmp}/kavtest.XXXXXX")"
mkdir -p "$tmp/home/Documents" "$tmp/config" "$tmp/data" "$tmp/cache" "$tmp/runtime"
chmod 700 "$tmp/runtime"
export HOME="$tmp/home"
export XDG_CONFIG_HOME="$tmp/config"
export XDG_DATA_HOME="$tmp/data"
export XDG_CACHE_HOME="$tmp/cache"
export XDG_RUNTIME_DIR="$tmp/runtime"
export XDG_DOCUMENTS_DIR="$tmp/home/Documents"
export TMPDIR="$tmp"
export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}"
"$@"
rc=$?
rm -rf "$tmp"
exit $rc
