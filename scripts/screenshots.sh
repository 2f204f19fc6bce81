#!/usr/bin/env bash
# Pictures of the application on a virtual 1920x1080 X display: the main
# window with every page (device, records, settings, about) in the light and
# the dark theme, and from the whole-path test the device page while it
# records from the signal generator and the records page with the new
# record's analysis open. The pictures come from the tests that render them,
# run with the real X platform; they are copied into the folder given.
#
#   scripts/screenshots.sh [folder]      (default: build/screenshots)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
out="${1:-build/screenshots}"
mkdir -p "$out"
out="$(cd "$out" && pwd)"
scripts/ensure-packages.sh
build_dir="$(scripts/build.sh tests_app)"
tests="$root/$build_dir/tests/app"
rm -f "$tests"/look-mainwindow-*.png "$tests"/whole-path-*.png
for test in "tst_DravisoneMainWindow look" "tst_WholePath"; do
    # shellcheck disable=SC2086
    QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1920x1080x24" \
        tests/support/run-test.sh "$tests/tests_app" $test >/dev/null
done
cp "$tests"/look-mainwindow-*.png "$tests"/whole-path-*.png "$out"/
ls "$out"
