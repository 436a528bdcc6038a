#!/usr/bin/env bash
# The sanitizer stage: the core and the command line built into BUILD_DIR with AddressSanitizer
# and UndefinedBehaviorSanitizer, where any report fails, and their tests run; with clang where
# it is, so that the same tree holds the fuzz targets, each then run for 10 s (else with g++,
# and no fuzzing).
#   tests/sanitizer_test.sh BUILD_DIR
set -euo pipefail
cd "$(dirname "$0")/.."
build=$1
compiler=g++
fuzzers=OFF
if fuzz/has_libfuzzer.sh; then
    compiler=clang++
    fuzzers=ON
fi
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMORVANE_SANITIZE=ON -DMORVANE_BUILD_APP=OFF \
    -DMORVANE_BUILD_FUZZERS=$fuzzers -DCMAKE_CXX_COMPILER=$compiler \
    -DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache
cmake --build "$build"
# LeakSanitizer stops the threads of the process it checks with ptrace; a container that forbids
# that would fail every test, so there the leaks go unchecked, and the run says so.
leaks=1
probe=$(mktemp -d)
echo 'int main() { return 0; }' >"$probe/probe.cpp"
"$compiler" -fsanitize=address "$probe/probe.cpp" -o "$probe/probe"
ASAN_OPTIONS=detect_leaks=1 "$probe/probe" >/dev/null 2>&1 || { leaks=0; echo "LeakSanitizer cannot run here: leaks not checked"; }
rm -rf "$probe"
ASAN_OPTIONS=detect_leaks=$leaks:halt_on_error=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
    ctest --test-dir "$build" --output-on-failure --timeout 600 -j"$(nproc)"

if [ "$fuzzers" = ON ]; then
    fuzz/run.sh 10 "$build"
else
    echo "clang's libFuzzer is not on this machine; fuzzing skipped."
fi
