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
# CTest's time limit of each test is the one that counts: Qt Test's own limit
# of five minutes a function would abort a test function over day-long
# records under the sanitizers on a busy machine while its test is in time.
export QTEST_FUNCTION_TIMEOUT="${QTEST_FUNCTION_TIMEOUT:-3600000}"
"$@"
rc=$?
rm -rf "$tmp"
exit $rc
