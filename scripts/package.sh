#!/usr/bin/env bash
# Builds the release packages: build/package/packages/morvane_VERSION_ARCH.deb and
# morvane-VERSION-Linux.tar.gz.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh

build=build/package
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DMORVANE_BUILD_TESTS=OFF
cmake --build "$build"
rm -rf "$build/packages"
(cd "$build" && cpack)
