#!/usr/bin/env bash
# Builds Morvane and starts its window on the sample lists beside it; without a display,
# runs the same search with morvane-cli instead.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh

build=build/release
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DMORVANE_BUILD_TESTS=OFF
cmake --build "$build"
bin="$build/bin"

if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
    exec "$bin/morvane"
fi
echo "No display (neither DISPLAY nor WAYLAND_DISPLAY is set): running the same search with morvane-cli."
"$bin/morvane-cli" --dir "$bin"
echo "Index page: $(realpath "$bin/out/index.html")"
