#!/usr/bin/env bash
# Builds everything from nothing and runs every test (the window's tests headless).
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh

build=build/test
rm -rf "$build"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$build"
QT_QPA_PLATFORM=offscreen ctest --test-dir "$build" --output-on-failure
