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

# The targets run side by side, one a processor: each still has its SECONDS of a processor.
fuzz_target() { # TARGET: its log and its exit status into the scratch folder
    local found="$scratch/$1" status=0
    mkdir -p "$found"
    "$build/fuzz/fuzz_$1" -max_total_time="$seconds" -max_len=4096 -print_final_stats=1 \
        -artifact_prefix="$build/$1-" "$found" "fuzz/corpus/$1" >"$scratch/$1.log" 2>&1 || status=$?
    echo "$status" >"$scratch/$1.status"
}
targets=(encoding loader scoring search)
for target in "${targets[@]}"; do
    while [ "$(jobs -rp | wc -l)" -ge "$(nproc)" ]; do wait -n || true; done
    echo "fuzz_$target: $seconds s"
    fuzz_target "$target" &
done
wait
failed=0
for target in "${targets[@]}"; do
    echo "fuzz_$target:"
    sed -nE '/^(stat::number_of_executed_units|==|SUMMARY|Test unit written|.*check failed)/p' "$scratch/$target.log"
    status=$(cat "$scratch/$target.status")
    [ "$status" -eq 0 ] || { echo "fuzz_$target found a fault (exit status $status)"; failed=1; }
done
exit "$failed"
