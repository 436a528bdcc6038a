#!/usr/bin/env bash
# Builds the fuzz targets with clang's libFuzzer and runs each for SECONDS (default 60):
#   fuzz/run.sh [SECONDS [BUILD_DIR]]
# BUILD_DIR (default build/fuzz) is configured for the fuzz targets unless it already is; the
# test script hands it its sanitizer build, which holds them.
# Each target starts from its corpus in fuzz/corpus/; what a run adds to it stays outside the
# tree. An input that breaks a target is saved as build/fuzz/<target>-crash-...: fix the fault
# and copy the input into the target's corpus.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-60}"

build="${2:-build/fuzz}"

if ! fuzz/has_libfuzzer.sh; then
    echo "fuzz/run.sh: clang's libFuzzer is not on this machine; fuzzing skipped."
    exit 0
fi
if ! grep -qx 'MORVANE_BUILD_FUZZERS:BOOL=ON' "$build/CMakeCache.txt" 2>/dev/null; then
    cmake -S . -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DMORVANE_BUILD_FUZZERS=ON -DMORVANE_BUILD_APP=OFF -DMORVANE_BUILD_TESTS=OFF >/dev/null
fi
cmake --build "$build"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

for target in encoding loader scoring search; do
    found="$scratch/$target"
    log="$scratch/$target.log"
    mkdir -p "$found"
    echo "fuzz_$target: $seconds s"
    status=0
    "$build/fuzz/fuzz_$target" -max_total_time="$seconds" -max_len=4096 -print_final_stats=1 \
        -artifact_prefix="$build/$target-" "$found" "fuzz/corpus/$target" >"$log" 2>&1 || status=$?
    sed -nE '/^(stat::number_of_executed_units|==|SUMMARY|Test unit written|.*check failed)/p' "$log"
    [ "$status" -eq 0 ] || { echo "fuzz_$target found a fault (exit status $status)"; exit 1; }
done
