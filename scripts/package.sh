#!/usr/bin/env bash
# Builds the release packages: build/package/packages/morvane_VERSION_ARCH.deb and
# morvane-VERSION-Linux.tar.gz, then the Windows zips and installers for x64 and x86 in
# build/package-windows/packages and build/package-windows-i686/packages.
set -euo pipefail
cd "$(dirname "$0")/.."
# dpkg-dev and file find the shared libraries' packages and give Debian's build flags.
scripts/install-deps.sh dpkg-dev file

build=build/package
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DMORVANE_BUILD_TESTS=OFF -DMORVANE_DEBIAN_BUILD_FLAGS=ON
cmake --build "$build"
rm -rf "$build/packages"
(cd "$build" && cpack)

scripts/package-windows.sh build/package-windows -DMORVANE_BUILD_TESTS=OFF
