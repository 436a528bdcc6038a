#!/usr/bin/env bash
# Builds everything and runs every test: the whole program (the window's tests headless) and the
# layering check, its packages checked by lintian, unpacked and tried, then the core and the
# command line again under AddressSanitizer and UndefinedBehaviorSanitizer in a clang build that
# also holds the fuzz targets, a short run of each of those; beside all that, the programs
# cross-built for Windows and tested under Wine (tests/windows_test.sh).
#
# Every build goes through ccache and keeps its tree, so a second run rebuilds only what changed.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh --tests

export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/ccache}"
# Paths inside the tree are hashed as relative ones, and the folder a debug build runs in not at
# all, so that two clones share their objects (their debug information names the first clone).
export CCACHE_BASEDIR="$PWD"
export CCACHE_NOHASHDIR=1
launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
# The tests keep to their own temporary folders; those that share the installed tree say so.
jobs=$(nproc)

# The Windows stage shares nothing with the Linux ones but the compiler cache, so it runs beside
# them; what it prints is shown when it is done, and a Linux stage that fails ends it.
mkdir -p build
windows_log=build/windows-test.log
set -m
tests/windows_test.sh build/windows >"$windows_log" 2>&1 &
windows_stage=$!
set +m
trap 'kill -- -"$windows_stage" 2>/dev/null || true' EXIT

build=build/test
# Built as Debian builds its packages, since tests/package_test.sh packs this build.
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMORVANE_DEBIAN_BUILD_FLAGS=ON "${launcher[@]}"
cmake --build "$build"
# A test that hangs fails after ten minutes rather than holding up the whole run.
QT_QPA_PLATFORM=offscreen ctest --test-dir "$build" --output-on-failure --timeout 600 -j"$jobs"
tests/package_test.sh "$build"

# The sanitizers with clang where it is, so that the same tree builds the fuzz targets; else gcc.
sanitize=build/sanitize
compiler=(-DCMAKE_CXX_COMPILER=g++)
fuzzers=OFF
if fuzz/has_libfuzzer.sh; then
    compiler=(-DCMAKE_CXX_COMPILER=clang++)
    fuzzers=ON
fi
cmake -S . -B "$sanitize" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMORVANE_SANITIZE=ON -DMORVANE_BUILD_APP=OFF \
    -DMORVANE_BUILD_FUZZERS=$fuzzers "${compiler[@]}" "${launcher[@]}"
cmake --build "$sanitize"
# LeakSanitizer stops the threads of the process it checks with ptrace; a container that forbids
# that would fail every test, so there the leaks go unchecked, and the run says so.
leaks=1
probe=$(mktemp -d)
echo 'int main() { return 0; }' >"$probe/probe.cpp"
"${compiler[0]#-DCMAKE_CXX_COMPILER=}" -fsanitize=address "$probe/probe.cpp" -o "$probe/probe"
ASAN_OPTIONS=detect_leaks=1 "$probe/probe" >/dev/null 2>&1 || { leaks=0; echo "LeakSanitizer cannot run here: leaks not checked"; }
rm -rf "$probe"
ASAN_OPTIONS=detect_leaks=$leaks:halt_on_error=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
    ctest --test-dir "$sanitize" --output-on-failure --timeout 600 -j"$jobs"

if [ "$fuzzers" = ON ]; then
    fuzz/run.sh 10 "$sanitize"
else
    echo "clang's libFuzzer is not on this machine; fuzzing skipped."
fi

echo "Waiting for the Windows stage ($windows_log)"
windows_status=0
wait "$windows_stage" || windows_status=$?
trap - EXIT
cat "$windows_log"
exit "$windows_status"
