#!/usr/bin/env bash
# The Linux stage: the whole program built as Debian builds its packages into BUILD_DIR, its tests
# (the window's headless, the installed tree's and the layering check), then its packages made
# and tried (tests/package_test.sh, which packs this build).
#   tests/linux_test.sh BUILD_DIR
set -euo pipefail
cd "$(dirname "$0")/.."
build=$1
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMORVANE_DEBIAN_BUILD_FLAGS=ON \
    -DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache
cmake --build "$build"
# The tests keep to their own temporary folders; those that share the installed tree say so. One
# that hangs fails after ten minutes rather than holding up the whole run.
QT_QPA_PLATFORM=offscreen ctest --test-dir "$build" --output-on-failure --timeout 600 -j"$(nproc)"
tests/package_test.sh "$build"
