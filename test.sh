#!/usr/bin/env bash
# Builds everything from nothing and runs every test: the whole program (the window's tests
# headless), its packages checked by lintian, unpacked and tried, then the core and the command line again under
# AddressSanitizer and UndefinedBehaviorSanitizer, then a short run of each fuzz target where
# clang's libFuzzer is present, then the core and the command line cross-built for Windows and
# tested under Wine (tests/windows_test.sh).
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh --tests

build=build/test
rm -rf "$build"
# Built as Debian builds its packages, since tests/package_test.sh packs this build.
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMORVANE_DEBIAN_BUILD_FLAGS=ON
cmake --build "$build"
# A test that hangs fails after ten minutes rather than holding up the whole run.
QT_QPA_PLATFORM=offscreen ctest --test-dir "$build" --output-on-failure --timeout 600
tests/package_test.sh "$build"

sanitize=build/sanitize
rm -rf "$sanitize"
cmake -S . -B "$sanitize" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMORVANE_SANITIZE=ON -DMORVANE_BUILD_APP=OFF
cmake --build "$sanitize"
# LeakSanitizer stops the threads of the process it checks with ptrace; a container that forbids
# that would fail every test, so there the leaks go unchecked, and the run says so.
leaks=1
probe=$(mktemp -d)
echo 'int main() { return 0; }' >"$probe/probe.cpp"
g++ -fsanitize=address "$probe/probe.cpp" -o "$probe/probe"
ASAN_OPTIONS=detect_leaks=1 "$probe/probe" >/dev/null 2>&1 || { leaks=0; echo "LeakSanitizer cannot run here: leaks not checked"; }
rm -rf "$probe"
ASAN_OPTIONS=detect_leaks=$leaks:halt_on_error=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
    ctest --test-dir "$sanitize" --output-on-failure --timeout 600

fuzz/run.sh 10

tests/windows_test.sh build/windows
