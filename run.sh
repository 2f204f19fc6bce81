#!/usr/bin/env bash
# Installs what is missing, builds, and starts the application.
set -euo pipefail
cd "$(dirname "$0")"
scripts/ensure-packages.sh
build_dir="$(scripts/build.sh)"
app="$build_dir/app/kavrolinth"
if [ ! -x "$app" ]; then
    echo "Everything that exists is built; the application itself is not built yet."
    exit 0
fi
exec "$app" "$@"
